#pragma once
// Making .ZDC files: the one road the designer and zdc both take.

#include "base/bytes.h"
#include "base/data_folder.h"
#include "base/result.h"
#include "dlfile/progress.h"
#include "dlfile/stream_writer.h"
#include "project/project.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace kvr {

// What a make settled: the length of the inner stream it packed, and what the build
// resolved (see KeepResolved), for a caller that wants the design to show it.
struct MadeFile {
    std::uint64_t streamLength = 0;
    Resolved resolved;
};

// Where a make also hands the stream it packs, for a caller that goes on from it: the
// stream's length, then its pieces in order, each living only for the call. An error from
// either stops the make, which then writes nothing.
struct StreamTap {
    std::function<Result<void>(std::uint64_t length)> begin;
    std::function<Result<void>(ByteView piece)> piece;
};

// Builds, packs with DownloadPassword() and writes target atomically; the design is only
// read, and the stream is packed as it is built, never held whole. Refuses (MissingInput,
// nothing written, target untouched) when any named input contributed nothing; the message
// names the slot and the path. progress hears of each step; when it asks to stop, the make
// fails with Cancelled and the target is untouched. tap, when given, hears the stream too.
Result<MadeFile> MakeDownloadFile(const clsProject& project, const DataFolders& dataFolders,
                                  const std::filesystem::path& target,
                                  const ProgressFn& progress = {}, const StreamTap& tap = {});

// What MakeDownloadFile would refuse, found by the same build with the stream handed
// nowhere: nothing is packed or written.
Result<void> CheckMakeDownloadFile(const clsProject& project, const DataFolders& dataFolders);

} // namespace kvr
