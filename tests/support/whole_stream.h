#pragma once
// The inner stream of a design held whole, for tests that look at its bytes: collected
// from the one build, which never holds it whole itself.

#include "base/bytes.h"
#include "base/data_folder.h"
#include "base/result.h"
#include "dlfile/progress.h"
#include "dlfile/stream_writer.h"
#include "project/project.h"

#include <filesystem>

namespace kvr::test {

// A build and the stream it handed over.
struct WholeStream : BuildOutcome {
    Bytes stream;
};

// The stream the design gives, assembled even when named inputs gave nothing (they are in
// skipped), so that what such a design gives can be looked at.
Result<WholeStream> BuildWholeStream(const clsProject& project, const DataFolders& dataFolders);

// MakeDownloadFile, also returning the stream it packed.
Result<Bytes> MakeFileAndStream(const clsProject& project, const DataFolders& dataFolders,
                                const std::filesystem::path& target,
                                const ProgressFn& progress = {});

} // namespace kvr::test
