/*
 * Lets the user pick or clear the files a design is made from: application, O/S, boot, binary
 * library and fonts. Each Browse function opens a file dialog in the folder SlotStart gives and
 * hands the pick to TakeChosenFile. TakeChosenFile checks the name, drops the slot's embedded
 * contents through a member-function pointer, and writes the path through a data-member pointer.
 * Each Clear function goes through ClearSlot, which marks the design changed only when the slot
 * held contents read from a file.
 */
#include "app/main_window.h"
#include "app/slot_dialog.h"
#include "app/start_folder.h"

#include "dlfile/file_kinds.h"
#include "project/design_rules.h"
#include "ui/dialog_services.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

QString frmMain::SelectFile(const QString& namePart, const QString& extension,
                            const QString& kindName, const QString& startFolder) {
    const SlotDialog dialog = MakeSlotDialog(namePart, extension, kindName);
    return services_.files.GetOpenFileName(this, dialog.title, startFolder, dialog.filter);
}

QString frmMain::SlotStart(const std::string& currentFile) const {
    // SlotStartFolder chooses from the slot's current file, the last slot folder, the last design
    // folder and StartFolder().
    return SlotStartFolder(Q(currentFile), lastSlotFolder_, lastFolder_, StartFolder());
}

bool frmMain::TakeChosenFile(const QString& path, const char* nameField,
                             void (clsProject::*clear)(), std::string clsProject::*field) {
    // An empty path means the dialog was cancelled: nothing changes and false is returned.
    if (path.isEmpty())
        return false;
    // A name the download file cannot hold is refused now, as the make would refuse it;
    // the slot keeps what it had.
    if (auto storable = CheckStorableName(path.toStdString(), nameField); !storable) {
        MsgBoxCentered(Q(storable.error().message), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // From now on the slot is its path alone: embedded contents of an opened design go.
    (project_.get()->*clear)();
    project_.get()->*field = path.toStdString();
    // The next slot starts here: a set of files from one folder takes one navigation.
    lastSlotFolder_ = FolderOfFile(path);
    ShowProject();
    // Marked changed even when the same path is picked again.
    modified_ = true;
    UpdateCommandState();
    return true;
}

void frmMain::BrowseAppFile() {
    const std::int32_t family = project_->PlcType();
    if (TakeChosenFile(SelectFile(QString(), Q(AppFileExt(family)), u"Application"_s,
                                  SlotStart(project_->AppFileName)),
                       "Application file name", &clsProject::ClearAppFile,
                       &clsProject::AppFileName)) {
        // A newly chosen application file is whole again.
        optionsOutOfReach_ = {};
        // Shown again because the ShowProject inside TakeChosenFile ran before the options were
        // put back in reach.
        ShowProject();
    }
}

void frmMain::BrowseOsFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(Q(OsFilePrefix(family)), Q(OsFileExt(family)), Q(KindName(2)),
                              SlotStart(project_->OsFileName)),
                   "O/S file name", &clsProject::ClearOsFile, &clsProject::OsFileName);
}

void frmMain::BrowseBootFile() {
    // The boot file's name part, extension and kind are the same for every family.
    TakeChosenFile(SelectFile(u"QCB"_s, u"ZOS"_s, u"BOOT"_s, SlotStart(project_->BootFileName)),
                   "Boot file name", &clsProject::ClearBootFile, &clsProject::BootFileName);
}

void frmMain::BrowseFpgaFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(Q(FpgaNamePart(family)), u"ZOS"_s, u"Binary Library"_s,
                              SlotStart(project_->FpgaFileName)),
                   "Binary Library file name", &clsProject::ClearFpgaFile,
                   &clsProject::FpgaFileName);
}

void frmMain::BrowseFontsFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(Q(FontsNamePart(family)), u"ZFT"_s, Q(FontsKindName(family)),
                              SlotStart(project_->FontsFileName)),
                   "Fonts file name", &clsProject::ClearFontsFile, &clsProject::FontsFileName);
}

// With refresh false, only the slot and the changed flag are touched; the caller updates the
// display and the command state.
void frmMain::ClearSlot(bool hadData, void (clsProject::*clear)(), bool refresh) {
    // Only dropping contents that came from a file changes the design on disk.
    if (hadData)
        modified_ = true;
    (project_.get()->*clear)();
    if (!refresh)
        return;
    ShowProject();
    UpdateCommandState();
}

void frmMain::ClearAppSlot() {
    ClearSlot(project_->HasAppData(), &clsProject::ClearAppFile, true);
}
void frmMain::ClearOsSlot(bool refresh) {
    ClearSlot(project_->HasOsData(), &clsProject::ClearOsFile, refresh);
}
void frmMain::ClearBootSlot(bool refresh) {
    ClearSlot(project_->HasBootData(), &clsProject::ClearBootFile, refresh);
}
void frmMain::ClearFpgaSlot(bool refresh) {
    ClearSlot(project_->HasFpgaData(), &clsProject::ClearFpgaFile, refresh);
}
void frmMain::ClearFontsSlot(bool refresh) {
    ClearSlot(project_->HasFontsData(), &clsProject::ClearFontsFile, refresh);
}

} // namespace kvr
