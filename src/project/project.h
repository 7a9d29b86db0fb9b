#pragma once
// The design in memory: every setting a download file carries and, once a file has
// been opened, the contents of every embedded file.

#include "base/bytes.h"
#include "project/comm_settings.h"
#include "project/plc_family.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kvr {

inline constexpr std::size_t kFileHeaderSize = 1900;
using FileHeaderBytes = std::array<std::uint8_t, kFileHeaderSize>;

// A content counts as present only with two bytes or more.
inline bool IsPresent(const Bytes& content) {
    return content.size() >= 2;
}

class clsProject {
public:
    clsProject();

    // Public fields: plain access, no validation. Texts are UTF-8.
    std::string AppFileName;
    std::string OsFileName;
    std::string BootFileName;
    std::string FpgaFileName;
    std::string FontsFileName;
    std::string DT_FileName;
    std::string OprndsFileName;
    bool SyncRTC = false;
    bool DoNotSetComm = false;
    bool BurnApp = false;
    bool WithUpload = false;
    bool UserPrompt = true;
    bool AllowSelectTask = false;
    bool WithDataTables = false;
    std::int32_t AfterDownloadPlcOp = 0;

    // Slots whose name is stored without a file behind it: the name of a section a download
    // file did not carry. A make writes such a name into the header as it is and never
    // opens it; a fonts name so kept also stands in place of the one a MISC folder gives.
    struct NamesOnly {
        bool app = false, os = false, boot = false, fpga = false, fonts = false;
    } NameOnly;

    // The folder relative input names start at: the folder of the design file or of the
    // download file the design came from; empty, the working folder. Names keep the text
    // they were given, so the same design made from another folder gives the same file.
    std::filesystem::path NamesFolder;
    // Where a named input is read from: an absolute name as it is, a relative one from
    // NamesFolder.
    std::filesystem::path InputPath(const std::string& name) const;

    std::int32_t PlcType() const { return plcType_; }
    void SetPlcType(std::int32_t value) { plcType_ = value; }

    const CommSettings& GetCommSettings() const { return commSettings_; }
    void SetCommSettings(const CommSettings& value) { commSettings_ = value; }

    // The header of the download file last opened or made, kept for the bytes the design
    // has no field for (prefixes, part versions, reserved bytes); none for a new design.
    const std::optional<FileHeaderBytes>& FileHeader() const { return fileHeader_; }
    void SetFileHeader(const std::optional<FileHeaderBytes>& header) { fileHeader_ = header; }

    const Bytes& AppData() const { return appData_; }
    const Bytes& OsData() const { return osData_; }
    const Bytes& BootData() const { return bootData_; }
    const Bytes& FpgaData() const { return fpgaData_; }
    const Bytes& ZptData() const { return zptData_; }
    const Bytes& FontsData() const { return fontsData_; }
    const Bytes& ZilData() const { return zilData_; }
    const Bytes& EthFavorites() const { return ethFavorites_; }
    const Bytes& AllowedPlcIds() const { return allowedPlcIds_; }

    void LetEthFavorites(Bytes value) { ethFavorites_ = std::move(value); }
    void LetAllowedPlcIds(Bytes value) { allowedPlcIds_ = std::move(value); }

    // Filled only by the stream reader.
    void SetAppData(Bytes v) { appData_ = std::move(v); }
    void SetOsData(Bytes v) { osData_ = std::move(v); }
    void SetBootData(Bytes v) { bootData_ = std::move(v); }
    void SetFpgaData(Bytes v) { fpgaData_ = std::move(v); }
    void SetZptData(Bytes v) { zptData_ = std::move(v); }
    void SetFontsData(Bytes v) { fontsData_ = std::move(v); }
    void SetZilData(Bytes v) { zilData_ = std::move(v); }

    void ClearAppFile();
    void ClearOsFile();
    void ClearBootFile();
    void ClearFpgaFile();
    void ClearFontsFile();

    bool HasAppData() const { return IsPresent(appData_); }
    bool HasOsData() const { return IsPresent(osData_); }
    bool HasBootData() const { return IsPresent(bootData_); }
    bool HasFpgaData() const { return IsPresent(fpgaData_); }
    bool HasFontsData() const { return IsPresent(fontsData_); }

    // Contents absent, creation defaults again, no header kept; family, AllowSelectTask
    // and the communication record are kept.
    void Reset();
    // No header kept: nothing of a file opened earlier (its prefixes, versions, reserved
    // bytes) reaches the next file unseen.
    void ForgetFileHeader();
    bool IsEmpty() const;
    bool IsOsFontsPairValid() const;

    // One line describing the forced communication settings; empty when not forced.
    std::string GetCommDescription() const;

private:
    void ApplyDefaults();

    std::int32_t plcType_ = 0;
    CommSettings commSettings_;
    Bytes appData_, osData_, bootData_, fpgaData_, zptData_, fontsData_, zilData_;
    Bytes ethFavorites_, allowedPlcIds_;
    std::optional<FileHeaderBytes> fileHeader_;
};

} // namespace kvr
