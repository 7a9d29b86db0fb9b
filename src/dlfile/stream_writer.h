#pragma once
// Turns a design into the inner stream of a download file.

#include "base/bytes.h"
#include "base/result.h"
#include "project/project.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kvr {

// A named input that contributed nothing to the stream, and why.
struct SkippedInput {
    std::string slot;   // "Application", "O/S", "BOOT", "Binary Library", "Fonts"
    std::string path;   // as the design names it
    std::string reason; // "file not found", "file is empty", "cannot be unpacked: ...", ...
};

struct BuildResult {
    Bytes stream;
    std::vector<SkippedInput> skipped;
};

// Builds the inner stream; programDir holds the families' MISC_* folders. Changes the
// project's header and, for the enhanced families, FontsFileName. Errors (nothing built):
// a name that cannot be stored (too long, or not Windows-1252) naming the field, an
// application image too short for its offsets naming the file, a family value or
// after-download command the format cannot hold.
Result<BuildResult> BuildStream(clsProject& project, const std::filesystem::path& programDir);

} // namespace kvr
