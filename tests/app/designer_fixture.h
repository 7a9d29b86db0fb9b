#pragma once
// The real main window with fake dialogs: every message, file dialog and settings dialog
// is recorded and answered from a script.

#include "app/main_window.h"
#include "gui_support/dialog_fakes.h"
#include "support/fixtures.h"
#include "ui/dialog_services.h"
#include "ui/link_opener.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvr::test {

class DesignerTest : public ::testing::Test {
protected:
    DesignerTest();

    // Starts the window with the command line, shown.
    frmMain& Start(const QString& commandLine = {});

    frmMain& W() { return *window; }
    QAction* Tool(const QString& id);
    QComboBox* FamilyList();
    QWidget* Control(const QString& name); // anywhere in the window
    QLabel* Label(const QString& name);
    // Presses a push button, check box or value label of the window as a user does.
    void Click(const QString& name);
    void Trigger(const QString& toolId);
    // Picks the family list entry with this text as a user does.
    void PickFamily(const QString& listText);
    // Picks an after-download command in the hosted editor.
    void PickPlcCommand(int index);
    bool Enabled(const QString& name);
    bool Checked(const QString& name);

    // Browses the slot of browseButton and answers the dialog with path.
    void Browse(const QString& browseButton, const std::filesystem::path& path);
    // Makes the file through "Make File", answering Save As with target.
    MakeOutcome MakeFileAs(const std::filesystem::path& target);

    // Texts of the messages shown so far; clears the record.
    QStringList TakeMessages();
    bool SaveCommandsEnabled(bool save, bool saveAs);

    TempDir root;
    std::filesystem::path programDir;
    std::filesystem::path commFolder;
    std::filesystem::path helpFile;        // empty: no help page
    std::filesystem::path documents;       // where Open and Save As start
    DesignFileWork* designFiles = nullptr; // nullptr: the core makes and opens
    FakeMessages messages;
    FakeFiles files;
    FakeCommDialog commDialog;
    FakeLinks links;
    FakePassphrases passphrases;
    std::filesystem::path configFolder; // the designer's own: trusted keys, signing key
    std::unique_ptr<frmMain> window;
};

// A .ZDC file made by the core from project, for tests that open files.
std::filesystem::path MakeDesignFile(clsProject project, const std::filesystem::path& programDir,
                                     const std::filesystem::path& target);

QString Q(const std::filesystem::path& path);

// Of the messages shown after a make, the one about signing it: none when reason is empty,
// otherwise one saying target was made unsigned because of reason. No message may hold a
// text of secrets (a passphrase, a PIN).
void ExpectSigningOutcome(const QStringList& shown, const std::filesystem::path& target,
                          const char* reason, const QStringList& secrets);

} // namespace kvr::test
