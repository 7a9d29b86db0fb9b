#include "app/main_window.h"

#include "project/option_rules.h"

namespace kvr {

// A check box value other than 0 is True; the options that go together are kept so by
// the design's rules.
void frmMain::SetOption(DesignOption option, std::int16_t value) {
    if (filling_)
        return;
    SetDesignOption(*project_, option, value != 0);
    modified_ = true;
    ShowProject();
    UpdateCommandState();
}

void frmMain::SetSyncRTC(std::int16_t value) {
    SetOption(DesignOption::SyncClock, value);
}

void frmMain::SetAllowSelectTask(std::int16_t value) {
    SetOption(DesignOption::TaskSelection, value);
}

void frmMain::SetWithDataTables(std::int16_t value) {
    SetOption(DesignOption::DataTables, value);
}

void frmMain::SetUserPrompt(std::int16_t value) {
    SetOption(DesignOption::UserPrompt, value);
}

void frmMain::SetWithUpload(std::int16_t value) {
    SetOption(DesignOption::Upload, value);
}

void frmMain::SetBurnApp(bool& value) {
    if (filling_ || switching_)
        return;
    // No backup while upload data is sent: the box shows the option on again at once.
    if (!SetDesignOption(*project_, DesignOption::Backup, value))
        ShowProject();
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

OptionsOutOfReach frmMain::OptionsKeptOutOfReach() const {
    return optionsOutOfReach_;
}

} // namespace kvr
