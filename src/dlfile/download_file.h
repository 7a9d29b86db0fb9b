#pragma once
// Making and opening .ZDC files: the one road the designer and zdc both take. The making is
// in file_maker.h, the reading in file_reader.h.

#include "base/result.h"
#include "dlfile/file_maker.h"
#include "dlfile/file_reader.h"
#include "dlfile/progress.h"
#include "project/project.h"

#include <filesystem>

namespace kvr {

// Reads the file (ReadDownloadFile, every section kept, no digests), Reset, DecodeStream; the
// file's folder becomes the project's NamesFolder. On failure the project may hold partial
// values. progress hears of each step; when it asks to stop, the open fails with Cancelled
// and the project is as it was.
Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress = {});

} // namespace kvr
