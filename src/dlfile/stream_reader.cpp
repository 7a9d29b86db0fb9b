#include "stream_reader.h"

#include "base/text.h"
#include "dlfile/app_image.h"
#include "dlfile/packing.h"
#include "dlfile/stream_layout.h"
#include "project/plc_family.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kvr {

using namespace layout;

namespace {

Error StreamError(std::string message) {
    return MakeError(ErrorCode::BadStream, std::move(message));
}

std::string Hex(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

struct SectionSpan {
    std::size_t start = 0;
    std::size_t end = 0; // start == end: empty, the content stays as it was
};

// Where every section of a stream lies, checked against the stream before anything is
// copied: the design changes only for a stream that is whole.
struct StreamMap {
    std::uint8_t version = 0;
    std::size_t headerSize = 0;
    std::size_t commAt = 0;
    std::array<SectionSpan, std::size(kSections)> sections{};
    SectionSpan allowedIds;
};

Result<StreamMap> MapStream(ByteView stream) {
    StreamMap map;
    const std::size_t size = stream.size();
    if (size <= kVersion)
        return StreamError("The stream is " + std::to_string(size) +
                           " bytes long, too short to hold a header");
    map.version = stream[kVersion];
    if (map.version != kVersionD && map.version != kVersionE && map.version != kVersionF)
        return StreamError("Unknown header version " + Hex(map.version) + " at byte " +
                           std::to_string(kVersion) + " of the stream");
    map.headerSize = map.version == kVersionF ? kHeaderSizeF : kHeaderSizeDE;
    if (size < map.headerSize)
        return StreamError("The stream is " + std::to_string(size) +
                           " bytes long, shorter than its " + std::to_string(map.headerSize) +
                           "-byte header");
    if (!CheckHeader(stream.first(map.headerSize)))
        return StreamError("The header checksum at byte " + std::to_string(kChecksum) +
                           " does not match the header");

    const std::uint8_t* h = stream.data();
    const std::uint64_t commAt = ReadU32(h + kCommSettingsPos);
    if (commAt + kCommSettingsSize > size)
        return StreamError("The communication settings at byte " + std::to_string(commAt) +
                           " run beyond the end of the stream (" + std::to_string(size) +
                           " bytes)");
    map.commAt = static_cast<std::size_t>(commAt);

    std::uint64_t start = commAt + kCommSettingsSize;
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        const SectionField& s = kSections[i];
        // 'd' and 'e' headers have no ZIL end: that section runs to the end of the stream.
        const std::uint64_t end =
            (s.endField == kEndZil && map.version != kVersionF) ? size : ReadU32(h + s.endField);
        if (end > size)
            return StreamError("The " + std::string(s.name) + " section ends at byte " +
                               std::to_string(end) + ", beyond the end of the stream (" +
                               std::to_string(size) + " bytes)");
        if (end < start)
            return StreamError("The " + std::string(s.name) + " section ends at byte " +
                               std::to_string(end) + ", before it starts (byte " +
                               std::to_string(start) + ")");
        map.sections[i] = {static_cast<std::size_t>(start), static_cast<std::size_t>(end)};
        start = end;
    }
    if (map.version == kVersionF && start > 0)
        map.allowedIds = {static_cast<std::size_t>(start), size};
    return map;
}

Bytes Slice(ByteView stream, SectionSpan s) {
    return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(s.start),
                 stream.begin() + static_cast<std::ptrdiff_t>(s.end));
}

// Whether the embedded application keeps its data tables, from the image itself.
bool DerivedWithDataTables(std::int32_t family, const Bytes& app) {
    if (IsEnhancedFamily(family)) {
        // An image too short for its own header carries no sign of data tables.
        if (app.size() < app_image::kMinSizeWithUpload ||
            app[app_image::kKind] != app_image::kKindWithUpload)
            return false;
        return ReadU32(app.data() + app_image::kUploadEnd) != app.size();
    }
    if (IsK40Family(family))
        return false;
    return HasDataTables(app);
}

