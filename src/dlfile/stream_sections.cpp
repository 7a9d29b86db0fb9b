#include "stream_sections.h"

#include "dlfile/packing.h"
#include "dlfile/stream_layout.h"

#include <cstdio>
#include <string>

namespace kvr {

namespace {

std::string Hex(std::size_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%zx", v);
    return buf;
}

Error Bad(std::string message) {
    return MakeError(ErrorCode::BadStream, std::move(message));
}

} // namespace

std::string_view StreamSectionKey(StreamSectionId id) {
    switch (id) {
    case StreamSectionId::EthFavorites:
        return "ethernetFavorites";
    case StreamSectionId::Application:
        return "application";
    case StreamSectionId::Os:
        return "os";
    case StreamSectionId::Boot:
        return "boot";
    case StreamSectionId::Fpga:
        return "binaryLibrary";
    case StreamSectionId::Zpt:
        return "zpt";
    case StreamSectionId::Fonts:
        return "fonts";
    case StreamSectionId::Zil:
        return "zil";
    case StreamSectionId::AllowedPlcIds:
        return "allowedPlcIds";
    }
    return "";
}

Result<StreamLayout> ReadStreamLayout(ByteView stream) {
    if (stream.size() <= layout::kVersion)
        return Bad("stream of " + std::to_string(stream.size()) +
                   " bytes is shorter than its header");
    StreamLayout result;
    result.version = stream[layout::kVersion];
    if (result.version == layout::kVersionF)
        result.headerLength = layout::kHeaderSizeF;
    else if (result.version == layout::kVersionE || result.version == layout::kVersionD)
        result.headerLength = layout::kHeaderSizeDE;
    else
        return Bad("unknown header version " + Hex(result.version) + " at offset 4");
    if (stream.size() < result.headerLength)
        return Bad("stream of " + std::to_string(stream.size()) + " bytes is shorter than its " +
                   std::to_string(result.headerLength) + "-byte header");

    const std::uint8_t* h = stream.data();
    result.storedChecksum = ReadU32(h);
    {
        Bytes header(stream.begin(),
                     stream.begin() + static_cast<std::ptrdiff_t>(result.headerLength));
        WriteU32(header.data(), 0);
        result.computedChecksum = HeaderChecksum(header);
    }

    result.commSettingsPos = ReadU32(h + layout::kCommSettingsPos);
    if (result.commSettingsPos > stream.size() ||
        stream.size() - result.commSettingsPos < kCommSettingsSize)
        return Bad("communication settings at " + std::to_string(result.commSettingsPos) +
                   " (header offset 8) lie beyond the stream of " + std::to_string(stream.size()) +
                   " bytes");

    std::size_t start = result.commSettingsPos + kCommSettingsSize;
    auto place = [&](std::size_t index, std::size_t end, const std::string& where) -> Result<void> {
        const auto id = static_cast<StreamSectionId>(index);
        if (end > stream.size())
            return Bad(std::string(StreamSectionKey(id)) + " section ends at " +
                       std::to_string(end) + " (" + where + "), beyond the stream of " +
                       std::to_string(stream.size()) + " bytes");
        if (end < start)
            return Bad(std::string(StreamSectionKey(id)) + " section ends at " +
                       std::to_string(end) + " (" + where + "), before its start " +
                       std::to_string(start));
        result.sections[index] = StreamSection{id, start, end};
        start = end;
        return {};
    };

    std::size_t index = 0;
    for (const auto& section : layout::kSections) {
        if (section.endField == layout::kEndZil)
            break;
        auto placed = place(index++, ReadU32(h + section.endField),
                            "header offset " + std::to_string(section.endField));
        if (!placed)
            return placed.error();
    }
    if (result.version == layout::kVersionF) {
        auto zil = place(index++, ReadU32(h + layout::kEndZil),
                         "header offset " + std::to_string(layout::kEndZil));
        if (!zil)
            return zil.error();
    } else {
        auto zil = place(index++, stream.size(), "end of stream");
        if (!zil)
            return zil.error();
    }
    // The allowed IDs run to the end of the stream; older versions have none.
    auto ids = place(index, stream.size(), "end of stream");
    if (!ids)
        return ids.error();
    return result;
}

Bytes WithHeaderChecksumRepaired(ByteView stream, std::size_t headerLength) {
    Bytes copy(stream.begin(), stream.end());
    if (copy.size() < headerLength || headerLength < 4)
        return copy;
    WriteU32(copy.data(), 0);
    const std::uint32_t sum = HeaderChecksum(ByteView(copy.data(), headerLength));
    WriteU32(copy.data(), sum);
    return copy;
}

} // namespace kvr
