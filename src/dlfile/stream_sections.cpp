#include "stream_sections.h"

#include "dlfile/packing.h"
#include "dlfile/stream_layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kvr {

namespace {

std::string Hex2(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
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

Result<StreamLayout> ReadStreamLayout(ByteView stream, ChecksumRule rule) {
    return ReadStreamLayout(stream, stream.size(), rule);
}

Result<StreamLayout> ReadStreamLayout(ByteView head, std::uint64_t streamLength,
                                      ChecksumRule rule) {
    using namespace layout;
    const ByteView stream = head;
    const std::uint64_t size = streamLength;
    if (size <= kVersion || stream.size() <= kVersion)
        return Bad("The stream is " + std::to_string(std::min<std::uint64_t>(size, stream.size())) +
                   " bytes long, too short to hold a header");
    StreamLayout result;
    result.version = stream[kVersion];
    if (result.version != kVersionD && result.version != kVersionE && result.version != kVersionF)
        return Bad("Unknown header version " + Hex2(result.version) + " at byte " +
                   std::to_string(kVersion) + " of the stream");
    result.headerLength = result.version == kVersionF ? kHeaderSizeF : kHeaderSizeDE;
    if (size < result.headerLength || stream.size() < result.headerLength)
        return Bad("The stream is " + std::to_string(std::min<std::uint64_t>(size, stream.size())) +
                   " bytes long, shorter than its " + std::to_string(result.headerLength) +
                   "-byte header");

    const std::uint8_t* h = stream.data();
    result.storedChecksum = ReadU32(h + kChecksum);
    {
        std::array<std::uint8_t, kHeaderSizeF> scratch{};
        std::copy_n(stream.begin(), result.headerLength, scratch.begin());
        WriteU32(scratch.data() + kChecksum, 0);
        result.computedChecksum = HeaderChecksum(ByteView(scratch.data(), result.headerLength));
    }
    if (rule == ChecksumRule::Require && !result.ChecksumHolds())
        return Bad("The header checksum at byte " + std::to_string(kChecksum) +
                   " does not match the header");

    const std::uint64_t commAt = ReadU32(h + kCommSettingsPos);
    if (commAt + kCommSettingsSize > size)
        return Bad("The communication settings at byte " + std::to_string(commAt) +
                   " run beyond the end of the stream (" + std::to_string(size) + " bytes)");
    result.commSettingsPos = static_cast<std::size_t>(commAt);

    std::uint64_t start = commAt + kCommSettingsSize;
    // field: the header offset the end was read from; 0 when the end is the stream's own.
    auto place = [&](std::size_t index, const char* name, std::uint64_t end,
                     std::size_t field) -> Result<void> {
        const std::string where =
            field ? "; its end is stored at header offset " + std::to_string(field) : "";
        if (end > size)
            return Bad("The " + std::string(name) + " section ends at byte " + std::to_string(end) +
                       ", beyond the end of the stream (" + std::to_string(size) + " bytes)" +
                       where);
        if (end < start)
            return Bad("The " + std::string(name) + " section ends at byte " + std::to_string(end) +
                       ", before it starts (byte " + std::to_string(start) + ")" + where);
        result.sections[index] =
            StreamSection{static_cast<StreamSectionId>(index), static_cast<std::size_t>(start),
                          static_cast<std::size_t>(end)};
        start = end;
        return {};
    };
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        const SectionField& s = kSections[i];
        // 'd' and 'e' headers have no ZIL end: that section runs to the end of the stream.
        const bool toStreamEnd = s.endField == kEndZil && result.version != kVersionF;
        const std::uint64_t end = toStreamEnd ? size : ReadU32(h + s.endField);
        if (auto placed = place(i, s.name, end, toStreamEnd ? 0 : s.endField); !placed)
            return placed.error();
    }
    // The allowed IDs run from the ZIL end to the end of the stream; older versions have
    // none, their ZIL section having taken the rest.
    if (auto placed = place(std::size(kSections), "allowed PLC IDs", size, 0); !placed)
        return placed.error();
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
