#pragma once
// Where each part of an inner stream lies, as its header names it: for tools that show,
// hash or compare streams without decoding them into a design.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/stream_layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvr {

// The section a zdc key names; nullptr for any other text.
const StreamSectionInfo* FindStreamSection(std::string_view key);

struct StreamSection {
    StreamSectionId id;
    std::size_t start = 0;
    std::size_t end = 0; // one past the last byte
    std::size_t length() const { return end - start; }
};

struct StreamLayout {
    std::uint8_t version = 0;     // 'd', 'e' or 'f'
    std::size_t headerLength = 0; // 1896 or 1900
    std::uint32_t storedChecksum = 0;
    std::uint32_t computedChecksum = 0;
    std::size_t commSettingsPos = 0;
    std::array<StreamSection, kStreamSectionCount> sections{};

    bool ChecksumHolds() const { return storedChecksum == computedChecksum; }
    const StreamSection& Section(StreamSectionId id) const { return sections[IndexOf(id)]; }
};

enum class ChecksumRule {
    Report,  // tools that show what a damaged header still says
    Require, // the reader: a header that does not hold is refused before anything else
};

// The layout the header names. BadStream, saying what and where, for a stream shorter
// than its header, an unknown version byte, a settings record or a section end beyond the
// stream, or section ends that go backwards; with ChecksumRule::Require also for a header
// whose checksum does not hold, checked before the positions it names.
Result<StreamLayout> ReadStreamLayout(ByteView stream, ChecksumRule rule = ChecksumRule::Report);
// The same from the first bytes of a stream of streamLength bytes (at least its header),
// so that a stream can be judged before the rest of it is unpacked.
Result<StreamLayout> ReadStreamLayout(ByteView head, std::uint64_t streamLength,
                                      ChecksumRule rule = ChecksumRule::Report);

// A copy of the stream whose header checksum holds, so that what a damaged header still
// says can be decoded and shown. headerLength is 1896 or 1900.
Bytes WithHeaderChecksumRepaired(ByteView stream, std::size_t headerLength);

} // namespace kvr
