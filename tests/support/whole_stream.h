#pragma once
// The whole inner stream, for tests that compare or build streams byte for byte: read through
// the one reader with every section kept and put together again, or cut into the parts the
// decoder takes.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/stream_reader.h"
#include "project/project.h"

#include <filesystem>

namespace kvr::test {

// The inner stream of a .ZDC file, whole; errors as ReadDownloadFile's.
Result<Bytes> ReadWholeStream(const std::filesystem::path& path);

// A whole stream cut as the reader hands it over: every section kept. Errors as the layout's
// (the checksum required).
Result<StreamParts> CutIntoParts(ByteView stream);

// CutIntoParts, then DecodeStream into project.
Result<void> DecodeWholeStream(clsProject& project, ByteView stream,
                               DecodeScope scope = DecodeScope::Everything);

} // namespace kvr::test
