/*
 * Keeps a design's check-box options consistent, and answers how an editor shows them and which
 * combination is faulty. SetDesignOption writes one option and ties upload data to the backup.
 * ViewOptions builds the editor's view from the family offer, the design and what an opened image
 * keeps out of reach. FindOptionFault checks the same fields in a fixed order and names the first
 * fault.
 */
#include "project/option_rules.h"

namespace kvr {

namespace {

// Upload data is only ever sent together with a backup of the units.
bool UploadLacksBackup(const clsProject& project) {
    return project.WithUpload && !project.BurnApp;
}

} // namespace

bool SetDesignOption(clsProject& project, DesignOption option, bool value) {
    switch (option) {
    case DesignOption::SyncClock:
        project.SyncRTC = value;
        break;
    case DesignOption::TaskSelection:
        project.AllowSelectTask = value;
        break;
    case DesignOption::DataTables:
        project.WithDataTables = value;
        break;
    case DesignOption::UserPrompt:
        project.UserPrompt = value;
        break;
    case DesignOption::Upload:
        project.WithUpload = value;
        break;
    case DesignOption::Backup:
        project.BurnApp = value;
        break;
    }
    // Only a change of these two can part them; a design opened so stays as it is.
    const bool coupled = option == DesignOption::Upload || option == DesignOption::Backup;
    if (coupled && UploadLacksBackup(project)) {
        project.BurnApp = true;
        return option != DesignOption::Backup;
    }
    return true;
}

std::int32_t AfterDownloadCommandSent(const clsProject& project) {
    return project.UserPrompt ? project.AfterDownloadPlcOp : 0;
}

OptionsOutOfReach OptionsOutOfReachOfOpenedImage(const FamilyOffer& offer,
                                                 const clsProject& project) {
    // An option goes out of reach only when the family offers it and the opened design has it off.
    return {.upload = offer.backupAndUpload && !project.WithUpload,
            .dataTables = offer.dataTables && !project.WithDataTables};
}

OptionsView ViewOptions(const FamilyOffer& offer, const clsProject& project,
                        OptionsOutOfReach outOfReach) {
    OptionsView view;
    view.backup = {.enabled = true, .checked = project.BurnApp};
    view.upload = {.enabled = !outOfReach.upload, .checked = project.WithUpload};
    view.dataTables = {.enabled = !outOfReach.dataTables, .checked = project.WithDataTables};
    view.userPrompt = {.enabled = true, .checked = project.UserPrompt};
    view.taskSelection = {.enabled = true, .checked = project.AllowSelectTask};
    view.forcedComm = {.enabled = true, .checked = project.DoNotSetComm};
    view.syncClock = {.enabled = true, .checked = project.SyncRTC};
    view.commandChoosable = project.UserPrompt;
    view.serialOnlySlotsEnabled =
        CanTakeSerialOnlySlots(project.DoNotSetComm, project.GetCommSettings());
    // Shown only: the design keeps its own values, and the file stores them.
    if (offer.fixedClockAndBackup && HasFixedClockAndBackup(project.PlcType())) {
        view.syncClock = {.enabled = false, .checked = false};
        view.backup = {.enabled = false, .checked = true};
    }
    return view;
}

std::optional<OptionFault> FindOptionFault(const FamilyOffer& offer, const clsProject& project) {
    if (!offer.backupAndUpload && project.BurnApp)
        return OptionFault::BackupNotOffered;
    if (!offer.backupAndUpload && project.WithUpload)
        return OptionFault::UploadNotOffered;
    if (!offer.dataTables && project.WithDataTables)
        return OptionFault::DataTablesNotOffered;
    if (UploadLacksBackup(project))
        return OptionFault::UploadWithoutBackup;
    // AfterDownloadCommandSent gives 0 without the prompt, so this differs only when UserPrompt is
    // off and AfterDownloadPlcOp is nonzero, for example 3.
    if (AfterDownloadCommandSent(project) != project.AfterDownloadPlcOp)
        return OptionFault::CommandWithoutPrompt;
    return std::nullopt;
}

} // namespace kvr
