/*
 * Opens the help index and shows the About window with the version built from its three parts, for
 * example "4.2.1"; helpOpened_ later tells closeEvent to close the help.
 */
#include "app/main_window.h"

#include "ui/about_window.h"

using namespace Qt::StringLiterals;

namespace kvr {

void frmMain::ShowHelp() {
    help_.ShowHelpIndex();
    helpOpened_ = true;
}

void frmMain::ShowAbout() {
    clsAbout about(services_.links);
    about.SetVersionSettings(QString::number(KVR_VERSION_MAJOR) + u'.' +
                             QString::number(KVR_VERSION_MINOR) + u'.' +
                             QString::number(KVR_VERSION_PATCH));
    about.InitAboutScreen(u"Vadovava Rozodaze"_s, windowIcon(), this);
}

} // namespace kvr
