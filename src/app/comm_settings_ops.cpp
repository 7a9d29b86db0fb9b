#include "app/main_window.h"

#include "comm/comm_settings_file.h"
#include "comm/comm_settings_location.h"
#include "comm/dialog/comm_dialog_service.h"
#include "dlfile/file_io.h"
#include "editors/family_editor.h"
#include "editors/serial_only_slots.h"
#include "project/family_offer.h"
#include "project/plc_family.h"
#include "ui/dialog_services.h"

#include <algorithm>
#include <fstream>
#include <system_error>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

void CreateEmptyFileIfMissing(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::exists(file, error))
        return;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream(file, std::ios::app);
}

} // namespace

void frmMain::EditCommSettings(std::int16_t& value) {
    if (filling_)
        return;
    CommSettings local{};
    const std::vector<SlotKind> filledBefore = FilledSerialOnlySlots(*project_);
    if (value == 0) {
        project_->SetCommSettings(CommSettings{});
        project_->DoNotSetComm = false;
        // Nothing forced: the next file carries no favourites list either.
        ethFavorites_.clear();
    } else {
        const std::filesystem::path folder = services_.commSettingsFolder;
        const std::filesystem::path settingsFile =
            folder / CommSettingsLocation::SettingsFileName();
        CreateEmptyFileIfMissing(settingsFile);

        const std::int32_t family = project_->PlcType();
        CommDialogRequest request;
        request.settingsFolder = folder;
        request.socket = &winsock1_;
        request.k40Family = family == ePT_K40_LARK;
        request.enhancedFamily = IsEnhancedFamily(family);
        if (!services_.commDialog.ShowDialog(this, request)) {
            // Cancelled: the design, the check box and the slots stay as they were.
            value = project_->DoNotSetComm ? -1 : 0;
            ShowProject();
            return;
        }

        Result<CommSettings> read = ReadCommSettingsFile(settingsFile);
        if (!read) {
            // A value the record cannot hold: refused, the design stays as it was.
            MsgBoxCentered(QString::fromStdString(read.error().message),
                           MB_OK | MB_ICONEXCLAMATION);
            value = project_->DoNotSetComm ? -1 : 0;
            ShowProject();
            return;
        }
        local = *read;
        if (Result<void> accepted = CheckConnectionType(family, local); !accepted) {
            MsgBoxCentered(QString::fromStdString(accepted.error().message),
                           MB_OK | MB_ICONEXCLAMATION);
            project_->DoNotSetComm = false;
            // A listening connection is never taken; a refused Ethernet record still is.
            if (local.ConnectionType != kConnectionTcpListen)
                project_->SetCommSettings(local);
        } else if (local.ConnectionType == kConnectionEthernet) {
            // The favourites list goes into the design whole; without it nothing is forced.
            ethFavorites_.clear();
            Result<Bytes> favorites =
                ReadNonEmptyFile(folder / CommSettingsLocation::FavoritesFileName());
            if (favorites) {
                ethFavorites_ = std::move(favorites).value();
            } else if (favorites.error().code != ErrorCode::NotFound &&
                       favorites.error().code != ErrorCode::EmptyFile) {
                // No list yet is an ordinary state of the dialog; one that cannot be read is not.
                MsgBoxCentered(QString::fromStdString(favorites.error().message) +
                                   u"\r\nThe download file will not force the communication "
                                   "settings."_s,
                               MB_OK | MB_ICONEXCLAMATION);
            }
            project_->DoNotSetComm = !ethFavorites_.empty();
            project_->SetCommSettings(local);
        } else {
            project_->DoNotSetComm = true;
            project_->SetCommSettings(local);
        }
        value = project_->DoNotSetComm ? -1 : 0;
    }
    modified_ = true;
    favoritesTaken_ = true;
    EnableSerialOnlySlots(CanTakeSerialOnlySlots(project_->DoNotSetComm, local));
    UpdateCommandState();
    // Last, so that the editor's own rule for the serial-only slots is the one that stays.
    ShowProject();
    // The editor emptied the slots a forced network line cannot load: said at once, so that
    // a later switch back to a direct serial line finds no surprise.
    const std::vector<SlotKind> filledAfter = FilledSerialOnlySlots(*project_);
    std::vector<SlotKind> removed;
    for (SlotKind kind : filledBefore)
        if (std::find(filledAfter.begin(), filledAfter.end(), kind) == filledAfter.end())
            removed.push_back(kind);
    if (const QString text =
            RemovedSlotsMessage(removed, local.ConnectionType == kConnectionEthernet);
        !text.isEmpty())
        MsgBoxCentered(text, MB_OK | MB_ICONINFORMATION);
}

void frmMain::EnableSerialOnlySlots(bool enabled) {
    if (hosted_)
        EnableSerialOnlySlotControls(*hosted_, enabled);
}

} // namespace kvr
