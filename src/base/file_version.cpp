/*
 * Formats a FileVersion as major.minor followed by a two-digit build in brackets.
 */
#include "file_version.h"

#include <cstdio>

namespace kvr {

std::string FormatVersion(const FileVersion& v) {
    if (v.major < 0 || v.minor < 0 || v.build < 0)
        return "Unrecognized";
    char build[16];
    // Build 7 prints as "07"; a build above 99 prints all of its digits.
    std::snprintf(build, sizeof build, "%02d", static_cast<int>(v.build));
    return std::to_string(v.major) + "." + std::to_string(v.minor) + " (" + build + ")";
}

} // namespace kvr
