#pragma once
// The files of a batch, written into its hidden folder. A file there needs no atomic
// replacement of its own (the folder appears whole or not at all), so each is written once
// and its SHA-256 taken as it is; they are made durable together before the folder is
// moved into place.

#include "base/bytes.h"
#include "base/result.h"

#include <filesystem>
#include <string>

namespace kvr::cli {

// Writes bytes as a new file (refused if path exists) and returns their SHA-256 in hex.
// Bytes that start on a 4096-byte boundary go to the disk directly, where the file system
// allows it, else through the page cache with write-back started at once. SyncUnitFile
// makes the file durable.
Result<std::string> WriteUnitFile(const std::filesystem::path& path, ByteView bytes);

// Waits until the file written by WriteUnitFile is on disk.
Result<void> SyncUnitFile(const std::filesystem::path& path);

} // namespace kvr::cli
