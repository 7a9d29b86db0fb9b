#include "stream_reader.h"

#include "base/text.h"
#include "dlfile/app_image.h"
#include "dlfile/packing.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_sections.h"
#include "project/plc_family.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kvr {

using namespace layout;

namespace {

Bytes Slice(ByteView stream, const StreamSection& s) {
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

void Decode(clsProject& project, ByteView stream, const StreamLayout& map) {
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

    project.SetCommSettings(CommSettings::FromBytes(h + map.commSettingsPos));

    for (const StreamSectionInfo& info : kStreamSections) {
        const StreamSection& s = map.Section(info.id);
        if (s.end <= s.start)
            continue;
        (project.*info.fill)(Slice(stream, s));
        if (info.id == StreamSectionId::Application && map.version != kVersionD)
            project.WithDataTables = DerivedWithDataTables(project.PlcType(), project.AppData());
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

Result<void> LoadStream(clsProject& project, ByteView stream) {
    // Everything is checked before anything is copied: the design changes only for a
    // stream that is whole.
    Result<StreamLayout> map = ReadStreamLayout(stream, ChecksumRule::Require);
    if (!map)
        return map.error();
    // 'd' and 'e' headers are shorter: the last bytes of the held header stay.
    FileHeaderBytes header = StartingHeader(project);
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(map->headerLength),
              header.begin());
    project.SetFileHeader(header);
    Decode(project, stream, *map);
    return {};
}

} // namespace kvr
