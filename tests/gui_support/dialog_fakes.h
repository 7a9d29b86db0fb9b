#pragma once
// Dialog services answered by the tests: every message, file dialog and settings dialog is
// recorded and answered from a script.

#include "comm/dialog/comm_dialog_service.h"
#include "ui/dialog_services.h"
#include "ui/link_opener.h"

#include <QString>
#include <QUrl>

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kvr::test {

struct MessageRecord {
    QString title;
    QString text;
    int flags = 0;
    bool ownerVisible = false; // the window it belongs to was on the screen
};

class FakeMessages : public MessageService {
public:
    int Show(QWidget* owner, const QString& title, const QString& text, int flags) override;

    std::vector<MessageRecord> shown;
    std::deque<int> answers; // IDOK once they run out
    QWidget* lastOwner = nullptr;
};

struct OpenRecord {
    QString title, startFolder, filter;
};
struct SaveRecord {
    QString title, startFolder, preset, filter;
};

class FakeFiles : public FileDialogService {
public:
    QString GetOpenFileName(QWidget* parent, const QString& title, const QString& startFolder,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& title, const QString& startFolder,
                            const QString& presetName, const QString& filter) override;

    std::deque<QString> openAnswers; // empty answer (cancel) once they run out
    std::deque<QString> saveAnswers;
    std::vector<OpenRecord> opens;
    std::vector<SaveRecord> saves;
};

// Writes the scripted choice into the settings folder, as the real dialog does on OK.
class FakeCommDialog : public CommDialogService {
public:
    bool ShowDialog(QWidget* parent, const CommDialogRequest& request) override;

    bool cancel = false;                      // the user cancels: nothing is written
    std::optional<std::string> settingsText;  // KorComGui2.ini as the dialog leaves it
    std::optional<std::string> favoritesText; // Eth_Favorites.nfv
    std::vector<CommDialogRequest> requests;
    bool settingsFileExistedAtShow = false;
};

struct PassphraseRecord {
    QString title, prompt;
};

// Answers each passphrase question with the next scripted answer; nullopt is Cancel, and so
// is every question once the answers run out.
class FakePassphrases : public PassphraseService {
public:
    std::optional<QString> AskPassphrase(QWidget* owner, const QString& title,
                                         const QString& prompt) override;

    std::deque<std::optional<QString>> answers;
    std::vector<PassphraseRecord> asked;
};

class FakeLinks : public LinkOpener {
public:
    bool Open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

} // namespace kvr::test
