#pragma once
// The communication settings dialog as the main window calls it; tests inject their own.

#include <filesystem>

class QTcpSocket;
class QWidget;

namespace kvr {

struct CommDialogRequest {
    std::filesystem::path settingsFolder;
    QTcpSocket* socket = nullptr;
    bool k40Family = false;
    bool enhancedFamily = false;
};

class CommDialogService {
public:
    virtual ~CommDialogService() = default;
    // Modal; returns only after the settings file in request.settingsFolder holds the
    // user's choice: true. False when the user cancelled or closed it; the file is left
    // as it was.
    virtual bool ShowDialog(QWidget* parent, const CommDialogRequest& request) = 0;
};

} // namespace kvr
