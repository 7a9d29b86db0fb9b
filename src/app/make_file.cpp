#include "app/file_comment.h"
#include "app/main_window.h"

#include "app/background_work.h"
#include "dlfile/design_inputs.h"
#include "project/design_rules.h"
#include "ui/dialog_services.h"

#include <QComboBox>

#include <array>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr std::array kSlotNames = {&clsProject::AppFileName, &clsProject::OsFileName,
                                   &clsProject::BootFileName, &clsProject::FpgaFileName,
                                   &clsProject::FontsFileName};
using SlotNames = std::array<std::string, kSlotNames.size()>;

// A relative name starts at the folder of the file that stores it. Made into another
// folder, the design's relative names are written in full so that they still name the same
// files; the names as they were are returned, to be put back should the make not happen.
SlotNames StoreNamesFor(clsProject& project, const std::filesystem::path& folder) {
    SlotNames before;
    for (std::size_t i = 0; i < kSlotNames.size(); ++i)
        before[i] = project.*kSlotNames[i];
    std::error_code ec;
    if (project.NamesFolder.empty() || std::filesystem::equivalent(project.NamesFolder, folder, ec))
        return before;
    for (auto name : kSlotNames) {
        std::string& text = project.*name;
        if (!text.empty() && std::filesystem::path(text).is_relative())
            text = project.InputPath(text).string();
    }
    return before;
}

void PutNamesBack(clsProject& project, const SlotNames& names) {
    for (std::size_t i = 0; i < kSlotNames.size(); ++i)
        project.*kSlotNames[i] = names[i];
}

} // namespace

MakeOutcome frmMain::MakeFile(bool saveAsForced) {
    if (!CheckResetRequirement(*project_)) {
        services_.messages.Show(
            this, windowTitle(),
            u"You have selected .zdc features that require PLC Reset and/or Initialization.\r\n"
            "Before you can continue, you must select a Reset or Initialization action in the "
            "section: User Interaction> After Download."_s,
            MB_OK | MB_ICONCRITICAL);
        return MakeOutcome::Refused;
    }
    // A make that fails or is stopped writes nothing: the design keeps the name it had.
    const QString previousName = designFileName_;
    const QString previousFolder = designFolder_;
    if (designFileName_ == u"Untitled.ZDC"_s || saveAsForced)
        if (!SaveAsDialog())
            return MakeOutcome::Cancelled;

    const QString target = designFolder_ + u'/' + designFileName_;
    if (RefusedAsTarget(target)) {
        designFileName_ = previousName;
        designFolder_ = previousFolder;
        SetTitle();
        return MakeOutcome::Refused;
    }
    MsgBoxCentered(u"Compatibility issue\r\n"
                   "Note that the DownLoader files you create are compatible with "
                   "RerOvaravuvud 4.0.0 and later.\r\n"
                   "Make sure that you have provided your users with the correct RerOvaravuvud "
                   "version."_s,
                   MB_OK | MB_ICONEXCLAMATION);

    if (favoritesTaken_)
        project_->LetEthFavorites(ethFavorites_);
    project_->LetAllowedPlcIds(allowedPlcIds_);

    // The family's fixed files the make takes, looked up as the make does.
    const std::string missing =
        MissingMiscNote(FindMiscFilesOfMake(*project_, services_.dataFolders));
    const SlotNames namesBefore = StoreNamesFor(*project_, designFolder_.toStdString());
    // Written whole to a temporary file and renamed over the target: a failure leaves
    // any earlier file as it was.
    Result<MadeFile> made = MakeError(ErrorCode::Cancelled, {});
    RunInBackground(this, u"Making "_s + designFileName_,
                    {ProgressStep::ReadingInputs, ProgressStep::Packing, ProgressStep::Writing},
                    [&](const ProgressFn& progress) {
                        made = Work().Make(*project_, services_.dataFolders, target.toStdString(),
                                           progress);
                    });
    if (!made)
        PutNamesBack(*project_, namesBefore);
    if (!made && made.error().code == ErrorCode::Cancelled) {
        // Nothing was written: the design keeps the name it had.
        designFileName_ = previousName;
        designFolder_ = previousFolder;
        SetTitle();
        return MakeOutcome::Stopped;
    }
    if (!made) {
        MsgBoxCentered(u"Failed to make the download file.\r\n"_s +
                           QString::fromStdString(made.error().message) +
                           u"\r\nNothing was written to "_s + target + u'.',
                       MB_OK | MB_ICONEXCLAMATION);
        designFileName_ = previousName;
        designFolder_ = previousFolder;
        SetTitle();
        return MakeOutcome::Failed;
    }
    // The design shows what went into the file: its header, and the fonts name the
    // program folder gave.
    KeepResolved(*project_, made->resolved);
    bool namesWritten = false;
    for (std::size_t i = 0; i < kSlotNames.size(); ++i)
        namesWritten = namesWritten || project_.get()->*kSlotNames[i] != namesBefore[i];
    if (namesWritten)
        ShowProject(); // the slots show the names the file holds
    WriteFileComment(target);
    SignMadeFile(target);
    ShowSignatureOf(target);
    modified_ = false;
    UpdateCommandState();
    if (!missing.empty())
        MsgBoxCentered(u"The download file "_s + target + u" was "_s +
                           QString::fromStdString(missing) + u'.',
                       MB_OK | MB_ICONEXCLAMATION);
    return MakeOutcome::Made;
}

void frmMain::WriteFileComment(const QString& target) {
    // File managers show it; a file system without such attributes simply has none.
    WriteFileCommentAttribute(
        target.toStdString(),
        (u"File for PLC Type: "_s + cboPlcFamily_->currentText()).toStdString());
}

} // namespace kvr
