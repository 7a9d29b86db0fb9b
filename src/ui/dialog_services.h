#pragma once
// Dialogs the windows ask through injected services, so that tests answer them.

#include <QString>

#include <optional>

class QWidget;

namespace kvr {

// Message box flags and answers, as the design commands name them.
enum MsgFlags : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    // Save, Don't Save and Cancel: the question before unsaved work is left.
    MB_SAVEDONTSAVECANCEL = 8,
    MB_ICONCRITICAL = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64,
};
// IDSAVE and IDDONTSAVE answer MB_SAVEDONTSAVECANCEL; they lie apart from the other codes.
enum MsgAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7, IDSAVE = 20, IDDONTSAVE = 21 };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows text with the buttons and icon of flags, owned by owner, and returns the
    // answer (MsgAnswer). The program's implementation centres the box over owner.
    virtual int Show(QWidget* owner, const QString& title, const QString& text, int flags) = 0;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // filter is "description|pattern;pattern". Empty result: cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& title,
                                    const QString& startFolder, const QString& filter) = 0;
    // Asks before an existing file is chosen. Empty result: cancelled.
    virtual QString GetSaveFileName(QWidget* parent, const QString& title,
                                    const QString& startFolder, const QString& presetName,
                                    const QString& filter) = 0;
};

class PassphraseService {
public:
    virtual ~PassphraseService() = default;
    // Asks for a passphrase, the typed text hidden; nullopt when the user cancels. The
    // answer is never stored by the asker.
    virtual std::optional<QString> AskPassphrase(QWidget* owner, const QString& title,
                                                 const QString& prompt) = 0;
};

} // namespace kvr
