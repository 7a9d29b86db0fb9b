/*
 * Prepares application images for a download file. Classic images are scrambled by XOR with the
 * low byte of each position, and the walk over their records reads bytes through that XOR, so the
 * data-table record can be found and cut off without unscrambling a copy. K40/Lark text
 * applications are decoded line by line into UTF-16LE. Enhanced images are cut by the lengths
 * stored in their header, and those lengths are rewritten to match what is kept.
 */
#include "app_image.h"

#include "base/text.h"
#include "dlfile/file_io.h"
#include "dlfile/stream_reader.h"

#include <string>

namespace kvr {

namespace {

using namespace app_image;

// Byte i of a scrambled image as DecodeFile would make it, without copying the image.
std::uint8_t Unscrambled(ByteView image, std::size_t i) {
    // Position 300 XORs with 44, so the pattern repeats every 256 bytes.
    return static_cast<std::uint8_t>(image[i] ^ (i & 0xFF));
}

std::int32_t UnscrambledI32(ByteView image, std::size_t at) {
    std::uint8_t b[4];
    for (std::size_t k = 0; k < 4; ++k)
        b[k] = Unscrambled(image, at + k);
    return ReadI32(b);
}

Error ImageError(std::string_view fileName, const std::string& what) {
    return MakeError(ErrorCode::BadInput,
                     "Application file " + std::string(fileName) + " cannot be used: " + what);
}

// A text line of a K40/Lark application: reversed, each code lowered by shift.
Result<std::string> DecodeK40Line(std::string_view line, unsigned shift,
                                  const std::filesystem::path& path, std::size_t lineIndex) {
    std::string out(line.rbegin(), line.rend());
    for (char& ch : out) {
        auto code = static_cast<unsigned char>(ch);
        // A code below the shift would wrap past zero instead of giving a character, so the line
        // is refused.
        if (code < shift)
            return MakeError(ErrorCode::BadInput, "Application file " + path.string() + ", line " +
                                                      std::to_string(lineIndex + 1) +
                                                      ": the character with code " +
                                                      std::to_string(code) + " cannot be decoded");
        ch = static_cast<char>(code - shift);
    }
    return out;
}

void AppendUtf16Le(Bytes& out, std::u16string_view text) {
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

} // namespace

// Works in place; applying it twice gives back the input.
void DecodeFile(std::span<std::uint8_t> data) {
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(data[i] ^ (i & 0xFF));
}

Result<Bytes> ReadK40Application(const std::filesystem::path& path) {
    Result<Bytes> file = ReadWholeFile(path);
    if (!file)
        return file.error();
    const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());

    Bytes out;
    out.reserve(text.size() * 2 + 64);
    std::size_t lineIndex = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at a carriage return, or at a carriage return and line feed.
        std::size_t end = text.find('\r', pos);
        std::size_t next;
        if (end == std::string_view::npos) {
            end = text.size();
            next = end;
        } else {
            next = end + 1;
            if (next < text.size() && text[next] == '\n')
                ++next;
        }
        auto decoded = DecodeK40Line(text.substr(pos, end - pos),
                                     static_cast<unsigned>(lineIndex % 3), path, lineIndex);
        if (!decoded)
            return decoded.error();
        AppendUtf16Le(out, Cp1252ToUtf16(*decoded));
        AppendUtf16Le(out, u"<>");
        ++lineIndex;
        pos = next;
    }
    return out;
}

