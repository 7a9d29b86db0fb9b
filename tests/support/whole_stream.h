#pragma once
// The inner stream held whole, for tests that look at its bytes: collected from the one
// build, which never holds it whole itself; read through the one reader with every section
// kept and put together again; or cut into the parts the decoder takes.

#include "base/bytes.h"
#include "base/data_folder.h"
#include "base/result.h"
#include "dlfile/progress.h"
#include "dlfile/stream_reader.h"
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

// The inner stream of a .ZDC file, whole; errors as ReadDownloadFile's.
Result<Bytes> ReadWholeStream(const std::filesystem::path& path);

// A whole stream cut as the reader hands it over: every section kept. Errors as the layout's
// (the checksum required).
Result<StreamParts> CutIntoParts(ByteView stream);

// CutIntoParts, then DecodeStream into project.
Result<void> DecodeWholeStream(clsProject& project, ByteView stream,
                               DecodeScope scope = DecodeScope::Everything);

} // namespace kvr::test
