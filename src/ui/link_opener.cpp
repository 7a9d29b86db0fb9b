/*
 * Hands the URL to the desktop's default handler and returns whether the desktop accepted it.
 */
#include "ui/link_opener.h"

#include <QDesktopServices>

namespace kvr {

bool DesktopLinkOpener::Open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace kvr
