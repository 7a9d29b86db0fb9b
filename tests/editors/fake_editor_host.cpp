/*
 * Each host callback first appends its call text to calls through Record, which also copies it to
 * callsWhileFilling while filling_ is set. Unless the filling or switching flag says the editor is
 * being refilled or replaced, the callback then changes project, sets modified and calls
 * ShowProject, so the editor shows the new state. ShowProject brackets pubProjectToGUI with
 * filling_, so controls the editor sets during a refill are recorded but change nothing and start
 * no further refill. Host must run before ShowProject, EnableSerialOnlySlots or Find, because
 * those dereference editor_, which starts empty.
 */
#include "fake_editor_host.h"

#include "editors/serial_only_slots.h"
#include "project/family_offer.h"

namespace kvr::test {

FakeEditorHost::FakeEditorHost() = default;
FakeEditorHost::~FakeEditorHost() = default;

FamilyEditor& FakeEditorHost::Host(std::string_view editorName) {
    // The old editor is destroyed before the new one is built, so two editors never exist at once.
    // Calls made during either step arrive while switching_ is set, and SetBurnApp and
    // SetAfterDownloadCommand ignore them.
    switching_ = true;
    editor_.reset();
    editor_.reset(CreateFamilyEditor(editorName, *this, nullptr));
    switching_ = false;
    return *editor_;
}

void FakeEditorHost::ShowProject() {
    filling_ = true;
    editor_->pubProjectToGUI(project);
    filling_ = false;
}

void FakeEditorHost::Record(std::string call) {
    if (filling_)
        callsWhileFilling.push_back(call);
    calls.push_back(std::move(call));
}

// For example, SetSyncRTC(-1) records "SetSyncRTC -1" and stores true, because any nonzero value
// means checked.
void FakeEditorHost::SetOption(const char* name, bool& field, std::int16_t value) {
    Record(std::string(name) + " " + std::to_string(value));
    if (filling_)
        return;
    field = value != 0;
    modified = true;
    ShowProject();
}

void FakeEditorHost::SetSyncRTC(std::int16_t value) {
    SetOption("SetSyncRTC", project.SyncRTC, value);
}
void FakeEditorHost::SetAllowSelectTask(std::int16_t value) {
    SetOption("SetAllowSelectTask", project.AllowSelectTask, value);
}
void FakeEditorHost::SetWithDataTables(std::int16_t value) {
    SetOption("SetWithDataTables", project.WithDataTables, value);
}
void FakeEditorHost::SetUserPrompt(std::int16_t value) {
    SetOption("SetUserPrompt", project.UserPrompt, value);
}

// Turning upload on forces BurnApp to true, while turning it off leaves BurnApp as it was.
void FakeEditorHost::SetWithUpload(std::int16_t value) {
    Record("SetWithUpload " + std::to_string(value));
    if (filling_)
        return;
    project.WithUpload = value != 0;
    if (project.WithUpload)
        project.BurnApp = true;
    modified = true;
    ShowProject();
}

// Clearing BurnApp while WithUpload is set is undone at once. The caller's value is not written
// back.
void FakeEditorHost::SetBurnApp(bool& value) {
    Record(std::string("SetBurnApp ") + (value ? "true" : "false"));
    if (filling_ || switching_)
        return;
    project.BurnApp = value;
    if (!project.BurnApp && project.WithUpload)
        project.BurnApp = true;
    modified = true;
    ShowProject();
}

// Only switching is ignored, so a refill can still store the command. modified is set only on a
// change, and no refill follows.
void FakeEditorHost::SetAfterDownloadCommand(std::int32_t command) {
    Record("SetAfterDownloadCommand " + std::to_string(command));
    if (switching_)
        return;
    if (command != project.AfterDownloadPlcOp)
        modified = true;
    project.AfterDownloadPlcOp = command;
}

// The slot is cleared even while filling. refresh alone decides whether the editor is refilled.
void FakeEditorHost::ClearSlot(const char* name, void (clsProject::*clear)(), bool refresh) {
    Record(std::string(name) + (refresh ? " true" : " false"));
    (project.*clear)();
    if (refresh)
        ShowProject();
}

void FakeEditorHost::ClearAppSlot() {
    Record("ClearAppSlot");
    project.ClearAppFile();
    ShowProject();
}
void FakeEditorHost::ClearOsSlot(bool refresh) {
    ClearSlot("ClearOsSlot", &clsProject::ClearOsFile, refresh);
}
void FakeEditorHost::ClearBootSlot(bool refresh) {
    ClearSlot("ClearBootSlot", &clsProject::ClearBootFile, refresh);
}
void FakeEditorHost::ClearFpgaSlot(bool refresh) {
    ClearSlot("ClearFpgaSlot", &clsProject::ClearFpgaFile, refresh);
}
void FakeEditorHost::ClearFontsSlot(bool refresh) {
    ClearSlot("ClearFontsSlot", &clsProject::ClearFontsFile, refresh);
}

// A value of 0 stores default settings and unforces them. Any other value takes the dialog's
// settings and writes -1 back to the caller when they are forced, or 0 when they are not. The
// serial-only slots are updated before the refill.
void FakeEditorHost::EditCommSettings(std::int16_t& value) {
    Record("EditCommSettings " + std::to_string(value));
    if (filling_)
        return;
    CommSettings taken;
    if (value == 0) {
        project.DoNotSetComm = false;
    } else {
        taken = dialogSettings;
        project.DoNotSetComm = dialogForces;
        value = project.DoNotSetComm ? -1 : 0;
    }
    project.SetCommSettings(taken);
    modified = true;
    EnableSerialOnlySlots(CanTakeSerialOnlySlots(project.DoNotSetComm, taken));
    ShowProject();
}

void FakeEditorHost::EnableSerialOnlySlots(bool enabled) {
    Record(std::string("EnableSerialOnlySlots ") + (enabled ? "true" : "false"));
    EnableSerialOnlySlotControls(*editor_, enabled);
}

void FakeEditorHost::ApplyEditorFonts(QWidget* form) {
    Record("ApplyEditorFonts " + form->objectName().toStdString());
}

} // namespace kvr::test
