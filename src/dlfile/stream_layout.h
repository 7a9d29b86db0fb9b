#pragma once
// Byte positions of the inner stream's header and the table of its sections. One place for
// every offset, size and section, so the writer, the reader, zdc and the tests cannot drift
// apart. All numbers little-endian.

#include "project/comm_settings.h"
#include "project/project.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvr::layout {

// Header versions: byte 4 of the header.
inline constexpr std::uint8_t kVersionD = 0x64; // 'd'
inline constexpr std::uint8_t kVersionE = 0x65; // 'e'
inline constexpr std::uint8_t kVersionF = 0x66; // 'f', the one the writer makes

// 'f' headers are 1900 bytes; 'd' and 'e' headers 1896. The checksum covers the header.
inline constexpr std::size_t kHeaderSizeF = kFileHeaderSize;
inline constexpr std::size_t kHeaderSizeDE = 1896;

inline constexpr std::size_t kChecksum = 0;        // u32, computed with these 4 bytes zero
inline constexpr std::size_t kVersion = 4;         // u8
inline constexpr std::size_t kPlcType = 5;         // u8
inline constexpr std::size_t kReserved6 = 6;       // 2 bytes no field uses
inline constexpr std::size_t kCommSettingsPos = 8; // u32, 1900 in streams the writer makes
inline constexpr std::size_t kEndEthFavorites = 12;
inline constexpr std::size_t kEndApp = 16;
inline constexpr std::size_t kOsPrefix = 20; // first 4 unpacked bytes of the O/S file
inline constexpr std::size_t kEndOs = 24;
inline constexpr std::size_t kBootPrefix = 28;
inline constexpr std::size_t kEndBoot = 32;
inline constexpr std::size_t kFpgaPrefix = 36;
inline constexpr std::size_t kEndFpga = 40;
inline constexpr std::size_t kEndZpt = 44;
inline constexpr std::size_t kEndFonts = 48;
inline constexpr std::size_t kSyncRtc = 52;      // 1 or 0
inline constexpr std::size_t kDoNotSetComm = 53; // 1 or 0
inline constexpr std::size_t kBurnApp = 54;      // 1 or 0
inline constexpr std::size_t kWithUpload = 55;   // 1 or 0
inline constexpr std::size_t kPromptFlags = 56;  // bit 0 user prompt, bit 1 task selection
inline constexpr std::size_t kAfterDownloadOp = 57;
inline constexpr std::size_t kFpgaVersion = 58; // FileVersion
inline constexpr std::size_t kBootVersion = 64;
inline constexpr std::size_t kOsVersion = 70;
inline constexpr std::size_t kFontsVersion = 76;
inline constexpr std::size_t kAppName = 82;
inline constexpr std::size_t kOsName = 338;
inline constexpr std::size_t kBootName = 594;
inline constexpr std::size_t kFpgaName = 850;
inline constexpr std::size_t kFontsName = 1106;
inline constexpr std::size_t kDtName = 1362;
inline constexpr std::size_t kOprndsName = 1618;
inline constexpr std::size_t kReserved1874 = 1874; // 2 bytes
inline constexpr std::size_t kEndZil = 1876;       // 'f' only; in 'd' and 'e' ZIL runs to the end
inline constexpr std::size_t kReserved1880 = 1880; // 20 bytes, to the end of an 'f' header

inline constexpr std::size_t kPrefixSize = 4;
inline constexpr std::size_t kVersionFieldSize = 6;
inline constexpr std::size_t kNameFieldSize = 256;
inline constexpr std::size_t kReserved6Size = 2;
inline constexpr std::size_t kReserved1874Size = 2;
inline constexpr std::size_t kReserved1880Size = kHeaderSizeF - kReserved1880;

inline constexpr std::uint8_t kPromptUserBit = 0x01;
inline constexpr std::uint8_t kPromptSelectTaskBit = 0x02;

// Where the communication settings record and the first section start in the writer's
// streams.
inline constexpr std::size_t kCommSettingsStart = kHeaderSizeF;
inline constexpr std::size_t kSectionsStart = kCommSettingsStart + kCommSettingsSize; // 1916

