// korvadovava-rozodaze: the designer. Wires the main window to the desktop's dialogs, the
// settings dialog and the folders beside the program.

#include "app/main_window.h"
#include "base/data_folder.h"
#include "comm/comm_settings_location.h"
#include "comm/dialog/qt_comm_dialog_service.h"
#include "program_info.h"
#include "report/trusted_keys.h"
#include "ui/link_opener.h"
#include "ui/qt_file_dialog_service.h"
#include "ui/qt_message_service.h"
#include "ui/qt_passphrase_service.h"
#include "ui/ui_resources.h"

#include <QApplication>
#include <QStringList>

#include <iostream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // Before the application object: they need no display.
    if (kvr::AnswerInfoOption(argc, argv, std::cout))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"KorVadovava Rozodaze"_s);
    kvr::InitUiResources();

    // The program's arguments as one command line: a quoted path with spaces stays whole.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString commandLine = arguments.join(u' ');

    kvr::QtMessageService messages;
    kvr::QtFileDialogService files;
    kvr::QtCommDialogService commDialog;
    kvr::DesktopLinkOpener links;
    kvr::QtPassphraseService passphrases;
    kvr::MainServices services{messages,
                               files,
                               commDialog,
                               links,
                               kvr::ProgramDataFolders(),
                               kvr::ProgramDataFile(kvr::kHelpPageName),
                               kvr::CommSettingsLocation::SettingsFolder()};
    services.passphrases = &passphrases;
    services.configFolder = kvr::DesignerConfigFolder();

    kvr::frmMain window(services, commandLine);
    window.show();
    return app.exec();
}
