#include "qt_comm_dialog_service.h"

#include "comm_settings_dialog.h"

namespace kvr {

void QtCommDialogService::ShowDialog(QWidget* parent, const CommDialogRequest& request) {
    CommSettingsDialog dialog(request, parent);
    dialog.exec();
}

} // namespace kvr
