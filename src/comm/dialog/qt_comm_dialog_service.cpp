/*
 * Runs the settings dialog modally and reports whether it closed through OK.
 */
#include "qt_comm_dialog_service.h"

#include "comm_settings_dialog.h"

namespace kvr {

bool QtCommDialogService::ShowDialog(QWidget* parent, const CommDialogRequest& request) {
    CommSettingsDialog dialog(request, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kvr