// The header of a design that keeps none from a file: all zero but the O/S, boot and
// binary library versions, which say "unknown".
inline constexpr FileHeaderBytes kNewDesignHeader = [] {
    FileHeaderBytes header{};
    for (std::size_t at : {kFpgaVersion, kBootVersion, kOsVersion})
        for (std::size_t i = 0; i < kVersionFieldSize; ++i)
            header[at + i] = 0xFF;
    return header;
}();

} // namespace kvr::layout

namespace kvr {

// The header a stream of the design starts from: the one kept from its last file, else a
// new design's.
inline const FileHeaderBytes& StartingHeader(const clsProject& design) {
    return design.FileHeader() ? *design.FileHeader() : layout::kNewDesignHeader;
}

// The sections of an inner stream, in stream order.
enum class StreamSectionId : std::uint8_t {
    EthFavorites,
    Application,
    Os,
    Boot,
    Fpga,
    Zpt,
    Fonts,
    Zil,
    AllowedPlcIds,
};

struct StreamSectionInfo {
    StreamSectionId id;
    std::string_view name; // in messages and the format description
    std::string_view key;  // in zdc's design and report files
    // Header offset of the u32 that records where the section ends; 0 for the allowed IDs,
    // which run to the end of the stream.
    std::size_t endField;
    // Where a design holds the section's content.
    void (clsProject::*fill)(Bytes);
};

inline constexpr StreamSectionInfo kStreamSections[] = {
    {StreamSectionId::EthFavorites, "Ethernet favourites", "ethernetFavorites",
     layout::kEndEthFavorites, &clsProject::LetEthFavorites},
    {StreamSectionId::Application, "application", "application", layout::kEndApp,
     &clsProject::SetAppData},
    {StreamSectionId::Os, "O/S", "os", layout::kEndOs, &clsProject::SetOsData},
    {StreamSectionId::Boot, "boot", "boot", layout::kEndBoot, &clsProject::SetBootData},
    {StreamSectionId::Fpga, "binary library", "binaryLibrary", layout::kEndFpga,
     &clsProject::SetFpgaData},
    {StreamSectionId::Zpt, "ZPT", "zpt", layout::kEndZpt, &clsProject::SetZptData},
    {StreamSectionId::Fonts, "fonts", "fonts", layout::kEndFonts, &clsProject::SetFontsData},
    {StreamSectionId::Zil, "ZIL", "zil", layout::kEndZil, &clsProject::SetZilData},
    {StreamSectionId::AllowedPlcIds, "allowed PLC IDs", "allowedPlcIds", 0,
     &clsProject::LetAllowedPlcIds},
};
inline constexpr std::size_t kStreamSectionCount = std::size(kStreamSections);

constexpr std::size_t IndexOf(StreamSectionId id) {
    return static_cast<std::size_t>(id);
}

constexpr const StreamSectionInfo& SectionInfo(StreamSectionId id) {
    return kStreamSections[IndexOf(id)];
}

// The writer places and the reader finds sections by walking this table: its order must be
// the stream's, and each end field must lie after the one before.
static_assert(
    [] {
        for (std::size_t i = 0; i < kStreamSectionCount; ++i)
            if (IndexOf(kStreamSections[i].id) != i)
                return false;
        return true;
    }(),
    "the table lists the sections in stream order");
static_assert(
    [] {
        for (std::size_t i = 1; i + 1 < kStreamSectionCount; ++i)
            if (kStreamSections[i].endField <= kStreamSections[i - 1].endField)
                return false;
        return kStreamSections[0].endField > layout::kCommSettingsPos;
    }(),
    "section end fields increase in stream order");
static_assert(kStreamSections[kStreamSectionCount - 1].endField == 0,
              "only the last section, the allowed IDs, has no end field");
static_assert(layout::kEndZil + 4 <= layout::kHeaderSizeF, "the ZIL end lies in an 'f' header");

// A value for each section, indexed by its id.
template <typename T> struct PerSection : std::array<T, kStreamSectionCount> {
    using std::array<T, kStreamSectionCount>::operator[];
    T& operator[](StreamSectionId id) { return (*this)[IndexOf(id)]; }
    const T& operator[](StreamSectionId id) const { return (*this)[IndexOf(id)]; }
};

} // namespace kvr
