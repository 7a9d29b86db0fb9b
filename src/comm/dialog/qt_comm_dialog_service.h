#pragma once
// The program's communication settings dialog behind the main window's service.

#include "comm_dialog_service.h"

namespace kvr {

class QtCommDialogService : public CommDialogService {
public:
    bool ShowDialog(QWidget* parent, const CommDialogRequest& request) override;
};

} // namespace kvr
