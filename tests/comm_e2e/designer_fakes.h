/*
 * Builds the main window on fake message, file, comm-dialog and link services, with every path
 * inside a temporary root, and shows it.
 */
#pragma once
// The main window with its dialogs answered by the test.

#include "app/main_window.h"
#include "gui_support/dialog_fakes.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvr::test {

class DesignerTest {
public:
    explicit DesignerTest(const QString& commandLine) {
        MainServices services{messages,
                              files,
                              commDialog,
                              links,
                              root.path() / "program",
                              root.path() / "program" / "help" / "index.html",
                              root.path() / "KorComGui2"};
        // The program folder must exist before the window is built on it.
        std::filesystem::create_directories(services.programDir);
        window = std::make_unique<frmMain>(services, commandLine);
        window->show();
    }

    // Null while no family editor is hosted, in which case Find returns null too.
    FamilyEditor* Editor() const { return window->HostedEditor(); }
    template <class T> T* Find(const char* name) const {
        return Editor() ? Editor()->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    TempDir root;
    FakeMessages messages;
    FakeFiles files;
    FakeCommDialog commDialog;
    FakeLinks links;
    // Declared last, so it is destroyed first and the fakes and the temporary folder outlive it.
    std::unique_ptr<frmMain> window;
};

} // namespace kvr::test