Result<Bytes> CutApplication(ByteView image, bool withUpload, bool withDataTables,
                             std::string_view fileName) {
    const std::size_t size = image.size();
    // Reading the program length at offset 20 needs 24 bytes.
    if (size < kMinSize)
        return ImageError(fileName, "it is " + std::to_string(size) +
                                        " bytes long, too short for an application image (at "
                                        "least " +
                                        std::to_string(kMinSize) + " bytes)");
    const bool hasUploadPart = image[kKind] == kKindWithUpload;
    if (hasUploadPart && size < kMinSizeWithUpload)
        return ImageError(fileName, "it is " + std::to_string(size) +
                                        " bytes long, too short for an application image with "
                                        "upload data (at least " +
                                        std::to_string(kMinSizeWithUpload) + " bytes)");
    const std::uint32_t programEnd = ReadU32(image.data() + kProgramEnd);
    // Without an upload part the value at 32 is not read, and uploadEnd stays 0.
    const std::uint32_t uploadEnd = hasUploadPart ? ReadU32(image.data() + kUploadEnd) : 0;

    // A length kept as the new image length must lie inside the image and leave room for
    // the fields it is written into.
    auto checkCut = [&](std::uint32_t length, std::size_t field, const char* what) -> Result<void> {
        if (length > size)
            return ImageError(fileName, std::string(what) + " at offset " + std::to_string(field) +
                                            " ends at byte " + std::to_string(length) +
                                            ", beyond the end of the image (" +
                                            std::to_string(size) + " bytes)");
        // A kept length must be at least 36 bytes because the cut image still gets the value at
        // offset 32 written into it, even when the image has no upload part.
        if (length < kMinSizeWithUpload)
            return ImageError(fileName, std::string(what) + " at offset " + std::to_string(field) +
                                            " ends at byte " + std::to_string(length) +
                                            ", inside the image's own header (" +
                                            std::to_string(kMinSizeWithUpload) + " bytes)");
        return {};
    };

    if (withUpload) {
        // Keeping uploads with the data tables, or an image with no upload part, needs no cut, so
        // the image is copied whole.
        if (!hasUploadPart || withDataTables)
            return Bytes(image.begin(), image.end());
        if (auto ok = checkCut(uploadEnd, kUploadEnd, "the upload part"); !ok)
            return ok.error();
        // Only the data tables after the upload part are dropped.
        Bytes out(image.begin(), image.begin() + uploadEnd);
        WriteU32(out.data() + kUploadEnd, uploadEnd);
        return out;
    }

    if (auto ok = checkCut(programEnd, kProgramEnd, "the program part"); !ok)
        return ok.error();
    // Data tables are kept only from an image with an upload part, where they run from uploadEnd
    // to the end.
    const bool keepDataTables = hasUploadPart && withDataTables;
    if (keepDataTables && uploadEnd > size)
        return ImageError(fileName, "the upload part at offset " + std::to_string(kUploadEnd) +
                                        " ends at byte " + std::to_string(uploadEnd) +
                                        ", beyond the end of the image (" + std::to_string(size) +
                                        " bytes)");
    // Data tables that would start inside the program part would carry part of it twice.
    if (keepDataTables && uploadEnd < programEnd)
        return ImageError(fileName, "the upload part at offset " + std::to_string(kUploadEnd) +
                                        " ends at byte " + std::to_string(uploadEnd) +
                                        ", before the program part ends (byte " +
                                        std::to_string(programEnd) + ")");
    // For example, with 1000 bytes, programEnd 400, uploadEnd 700 and data tables kept, the result
    // holds bytes 0 to 399 then 700 to 999, 700 bytes in all.
    const std::size_t tail = keepDataTables ? size - uploadEnd : 0;
    Bytes out;
    out.reserve(programEnd + tail);
    out.assign(image.begin(), image.begin() + programEnd);
    // Both lengths now point at byte 400 in that example, so the upload part reads as empty and
    // any data tables start right after the program.
    WriteU32(out.data() + kUploadEnd, programEnd);
    WriteU32(out.data() + kProgramEnd, programEnd);
    if (tail > 0)
        out.insert(out.end(), image.begin() + uploadEnd, image.end());
    return out;
}

std::size_t FindDataTablesRecord(ByteView image) {
    const std::size_t size = image.size();
    std::size_t p = kRecordsStart;
    // Every step moves forward by at least a record head; a record that does not fit
    // ends the walk.
    while (p + kRecordHeadSize <= size) {
        const std::size_t head = p;
        // The length is read through the XOR, as the image stays scrambled.
        const std::int32_t length = UnscrambledI32(image, p + kRecordLengthOffset);
        p += kRecordHeadSize;
        // p never passes size here, so size - p cannot wrap; a negative length or a body running
        // past the end stops the walk.
        if (length < 0 || static_cast<std::size_t>(length) > size - p)
            break;
        // Only a body exactly as long as "Data Tables" is compared, byte by byte through the XOR.
        if (static_cast<std::size_t>(length) == kDataTablesRecord.size()) {
            bool same = true;
            for (std::size_t k = 0; k < kDataTablesRecord.size() && same; ++k)
                same = Unscrambled(image, p + k) == static_cast<std::uint8_t>(kDataTablesRecord[k]);
            if (same)
                return head;
        }
        p += static_cast<std::size_t>(length);
    }
    return std::string_view::npos;
}

Bytes StripDataTables(ByteView image) {
    const std::size_t head = FindDataTablesRecord(image);
    // The scrambling depends only on the position, so the part before the record stays
    // valid as it is.
    if (head == std::string_view::npos)
        return Bytes(image.begin(), image.end());
    // Everything from the record's head onward goes, including any records after it.
    return Bytes(image.begin(), image.begin() + head);
}

bool HasDataTables(ByteView appImage) {
    return FindDataTablesRecord(appImage) != std::string_view::npos;
}

} // namespace kvr