// The content that the section ending at endField fills.
void SetSection(clsProject& project, std::size_t endField, Bytes bytes) {
    switch (endField) {
    case kEndEthFavorites:
        project.LetEthFavorites(std::move(bytes));
        break;
    case kEndApp:
        project.SetAppData(std::move(bytes));
        break;
    case kEndOs:
        project.SetOsData(std::move(bytes));
        break;
    case kEndBoot:
        project.SetBootData(std::move(bytes));
        break;
    case kEndFpga:
        project.SetFpgaData(std::move(bytes));
        break;
    case kEndZpt:
        project.SetZptData(std::move(bytes));
        break;
    case kEndFonts:
        project.SetFontsData(std::move(bytes));
        break;
    case kEndZil:
        project.SetZilData(std::move(bytes));
        break;
    default:
        break;
    }
}

void Decode(clsProject& project, ByteView stream, const StreamMap& map) {
    const std::uint8_t* h = stream.data();
    project.SetPlcType(h[kPlcType]);
    project.SyncRTC = h[kSyncRtc] != 0;
    project.DoNotSetComm = h[kDoNotSetComm] != 0;
    project.BurnApp = h[kBurnApp] != 0;
    project.WithUpload = h[kWithUpload] != 0;
    if (map.version == kVersionD) {
        project.UserPrompt = h[kPromptFlags] != 0;
    } else {
        project.UserPrompt = (h[kPromptFlags] & kPromptUserBit) != 0;
        project.AllowSelectTask = (h[kPromptFlags] & kPromptSelectTaskBit) != 0;
    }
    project.AfterDownloadPlcOp = h[kAfterDownloadOp];

    auto field = [&](std::size_t at) { return FieldToText(stream.subspan(at, kNameFieldSize)); };
    project.AppFileName = field(kAppName);
    project.OsFileName = field(kOsName);
    project.BootFileName = field(kBootName);
    project.FpgaFileName = field(kFpgaName);
    project.FontsFileName = field(kFontsName);
    project.DT_FileName = field(kDtName);
    project.OprndsFileName = field(kOprndsName);

    project.SetCommSettings(CommSettings::FromBytes(h + map.commAt));

    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        const SectionSpan& s = map.sections[i];
        if (s.end <= s.start)
            continue;
        SetSection(project, kSections[i].endField, Slice(stream, s));
        if (kSections[i].endField == kEndApp && map.version != kVersionD)
            project.WithDataTables = DerivedWithDataTables(project.PlcType(), project.AppData());
    }
    if (map.allowedIds.end > map.allowedIds.start)
        project.LetAllowedPlcIds(Slice(stream, map.allowedIds));
}

} // namespace

bool CheckHeader(ByteView header) {
    if (header.size() != kHeaderSizeF && header.size() != kHeaderSizeDE)
        return false;
    const std::uint32_t stored = ReadU32(header.data() + kChecksum);
    std::array<std::uint8_t, kHeaderSizeF> scratch{};
    std::copy(header.begin(), header.end(), scratch.begin());
    WriteU32(scratch.data() + kChecksum, 0);
    return HeaderChecksum(ByteView(scratch.data(), header.size())) == stored;
}

std::string FieldToText(ByteView field256) {
    if (std::all_of(field256.begin(), field256.end(), [](std::uint8_t b) { return b == 0; }))
        return {};
    std::string_view text(reinterpret_cast<const char*>(field256.data()), field256.size());
    // Fields are padded with spaces; NULs are never part of a name either.
    const auto isPad = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && isPad(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isPad(text.back()))
        text.remove_suffix(1);
    return Cp1252ToUtf8(text);
}

Result<void> LoadStream(clsProject& project, ByteView stream) {
    Result<StreamMap> map = MapStream(stream);
    if (!map)
        return map.error();
    // 'd' and 'e' headers are shorter: the last bytes of the held header stay.
    FileHeaderBytes& header = project.MutableFileHeader();
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(map->headerSize),
              header.begin());
    Decode(project, stream, *map);
    return {};
}

} // namespace kvr
