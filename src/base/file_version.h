#pragma once
// A file's version as its name carries it: major, minor, build; -1 each when unknown.

#include <cstdint>
#include <string>

namespace kvr {

struct FileVersion {
    std::int16_t major = -1;
    std::int16_t minor = -1;
    std::int16_t build = -1;

    bool operator==(const FileVersion&) const = default;
};

// "3.2 (07)"; "Unrecognized" when any part is negative.
std::string FormatVersion(const FileVersion& v);

} // namespace kvr
