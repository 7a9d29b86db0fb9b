#include "ui/help_viewer.h"

#include "ui/ui_resources.h"
#include "ui/window_fit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>

#include <system_error>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// A window of reading: Escape closes it, as it does a dialog.
class HelpWindow : public QTextBrowser {
public:
    HelpWindow() = default;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

} // namespace

HelpViewer::HelpViewer(std::filesystem::path helpFile) : helpFile_(std::move(helpFile)) {}

HelpViewer::~HelpViewer() {
    delete window_;
}

bool HelpViewer::HelpFileExists() const {
    std::error_code error;
    return !helpFile_.empty() && std::filesystem::is_regular_file(helpFile_, error);
}

void HelpViewer::ShowHelpIndex() {
    if (!window_) {
        // A window of its own, not owned by the main window, so that it can stay open
        // beside it; CloseAllHelp ends it.
        window_ = new HelpWindow();
        window_->setObjectName(u"helpWindow"_s);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->setWindowTitle(u"KorVadovava Rozodaze Help"_s);
        window_->setWindowIcon(AppIcon());
        window_->setOpenExternalLinks(true);
        window_->resize(SizeWithinScreen(*window_, QSize(720, 640)));
        window_->setSource(QUrl::fromLocalFile(QString::fromStdString(helpFile_.string())));
    }
    window_->scrollToAnchor(u"index"_s);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void HelpViewer::CloseAllHelp() {
    delete window_.data();
    QCoreApplication::processEvents();
}

} // namespace kvr
