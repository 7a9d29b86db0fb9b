/*
 * Reads an inner stream's header to learn its version, header length, stored and recomputed
 * checksums, where the communication settings record lies and where each section starts and ends.
 * Each position is checked against the stream length before it is kept. Sections follow the
 * settings record end to end, in the order of kStreamSections, each starting where the one before
 * ended. The two-argument reader needs only the header bytes plus the full length.
 * WithHeaderChecksumRepaired recomputes the checksum on a copy instead.
 */
#include "stream_sections.h"

#include "dlfile/header_checksum.h"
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

const StreamSectionInfo* FindStreamSection(std::string_view key) {
    for (const StreamSectionInfo& s : kStreamSections)
        if (s.key == key)
            return &s;
    return nullptr;
}

Result<StreamLayout> ReadStreamLayout(ByteView stream, ChecksumRule rule) {
    return ReadStreamLayout(stream, stream.size(), rule);
}

Result<StreamLayout> ReadStreamLayout(ByteView head, std::uint64_t streamLength,
                                      ChecksumRule rule) {
    using namespace layout;
    const ByteView stream = head;
    const std::uint64_t size = streamLength;
    // The version byte must lie inside both the stated length and the bytes actually held, since
    // it is read from the latter.
    if (size <= kVersion || stream.size() <= kVersion)
        return Bad("The stream is " + std::to_string(std::min<std::uint64_t>(size, stream.size())) +
                   " bytes long, too short to hold a header");
    StreamLayout result;
    result.version = stream[kVersion];
    if (result.version != kVersionD && result.version != kVersionE && result.version != kVersionF)
        return Bad("Unknown header version " + Hex2(result.version) + " at byte " +
                   std::to_string(kVersion) + " of the stream");
    result.headerLength = result.version == kVersionF ? kHeaderSizeF : kHeaderSizeDE;
    // The checksum and every position are read from the held bytes, so those bytes must cover the
    // whole header, not just the stated length.
    if (size < result.headerLength || stream.size() < result.headerLength)
        return Bad("The stream is " + std::to_string(std::min<std::uint64_t>(size, stream.size())) +
                   " bytes long, shorter than its " + std::to_string(result.headerLength) +
                   "-byte header");

    const std::uint8_t* h = stream.data();
    result.storedChecksum = ReadU32(h + kChecksum);
    {
        // Sized for the larger 'f' header; the checksum is taken over a copy with its own field
        // zeroed, leaving the caller's bytes untouched.
        std::array<std::uint8_t, kHeaderSizeF> scratch{};
        std::copy_n(stream.begin(), result.headerLength, scratch.begin());
        WriteU32(scratch.data() + kChecksum, 0);
        result.computedChecksum = HeaderChecksum(ByteView(scratch.data(), result.headerLength));
    }
    // With ChecksumRule::Report a mismatch is only recorded, and the positions are still read and
    // checked.
    if (rule == ChecksumRule::Require && !result.ChecksumHolds())
        return Bad("The header checksum at byte " + std::to_string(kChecksum) +
                   " does not match the header");

    const std::uint64_t commAt = ReadU32(h + kCommSettingsPos);
    // commAt comes from 32 bits and is widened to 64, so adding the record size cannot wrap.
    if (commAt + kCommSettingsSize > size)
        return Bad("The communication settings at byte " + std::to_string(commAt) +
                   " run beyond the end of the stream (" + std::to_string(size) + " bytes)");
    result.commSettingsPos = static_cast<std::size_t>(commAt);

    std::uint64_t start = commAt + kCommSettingsSize;
    for (const StreamSectionInfo& s : kStreamSections) {
        // The allowed IDs run from the ZIL end to the end of the stream. 'd' and 'e' headers
        // have no ZIL end: that section takes the rest, and the allowed IDs are empty.
        const bool toStreamEnd =
            s.endField == 0 || (s.endField == kEndZil && result.version != kVersionF);
        // A section whose end is not stored takes everything up to the stream's length.
        const std::uint64_t end = toStreamEnd ? size : ReadU32(h + s.endField);
        const std::string where =
            toStreamEnd ? "" : "; its end is stored at header offset " + std::to_string(s.endField);
        if (end > size)
            return Bad("The " + std::string(s.name) + " section ends at byte " +
                       std::to_string(end) + ", beyond the end of the stream (" +
                       std::to_string(size) + " bytes)" + where);
        // Equal ends are allowed, giving an empty section. For example, if the section before
        // ended at 2000 and this one's stored end is 1990, the stream is refused.
        if (end < start)
            return Bad("The " + std::string(s.name) + " section ends at byte " +
                       std::to_string(end) + ", before it starts (byte " + std::to_string(start) +
                       ")" + where);
        result.sections[IndexOf(s.id)] =
            StreamSection{s.id, static_cast<std::size_t>(start), static_cast<std::size_t>(end)};
        // The next section starts where this one ended, so the sections leave no gaps.
        start = end;
    }
    return result;
}

Bytes WithHeaderChecksumRepaired(ByteView stream, std::size_t headerLength) {
    Bytes copy(stream.begin(), stream.end());
    // A stream shorter than headerLength, or a headerLength under 4, comes back as an unchanged
    // copy.
    if (copy.size() < headerLength || headerLength < 4)
        return copy;
    // The first four bytes are zeroed before summing, then overwritten with the sum over
    // headerLength bytes.
    WriteU32(copy.data(), 0);
    const std::uint32_t sum = HeaderChecksum(ByteView(copy.data(), headerLength));
    WriteU32(copy.data(), sum);
    return copy;
}

} // namespace kvr
