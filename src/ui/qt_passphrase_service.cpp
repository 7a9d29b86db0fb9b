/*
 * Asks for a passphrase with a modal QInputDialog whose line edit masks what is typed, and returns
 * the text on OK and nullopt on cancel or close.
 */
#include "ui/qt_passphrase_service.h"

#include <QInputDialog>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace kvr {

std::optional<QString> QtPassphraseService::AskPassphrase(QWidget* owner, const QString& title,
                                                          const QString& prompt) {
    QInputDialog dialog(owner);
    dialog.setObjectName(u"dlgPassphrase"_s);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setAccessibleName(title);
    // Typed text stays out of the input method's history and suggestions.
    dialog.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field gives an empty string, not nullopt, so callers can tell an empty
    // answer from a cancel.
    return dialog.textValue();
}

} // namespace kvr
