#include "app/main_window.h"

namespace kvr {

namespace {

// Stores the check box value into field unless the editor is being filled.
bool Store(bool filling, bool& field, std::int16_t value) {
    if (filling)
        return false;
    field = value != 0;
    return true;
}

} // namespace

void frmMain::SetSyncRTC(std::int16_t value) {
    if (!Store(filling_, project_->SyncRTC, value))
        return;
    modified_ = true;
    ShowProject();
    UpdateCommandState();
}

void frmMain::SetAllowSelectTask(std::int16_t value) {
    if (!Store(filling_, project_->AllowSelectTask, value))
        return;
    modified_ = true;
    ShowProject();
    UpdateCommandState();
}

void frmMain::SetWithDataTables(std::int16_t value) {
    if (!Store(filling_, project_->WithDataTables, value))
        return;
    modified_ = true;
    ShowProject();
    UpdateCommandState();
}

void frmMain::SetUserPrompt(std::int16_t value) {
    if (!Store(filling_, project_->UserPrompt, value))
        return;
    modified_ = true;
    ShowProject();
    UpdateCommandState();
}

void frmMain::SetWithUpload(std::int16_t value) {
    if (!Store(filling_, project_->WithUpload, value))
        return;
    // Upload data can only be sent with a backup of the units.
    if (project_->WithUpload)
        project_->BurnApp = true;
    modified_ = true;
    ShowProject();
    UpdateCommandState();
}

void frmMain::SetBurnApp(bool& value) {
    if (filling_ || switching_)
        return;
    project_->BurnApp = value;
    if (!project_->BurnApp && project_->WithUpload) {
        // No backup while upload data is sent: the option stays on.
        project_->BurnApp = true;
        ShowProject();
    }
    modified_ = true;
    UpdateCommandState();
    ShowProject();
}

void frmMain::SetAfterDownloadCommand(std::int32_t command) {
    // A fill may select "Do Nothing" for a design without a prompt: that is stored too.
    if (switching_)
        return;
    if (command != project_->AfterDownloadPlcOp)
        modified_ = true;
    project_->AfterDownloadPlcOp = command;
    UpdateCommandState();
}

} // namespace kvr
