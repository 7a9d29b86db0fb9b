#include "stream_reader.h"

#include "base/text.h"
#include "dlfile/app_image.h"
#include "dlfile/header_checksum.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_sections.h"
#include "project/plc_family.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

namespace kvr {

using namespace layout;

namespace {

// Whether the embedded application keeps its data tables, from the image itself.
bool DerivedWithDataTables(std::int32_t family, ByteView app) {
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

// Section i's content as the design keeps it.
using SectionContent = std::function<Bytes(std::size_t index)>;

// header: at least the header's bytes; comm: the settings record; app: the application
// section, from which the data-tables option is derived.
void Decode(clsProject& project, ByteView header, const std::uint8_t* comm, const StreamLayout& map,
            ByteView app, const SectionContent& content) {
    const std::uint8_t* h = header.data();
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

    auto field = [&](std::size_t at) { return FieldToText(header.subspan(at, kNameFieldSize)); };
    project.AppFileName = field(kAppName);
    project.OsFileName = field(kOsName);
    project.BootFileName = field(kBootName);
    project.FpgaFileName = field(kFpgaName);
    project.FontsFileName = field(kFontsName);
    project.DT_FileName = field(kDtName);
    project.OprndsFileName = field(kOprndsName);

    project.SetCommSettings(CommSettings::FromBytes(comm));

    for (const StreamSectionInfo& info : kStreamSections) {
        const StreamSection& s = map.Section(info.id);
        if (s.end <= s.start)
            continue;
        (project.*info.fill)(content(IndexOf(info.id)));
        if (info.id == StreamSectionId::Application && map.version != kVersionD)
            project.WithDataTables = DerivedWithDataTables(project.PlcType(), app);
    }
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

namespace {

// Everything is checked before anything is copied: the design changes only for a stream
// that is whole. 'd' and 'e' headers are shorter: the last bytes of the held header stay.
Result<StreamLayout> CheckAndTakeHeader(clsProject& project, ByteView head,
                                        std::uint64_t streamLength) {
    Result<StreamLayout> map = ReadStreamLayout(head, streamLength, ChecksumRule::Require);
    if (!map)
        return map.error();
    FileHeaderBytes header = StartingHeader(project);
    std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(map->headerLength),
              header.begin());
    project.SetFileHeader(header);
    return map;
}

} // namespace

namespace {

// The small sections a report shows; the files' contents stay where they are.
bool ReportedWhole(StreamSectionId id) {
    return id == StreamSectionId::EthFavorites || id == StreamSectionId::AllowedPlcIds;
}

} // namespace

bool ReadForFields(StreamSectionId id) {
    return ReportedWhole(id) || id == StreamSectionId::Application;
}

namespace {

using SectionLengths = std::array<std::size_t, kStreamSectionCount>;

// The layout of a stream in parts, checked as the whole would be, and the parts checked
// against it: the prefix, every length, and each section held (held(i)) whole.
Result<StreamLayout> PartsLayout(const StreamParts& parts,
                                 const std::function<bool(std::size_t i)>& held) {
    std::uint64_t length = parts.prefix.size();
    SectionLengths lengths{};
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        lengths[i] = parts.layout.sections[i].length();
        length += lengths[i];
    }
    Result<StreamLayout> map = ReadStreamLayout(parts.head, length, ChecksumRule::Require);
    if (!map)
        return map.error();
    bool match = parts.prefix.size() == map->commSettingsPos + kCommSettingsSize;
    for (std::size_t i = 0; i < kStreamSectionCount; ++i)
        match = match && lengths[i] == map->sections[i].length() &&
                (!held(i) || parts.sections[i].size() == lengths[i]);
    if (!match)
        return MakeError(ErrorCode::InvalidArgument,
                         "The parts of the stream do not match its header.");
    return map;
}

} // namespace

Result<void> DecodeStream(clsProject& project, StreamParts& parts, DecodeScope scope) {
    const bool fieldsOnly = scope == DecodeScope::Fields;
    Result<StreamLayout> map = PartsLayout(parts, [fieldsOnly](std::size_t i) {
        return !fieldsOnly || ReadForFields(kStreamSections[i].id);
    });
    if (!map)
        return map.error();
    if (auto taken = CheckAndTakeHeader(project, parts.head, map->sections.back().end); !taken)
        return taken.error();
    const auto app = static_cast<std::size_t>(StreamSectionId::Application);
    // The data-tables option is derived from the application before it moves into the design.
    const Bytes& appBytes = parts.sections[app];
    Decode(project, parts.head, parts.prefix.data() + map->commSettingsPos, *map, appBytes,
           [&](std::size_t i) {
               if (!fieldsOnly)
                   return std::move(parts.sections[i]);
               return ReportedWhole(kStreamSections[i].id) ? parts.sections[i] : Bytes();
           });
    return {};
}

} // namespace kvr
