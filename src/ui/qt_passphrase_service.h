#pragma once
// The program's passphrase question: an input dialog that hides what is typed.

#include "ui/dialog_services.h"

namespace kvr {

class QtPassphraseService : public PassphraseService {
public:
    std::optional<QString> AskPassphrase(QWidget* owner, const QString& title,
                                         const QString& prompt) override;
};

} // namespace kvr
