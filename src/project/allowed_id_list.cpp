/*
 * Converts the allowed-ID list between its stored bytes and a vector of IDs, four bytes per ID
 * through WriteU32 and ReadU32, so AllowedIdsToBytes followed by AllowedIdsFromBytes gives back
 * the same list, empty included.
 */
#include "project/allowed_id_list.h"

namespace kvr {

std::array<std::uint8_t, 4> IdToBytes(std::uint32_t id) {
    std::array<std::uint8_t, 4> bytes{};
    WriteU32(bytes.data(), id);
    return bytes;
}

std::uint32_t BytesToId(ByteView bytes) {
    if (bytes.size() != 4)
        return 0;
    return ReadU32(bytes.data());
}

std::vector<std::uint32_t> AllowedIdsFromBytes(ByteView bytes) {
    std::vector<std::uint32_t> ids;
    if (bytes.size() < 2)
        return ids;
    // Example: 10 bytes give two IDs, from bytes 0 to 3 and 4 to 7; the last 2 bytes are skipped
    // because 8 + 4 exceeds 10.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
        ids.push_back(BytesToId(bytes.subspan(at, 4)));
    return ids;
}

Bytes AllowedIdsToBytes(const std::vector<std::uint32_t>& ids) {
    Bytes bytes;
    bytes.reserve(ids.size() * 4);
    for (std::uint32_t id : ids) {
        const auto four = IdToBytes(id);
        bytes.insert(bytes.end(), four.begin(), four.end());
    }
    return bytes;
}

} // namespace kvr
