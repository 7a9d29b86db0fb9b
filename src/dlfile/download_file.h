#pragma once
// Making and opening .ZDC files: the one road the designer and zdc both take.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/packing.h"
#include "dlfile/progress.h"
#include "dlfile/stream_sections.h"
#include "dlfile/stream_writer.h"
#include "project/project.h"

#include <array>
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

// Builds, packs with DownloadPassword() and writes target atomically; the design is only
// read, and the stream is packed as it is built, never held whole. Refuses (MissingInput,
// nothing written, target untouched) when any named input contributed nothing; the message
// names the slot and the path. progress hears of each step; when it asks to stop, the make
// fails with Cancelled and the target is untouched.
Result<MadeFile> MakeDownloadFile(const clsProject& project, const DataFolders& dataFolders,
                                  const std::filesystem::path& target,
                                  const ProgressFn& progress = {});

// What MakeDownloadFile would refuse, found by the same build with the stream handed
// nowhere: nothing is packed or written.
Result<void> CheckMakeDownloadFile(const clsProject& project, const DataFolders& dataFolders);

// MakeDownloadFile for a caller that goes on from the inner stream: returns it whole.
Result<Bytes> MakeDownloadFileWithStream(const clsProject& project, const DataFolders& dataFolders,
                                         const std::filesystem::path& target,
                                         const ProgressFn& progress = {});

// Reads the file (ReadDownloadFile, every section kept), Reset, DecodeStream; the file's
// folder becomes the project's NamesFolder. On failure the project may hold partial values.
// progress as for MakeDownloadFile; a stop leaves the project as it was.
Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress = {});

} // namespace kvr
