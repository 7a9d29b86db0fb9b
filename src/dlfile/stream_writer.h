#pragma once
// Turns a design into the inner stream of a download file.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/progress.h"
#include "project/project.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kvr {

// A named input that contributed nothing to the stream, and why.
struct SkippedInput {
    std::string slot;   // "Application", "O/S", "BOOT", "Binary Library", "Fonts", "ZPT", "ZIL"
    std::string path;   // as the design names it
    std::string reason; // "file not found", "file is empty", "cannot be unpacked: ...", ...
};

struct BuildResult {
    Bytes stream;
    std::vector<SkippedInput> skipped;
};

// One line per input: `Binary Library file "/x/ABC.ZOS" contributed nothing: <reason>`.
std::string DescribeSkipped(const std::vector<SkippedInput>& skipped);

// Builds the inner stream; programDir holds the families' MISC_* folders. Changes the
// project's header and, for the enhanced families, FontsFileName. Errors (nothing built):
// a name that cannot be stored (too long, or not Windows-1252) naming the field, an
// application image too short for its offsets naming the file, a family value or
// after-download command the format cannot hold.
Result<BuildResult> BuildStream(clsProject& project, const std::filesystem::path& programDir);

// Where a stream goes while it is assembled, so that it can be packed as it grows.
struct StreamFeed {
    // The stream's length, once the inputs are read and before the first piece.
    std::function<Result<void>(std::uint64_t length)> begin;
    // The stream in order, piece by piece.
    std::function<Result<void>(ByteView piece)> piece;
    // ReadingInputs as the inputs are read, then Packing as the stream is assembled; false
    // stops the build with ErrorCode::Cancelled.
    ProgressFn progress;
};

// BuildStream handing the stream to feed as it is assembled. Packed inputs are unpacked
// straight into their place in the stream. When a named input gives nothing, the build
// stops before the stream is assembled and returns the inputs that gave nothing (no
// stream, feed.begin never called); an input that fails to unpack while it is placed is
// a MissingInput error naming it.
Result<BuildResult> BuildStream(clsProject& project, const std::filesystem::path& programDir,
                                const StreamFeed& feed);

} // namespace kvr
