#pragma once
// The program's message boxes: standard Qt boxes placed over their owner window.

#include "ui/dialog_services.h"

#include <QMessageBox>

namespace kvr {

// Buttons and icon of a flags value (buttons in the low four bits, icon in the next four).
QMessageBox::StandardButtons ButtonsOfFlags(int flags);
QMessageBox::Icon IconOfFlags(int flags);
// The answer code of a pressed button; IDCANCEL for a box closed without one.
int AnswerOfButton(QMessageBox::StandardButton button);

class QtMessageService : public MessageService {
public:
    int Show(QWidget* owner, const QString& title, const QString& text, int flags) override;
};

} // namespace kvr
