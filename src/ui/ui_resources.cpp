/*
 * Registers the icon resources and builds the program icon from its resource path.
 */
#include "ui/ui_resources.h"

#include <QString>

// Q_INIT_RESOURCE must be called outside any namespace, so it is wrapped here at file level.
static void InitIconsResource() {
    Q_INIT_RESOURCE(icons);
}

namespace kvr {

void InitUiResources() {
    InitIconsResource();
}

QIcon AppIcon() {
    return QIcon(QString::fromLatin1(kAppIconPath));
}

} // namespace kvr
