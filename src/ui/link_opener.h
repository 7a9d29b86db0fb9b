#pragma once
// Opening web and mail links through the desktop, as an injected service.

#include <QUrl>

namespace kvr {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the desktop could not open it; callers ignore that.
    virtual bool Open(const QUrl& url) = 0;
};

class DesktopLinkOpener : public LinkOpener {
public:
    bool Open(const QUrl& url) override;
};

} // namespace kvr
