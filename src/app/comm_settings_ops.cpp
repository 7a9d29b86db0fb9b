#include "app/main_window.h"

#include "comm/comm_settings_file.h"
#include "comm/comm_settings_location.h"
#include "comm/dialog/comm_dialog_service.h"
#include "dlfile/file_io.h"
#include "editors/family_editor.h"
#include "editors/serial_only_slots.h"
#include "project/plc_family.h"
#include "ui/dialog_services.h"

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
        switch (local.ConnectionType) {
        case 2:
            MsgBoxCentered(u"Invalid Connection Type: 'TCP/IP (Listen)'"_s,
                           MB_OK | MB_ICONEXCLAMATION);
            project_->DoNotSetComm = false;
            break;
        case 1:
            if (family == ePT_Q210_12 || family == ePT_Q210) {
                MsgBoxCentered(
                    u"Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10 PLC families"_s,
                    MB_OK | MB_ICONEXCLAMATION);
                project_->DoNotSetComm = false;
            } else {
                // The favourites list goes into the design whole; without it nothing is forced.
                ethFavorites_.clear();
                ReadFileBytes(folder / CommSettingsLocation::FavoritesFileName(), ethFavorites_);
                project_->DoNotSetComm = !ethFavorites_.empty();
            }
            project_->SetCommSettings(local);
            break;
        default:
            project_->DoNotSetComm = true;
            project_->SetCommSettings(local);
            break;
        }
        value = project_->DoNotSetComm ? -1 : 0;
    }
    modified_ = true;
    favoritesTaken_ = true;
    EnableSerialOnlySlots(!(project_->DoNotSetComm && local.ConnectionType != 0));
    UpdateCommandState();
    // Last, so that the editor's own rule for the serial-only slots is the one that stays.
    ShowProject();
}

void frmMain::EnableSerialOnlySlots(bool enabled) {
    if (hosted_)
        EnableSerialOnlySlotControls(*hosted_, enabled);
}

} // namespace kvr
