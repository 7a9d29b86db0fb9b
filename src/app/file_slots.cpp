#include "app/main_window.h"
#include "app/slot_dialog.h"

#include "dlfile/file_kinds.h"
#include "ui/dialog_services.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

QString frmMain::SelectFile(const QString& namePart, const QString& extension,
                            const QString& kindName) {
    const SlotDialog dialog = MakeSlotDialog(namePart, extension, kindName);
    const QString start = lastFolder_.isEmpty() ? StartFolder() : lastFolder_;
    return services_.files.GetOpenFileName(this, dialog.title, start, dialog.filter);
}

void frmMain::TakeChosenFile(const QString& path, void (clsProject::*clear)(),
                             std::string clsProject::*field) {
    if (path.isEmpty())
        return;
    // From now on the slot is its path alone: embedded contents of an opened design go.
    (project_.get()->*clear)();
    project_.get()->*field = path.toStdString();
    ShowProject();
    modified_ = true;
    UpdateCommandState();
}

void frmMain::BrowseAppFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(QString(), Q(AppFileExt(family)), u"Application"_s),
                   &clsProject::ClearAppFile, &clsProject::AppFileName);
}

void frmMain::BrowseOsFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(Q(OsFilePrefix(family)), Q(OsFileExt(family)), Q(KindName(2))),
                   &clsProject::ClearOsFile, &clsProject::OsFileName);
}

void frmMain::BrowseBootFile() {
    TakeChosenFile(SelectFile(u"QCB"_s, u"ZOS"_s, u"BOOT"_s), &clsProject::ClearBootFile,
                   &clsProject::BootFileName);
}

void frmMain::BrowseFpgaFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(Q(FpgaNamePart(family)), u"ZOS"_s, u"Binary Library"_s),
                   &clsProject::ClearFpgaFile, &clsProject::FpgaFileName);
}

void frmMain::BrowseFontsFile() {
    const std::int32_t family = project_->PlcType();
    TakeChosenFile(SelectFile(Q(FontsNamePart(family)), u"ZFT"_s, Q(FontsKindName(family))),
                   &clsProject::ClearFontsFile, &clsProject::FontsFileName);
}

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
