#include "app/main_window.h"

#include "app/background_work.h"

#include "base/output_target.h"
#include "base/text.h"
#include "dlfile/design_inputs.h"
#include "editors/family_editor.h"
#include "ui/dialog_services.h"

#include <QCoreApplication>
#include <QWidget>

#include <system_error>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

const QString kLoadFailed = u"Failed to load Design project from a specified file."_s;

// The lines below the message of a failed load: which file, and why.
QString LoadFailureDetail(const QString& path, const Error* failure) {
    QString detail = u"\r\n\r\nFile: "_s + path;
    if (failure)
        detail += u"\r\nReason: "_s + QString::fromStdString(failure->message);
    return detail;
}

// File name and folder of a full path; a name too short for the shared rule still splits
// at its last separator.
PathParts SplitChosenPath(const QString& path) {
    const std::string text = path.toStdString();
    PathParts parts = SplitPath(text);
    if (parts.fileName.empty()) {
        const std::filesystem::path p(text);
        parts.fileName = p.filename().string();
        parts.folder = p.parent_path().string();
    }
    return parts;
}

} // namespace

void frmMain::CreateDesign() {
    project_ = std::make_unique<clsProject>();
    project_->SetPlcType(kDefaultFamily);
    ShowFamilyInList(kDefaultFamily);
    designFileName_ = u"Untitled.ZDC"_s;
    SetTitle();
    designFolder_ = lastFolder_.isEmpty() ? StartFolder() : lastFolder_;
    modified_ = false;
    ForgetEarlierDesign();
    allowedPlcIds_.clear();
    UpdateCommandState();
}

void frmMain::StartBlankDesign() {
    CreateDesign();
    HostFamilyEditor();
    ShowProject();
}

void frmMain::NewDesign() {
    if (!MayDropDesign(u"starting a new design"_s))
        return;
    project_->Reset();
    project_->ForgetFileHeader();
    // The allowed-ID list stays with the window for the new design; nothing else does.
    ForgetEarlierDesign();
    // The dialogs keep starting in the folder last used, never in the program's folder.
    designFileName_ = u"Untitled.ZDC"_s;
    SetTitle();
    UpdateCommandState();
    HostFamilyEditor();
    DropIdsTheEditorHides();
    ShowProject();
}

void frmMain::ReportLoadFailure(const QString& text) {
    if (isVisible())
        MsgBoxCentered(text, MB_OK | MB_ICONEXCLAMATION);
    else
        pendingLoadMessages_ << text;
}

void frmMain::OpenDesign() {
    if (!MayDropDesign(u"opening another design"_s))
        return;
    const QString path = SelectFile(QString(), u"ZDC"_s, u"Configuration"_s,
                                    lastFolder_.isEmpty() ? StartFolder() : lastFolder_);
    if (path.isEmpty())
        return;
    LoadDesign(path);
    UpdateCommandState();
}

void frmMain::LoadDesign(const QString& path) {
    // A name from the command line may be relative to where the program was started.
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(path.toStdString()), error);
    const QString fullPath = error ? path : QString::fromStdString(absolute.string());
    const PathParts parts = SplitChosenPath(fullPath);
    lastFolder_ = QString::fromStdString(parts.folder);

    // Read into a design of its own: a stop or a failure leaves the open one as it was.
    auto opened = std::make_unique<clsProject>();
    Result<void> loaded;
    RunInBackground(
        this, u"Opening "_s + QString::fromStdString(parts.fileName),
        {ProgressStep::Reading, ProgressStep::Unpacking, ProgressStep::Decoding},
        [&](const ProgressFn& progress) { loaded = Work().Open(absolute, *opened, progress); });
    if (!loaded) {
        const Error& failure = loaded.error();
        if (failure.code == ErrorCode::Cancelled)
            return;
        const QString detail = LoadFailureDetail(fullPath, &failure);
        // The file could not be read at all: nothing about it says the design is bad.
        const bool notRead =
            failure.code == ErrorCode::NotFound || failure.code == ErrorCode::EmptyFile ||
            failure.code == ErrorCode::ReadFailed || failure.code == ErrorCode::OutOfMemory;
        if (notRead) {
            ReportLoadFailure(kLoadFailed + u"\r\nOperation canceled."_s + detail);
            return;
        }
        ReportLoadFailure(kLoadFailed + u"\r\nA new Configuration project will be opened."_s +
                          detail);
        StartBlankDesign();
        return;
    }
    if (opened->PlcType() == ePT_Q210_12) {
        ReportLoadFailure(u"Projects for Q210-12 PLC type are not supported.\r\n"
                          "A new Configuration project will be opened."_s +
                          LoadFailureDetail(fullPath, nullptr));
        StartBlankDesign();
        return;
    }

    project_ = std::move(opened);
    designFolder_ = QString::fromStdString(parts.folder);
    designFileName_ = QString::fromStdString(parts.fileName);
    // The opened design is as its file holds it; its favourites came with it.
    modified_ = false;
    ForgetEarlierDesign();
    allowedPlcIds_ = project_->AllowedPlcIds();
    SetTitle();
    ShowFamilyInList(project_->PlcType());
    HostFamilyEditor();
    // A file made from a cut application image holds no upload data or data tables: the
    // options that would send them stay out of reach while that image is the design's.
    optionsOutOfReach_ = OptionsOutOfReachOfOpenedImage(OfferOf(project_->PlcType()), *project_);
    ShowProject();
    ShowSignatureOf(fullPath);
}

bool frmMain::SaveAsDialog() {
    QString chosen;
    for (;;) {
        chosen = services_.files.GetSaveFileName(this, u"Save Design As"_s, designFolder_,
                                                 designFileName_,
                                                 u"KorVadovava Rozodaze file (*.ZDC)|*.ZDC"_s);
        QCoreApplication::processEvents();
        if (chosen.isEmpty() || chosen == designFileName_)
            return false;
        // A name the design reads from, or no file at all, is refused before anything is
        // read or written, and the user picks again.
        if (!RefusedAsTarget(chosen))
            break;
    }
    // Nothing is deleted here: the new file replaces the old one only once it is complete.
    const PathParts parts = SplitChosenPath(chosen);
    designFileName_ = QString::fromStdString(parts.fileName);
    designFolder_ = QString::fromStdString(parts.folder);
    lastFolder_ = designFolder_;
    SetTitle();
    return true;
}

bool frmMain::RefusedAsTarget(const QString& target) {
    auto checked =
        CheckOutputFile(target.toStdString(), DesignInputFiles(*project_, services_.dataFolders));
    if (checked)
        return false;
    MsgBoxCentered(u"The design cannot be saved as "_s + target + u".\r\n"_s +
                       QString::fromStdString(checked.error().message) + u'.',
                   MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void frmMain::ExitDesigner() {
    if (MayLeave())
        Unload();
}

} // namespace kvr
