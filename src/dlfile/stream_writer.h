#pragma once
// Turns a design into the inner stream of a download file.

#include "base/bytes.h"
#include "base/data_folder.h"
#include "base/result.h"
#include "dlfile/progress.h"
#include "project/project.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvr {

// A named input that contributed nothing to the stream, and why.
struct SkippedInput {
    std::string slot;   // "Application", "O/S", "BOOT", "Binary Library", "Fonts", "ZPT", "ZIL"
    std::string path;   // where it was read from: a relative name from the design's folder
    std::string reason; // "file not found", "file is empty", "cannot be unpacked: ...", ...
};

// What a build settled beyond what the design holds: the header the stream starts with and,
// for the families whose program folder decides it, the fonts name. The build never writes
// them into the design; a caller that wants the design to show what was made keeps them.
struct Resolved {
    FileHeaderBytes header{};
    std::optional<std::string> fontsName; // nullopt: the design's own name stands
};

// Stores what a build resolved into the design: its header, and the fonts name when the
// build decided it.
void KeepResolved(clsProject& project, const Resolved& resolved);

// A build that handed its stream to a feed.
struct BuildOutcome {
    std::uint64_t length = 0; // of the stream
    Resolved resolved;
    std::vector<SkippedInput> skipped;
};

// One line per input: `Binary Library file "/x/ABC.ZOS" contributed nothing: <reason>`.
std::string DescribeSkipped(const std::vector<SkippedInput>& skipped);

// Where a stream goes while it is assembled, so that it can be packed as it grows.
struct StreamFeed {
    // The stream's length, once the inputs are read and before the first piece.
    std::function<Result<void>(std::uint64_t length)> begin;
    // The stream in order, piece by piece. A piece lives only for the call.
    std::function<Result<void>(ByteView piece)> piece;
    // ReadingInputs as the inputs are read, then Packing as the stream is assembled; false
    // stops the build with ErrorCode::Cancelled.
    ProgressFn progress;
    // Assembles the stream even when named inputs gave nothing, for a caller that looks at
    // what such a design gives; a make never does.
    bool evenWithoutInputs = false;
};

// Builds the inner stream, handing it to feed as it is assembled, never holding it whole:
// packed inputs are unpacked a slice at a time, and the slice is handed on before the next
// is made. A family's MISC_* folder is the first of dataFolders that holds one
// (FindMiscFiles). The design is only read. When a named input gives nothing, the build
// stops before the stream is assembled (feed.begin never called, unless
// feed.evenWithoutInputs) and returns the inputs that gave nothing; an input that fails to
// unpack while it is placed is a MissingInput error naming it. Errors (nothing built): a
// name that cannot be stored (too long, or not Windows-1252) naming the field, an
// application image too short for its offsets naming the file, a family value or
// after-download command the format cannot hold.
Result<BuildOutcome> BuildStream(const clsProject& project, const DataFolders& dataFolders,
                                 const StreamFeed& feed);

} // namespace kvr
