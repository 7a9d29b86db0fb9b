#pragma once
// Operations on application images: the scrambling of classic images, the K40/Lark text
// application, cutting enhanced images to the parts the options keep, and removing the
// data-table record of classic images.

#include "base/bytes.h"
#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace kvr {

// Enhanced-family image: byte 4 tells whether the image carries an upload part; the
// 32-bit value at 20 is the length of the program part, the one at 32 (with the upload
// part) where the upload part ends and the data tables begin.
namespace app_image {
inline constexpr std::size_t kKind = 4;
inline constexpr std::uint8_t kKindWithUpload = 3;
inline constexpr std::size_t kProgramEnd = 20;
inline constexpr std::size_t kUploadEnd = 32;
inline constexpr std::size_t kMinSize = kProgramEnd + 4;          // reads the value at 20
inline constexpr std::size_t kMinSizeWithUpload = kUploadEnd + 4; // reads the value at 32

// Classic-family image (after unscrambling): records from 150 on, each a 12-byte head
// with its 32-bit body length at head offset 6, then the body.
inline constexpr std::size_t kRecordsStart = 150;
inline constexpr std::size_t kRecordHeadSize = 12;
inline constexpr std::size_t kRecordLengthOffset = 6;
inline constexpr std::string_view kDataTablesRecord = "Data Tables";
} // namespace app_image

// byte i ^= i mod 256. Its own inverse; cutting the tail off keeps the rest valid.
void DecodeFile(std::span<std::uint8_t> data);

// The K40/Lark application text file decoded line by line, each line followed by "<>",
// as UTF-16LE. NotFound when missing; BadInput naming the file and the line when a
// character cannot be decoded.
Result<Bytes> ReadK40Application(const std::filesystem::path& path);

// The enhanced image cut to the parts the options keep. BadInput naming fileName when the
// image is too short for the values it must read or a length points past its end.
Result<Bytes> CutApplication(ByteView image, bool withUpload, bool withDataTables,
                             std::string_view fileName);

// The classic image without its "Data Tables" record and what follows it; unchanged when
// it has none.
Bytes StripDataTables(ByteView image);
// Whether a scrambled classic image still holds its data-table record (it works on a copy).
bool HasDataTables(ByteView appImage);

// Position of the head of the "Data Tables" record of a classic image, or npos.
std::size_t FindDataTablesRecord(ByteView image);

} // namespace kvr
