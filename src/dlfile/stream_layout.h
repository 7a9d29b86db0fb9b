#pragma once
// Byte positions of the inner stream's header. One place for every offset and size, so
// the writer, the reader and the tests cannot drift apart. All numbers little-endian.

#include "project/comm_settings.h"
#include "project/project.h"

#include <cstddef>
#include <cstdint>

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
inline constexpr std::size_t kFpgaVersion = kHeaderFpgaVersion;   // 58, FileVersion
inline constexpr std::size_t kBootVersion = kHeaderBootVersion;   // 64
inline constexpr std::size_t kOsVersion = kHeaderOsVersion;       // 70
inline constexpr std::size_t kFontsVersion = kHeaderFontsVersion; // 76
inline constexpr std::size_t kAppName = 82;
inline constexpr std::size_t kOsName = 338;
inline constexpr std::size_t kBootName = 594;
inline constexpr std::size_t kFpgaName = 850;
inline constexpr std::size_t kFontsName = 1106;
inline constexpr std::size_t kDtName = 1362;
inline constexpr std::size_t kOprndsName = 1618;
inline constexpr std::size_t kEndZil = 1876; // 'f' only; in 'd' and 'e' ZIL runs to the end

inline constexpr std::size_t kPrefixSize = 4;
inline constexpr std::size_t kVersionFieldSize = 6;
inline constexpr std::size_t kNameFieldSize = 256;

inline constexpr std::uint8_t kPromptUserBit = 0x01;
inline constexpr std::uint8_t kPromptSelectTaskBit = 0x02;

// Where the communication settings record and the first section start in the writer's
// streams.
inline constexpr std::size_t kCommSettingsStart = kHeaderSizeF;
inline constexpr std::size_t kSectionsStart = kCommSettingsStart + kCommSettingsSize; // 1916

// The sections in stream order with the header field that records where each ends.
// The allowed-IDs section that follows the ZIL section has no end field.
struct SectionField {
    const char* name;
    std::size_t endField;
};
inline constexpr SectionField kSections[] = {
    {"Ethernet favourites", kEndEthFavorites},
    {"application", kEndApp},
    {"O/S", kEndOs},
    {"boot", kEndBoot},
    {"binary library", kEndFpga},
    {"ZPT", kEndZpt},
    {"fonts", kEndFonts},
    {"ZIL", kEndZil},
};

} // namespace kvr::layout
