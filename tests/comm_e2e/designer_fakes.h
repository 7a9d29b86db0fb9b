#pragma once
// The main window with its dialogs answered by the test: message boxes recorded and
// answered, file dialogs returning set paths, and a settings dialog that "chooses" by
// writing the settings and favourites files the test sets.

#include "app/main_window.h"
#include "comm/dialog/comm_dialog_service.h"
#include "support/fixtures.h"
#include "ui/dialog_services.h"
#include "ui/link_opener.h"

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

struct ShownMessage {
    QString title;
    QString text;
    int flags;
};

class FakeMessages : public MessageService {
public:
    int Show(QWidget*, const QString& title, const QString& text, int flags) override {
        shown.push_back({title, text, flags});
        return (flags & 0xF) == MB_OK ? IDOK : IDYES;
    }
    std::vector<ShownMessage> shown;
};

class FakeFiles : public FileDialogService {
public:
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return openPath;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                            const QString&) override {
        return savePath;
    }
    QString openPath;
    QString savePath;
};

class FakeLinks : public LinkOpener {
public:
    bool Open(const QUrl&) override { return true; }
};

// Writes the choice into the folder it is given, as the real dialog does before it returns.
class FakeCommDialog : public CommDialogService {
public:
    void ShowDialog(QWidget*, const CommDialogRequest& request) override {
        requests.push_back(request);
        WriteFile(request.settingsFolder / "KorComGui2.ini", settingsText);
        if (favorites)
            WriteFile(request.settingsFolder / "Eth_Favorites.nfv", *favorites);
    }
    std::string settingsText;
    std::optional<std::string> favorites; // nullopt: the file is left as it is
    std::vector<CommDialogRequest> requests;
};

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
        std::filesystem::create_directories(services.programDir);
        window = std::make_unique<frmMain>(services, commandLine);
        window->show();
    }

    FamilyEditor* Editor() const { return window->HostedEditor(); }
    template <class T> T* Find(const char* name) const {
        return Editor() ? Editor()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    void ClickCommBox() { QTest::mouseClick(Find<QCheckBox>("chkCommSettings"), Qt::LeftButton); }
    bool CommBoxChecked() const { return Find<QCheckBox>("chkCommSettings")->isChecked(); }
    QString Description() const { return Find<QLabel>("lblCommSettings")->text(); }

    TempDir root;
    FakeMessages messages;
    FakeFiles files;
    FakeCommDialog commDialog;
    FakeLinks links;
    std::unique_ptr<frmMain> window;
};

} // namespace kvr::test
