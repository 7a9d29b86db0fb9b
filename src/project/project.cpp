/*
 * Sets up, clears and queries a clsProject. ApplyDefaults restores the settings that the
 * constructor and Reset share, and Reset also empties every embedded content. The Clear*File
 * methods drop one slot's name, content and name-only flag together.
 */
#include "project.h"

namespace kvr {

clsProject::clsProject() {
    ApplyDefaults();
}

// Leaves AllowSelectTask, the family, the communication record and all contents untouched; Reset
// clears the contents itself before calling it.
void clsProject::ApplyDefaults() {
    AppFileName.clear();
    OsFileName.clear();
    BootFileName.clear();
    FpgaFileName.clear();
    FontsFileName.clear();
    DT_FileName.clear();
    OprndsFileName.clear();
    SyncRTC = false;
    DoNotSetComm = false;
    BurnApp = false;
    WithUpload = false;
    UserPrompt = true;
    WithDataTables = false;
    AfterDownloadPlcOp = 0;
    NameOnly = {};
    NamesFolder.clear();
    fileHeader_.reset();
}

std::filesystem::path clsProject::InputPath(const std::string& name) const {
    const std::filesystem::path path(name);
    if (path.is_absolute() || NamesFolder.empty())
        return path;
    // Example: NamesFolder "d/x" and name "../a.bin" give "d/a.bin".
    return (NamesFolder / path).lexically_normal();
}

void clsProject::Reset() {
    for (Bytes* content : {&appData_, &osData_, &bootData_, &fpgaData_, &zptData_, &fontsData_,
                           &zilData_, &ethFavorites_, &allowedPlcIds_})
        content->clear();
    ApplyDefaults();
}

void clsProject::ForgetFileHeader() {
    fileHeader_.reset();
}

void clsProject::ClearAppFile() {
    NameOnly.app = false;
    AppFileName.clear();
    appData_.clear();
}
void clsProject::ClearOsFile() {
    NameOnly.os = false;
    OsFileName.clear();
    osData_.clear();
}
void clsProject::ClearBootFile() {
    NameOnly.boot = false;
    BootFileName.clear();
    bootData_.clear();
}
void clsProject::ClearFpgaFile() {
    NameOnly.fpga = false;
    FpgaFileName.clear();
    fpgaData_.clear();
}
void clsProject::ClearFontsFile() {
    NameOnly.fonts = false;
    FontsFileName.clear();
    fontsData_.clear();
}

bool clsProject::IsEmpty() const {
    // Contents count only with two bytes or more, via IsPresent; fonts and the other options are
    // not looked at.
    return AppFileName.empty() && OsFileName.empty() && BootFileName.empty() &&
           FpgaFileName.empty() && DT_FileName.empty() && OprndsFileName.empty() && !HasAppData() &&
           !HasOsData() && !HasBootData() && !HasFpgaData() && !SyncRTC;
}

bool clsProject::IsOsFontsPairValid() const {
    // A classic family needs both OS and fonts names or neither; a value outside the table gives
    // false.
    if (IsClassicFamily(plcType_))
        return FontsFileName.empty() == OsFileName.empty();
    return IsK40Family(plcType_) || IsEnhancedFamily(plcType_);
}

std::string clsProject::GetCommDescription() const {
    if (!DoNotSetComm)
        return {};
    const CommSettings& c = commSettings_;
    switch (c.ConnectionType) {
    case 0: {
        std::string text = "COM " + std::to_string(c.CommPort) + ", " + std::to_string(c.Baudrate);
        if (c.NetworkID == 0)
            return text + ", Direct Connection";
        return text + ", Net ID = " + std::to_string(c.NetworkID);
    }
    case 1:
        // The stored favourites index is shown one lower: 3 reads as index 2.
        return "Ethernet connection, index in favorites: " +
               std::to_string(static_cast<int>(c.EthernetFavoritesID) - 1);
    default:
        return {};
    }
}

} // namespace kvr
