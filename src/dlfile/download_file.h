#pragma once
// Making and opening .ZDC files: the one road the designer and zdc both take. The making
// is in file_maker.h.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/file_maker.h"
#include "dlfile/progress.h"
#include "dlfile/stream_sections.h"
#include "dlfile/stream_writer.h"
#include "packing/unpacker.h"
#include "project/project.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace kvr {

// Reads and unpacks a .ZDC file: the inner stream. NotFound / EmptyFile / ReadFailed for a
// missing, empty or unreadable file, BadContainer when it does not unpack, BadStream when
// its first bytes show a header that cannot be right (checked before the rest is unpacked),
// OutOfMemory when the system cannot give what unpacking needs. onUnpacked hears, in
// the calling thread, the stream unpacked so far as it grows to its whole length.
using UnpackedSoFar = std::function<void(ByteView soFar, std::size_t length)>;
Result<Bytes> ReadDownloadFile(const std::filesystem::path& path,
                               const UnpackedSoFar& onUnpacked = {});

// The first bytes of an inner stream (its header, or all of it when shorter) and what
// they say, seen before the rest is unpacked.
struct StreamHead {
    Bytes bytes;
    StreamLayout layout; // its checksum not yet required
    // Whether the frame vouches for the declared length, so that room for parts of it may
    // be set aside before they are unpacked.
    bool lengthVouched = false;
};
using StreamHeadFn = std::function<Result<void>(StreamHead head)>;

// Reads a .ZDC file without ever holding its inner stream whole: the stream's first bytes
// are checked as ReadDownloadFile checks them and handed to onHead, then the rest passes
// slice by slice to onSlice, each in a buffer that room hands out. Errors as
// ReadDownloadFile's; an error from onHead, room or onSlice stops the reading and is
// returned as it is.
Result<void> ReadDownloadFileInSlices(const std::filesystem::path& path, const StreamHeadFn& onHead,
                                      const SliceRoom& room, const SliceTaker& onSlice);

// The inner stream of a .ZDC file unpacked in parts: each section straight into a buffer
// of its own, so that a design can keep it without a copy.
struct StreamParts {
    Bytes head;   // the first bytes, at least the header
    Bytes prefix; // everything before the first section
    std::array<Bytes, kStreamSectionCount> contents;
    StreamLayout layout; // as the header places the sections, its checksum not yet required
};
// Errors as ReadDownloadFile's; progress hears of the unpacking and can stop it.
Result<StreamParts> ReadDownloadFileParts(const std::filesystem::path& path,
                                          const ProgressFn& progress = {});

// ReadDownloadFileParts, Reset, LoadStreamParts; the file's folder becomes the project's
// NamesFolder. On failure the project may hold partial values.
// progress as for MakeDownloadFile; a stop leaves the project as it was.
Result<void> OpenDownloadFile(const std::filesystem::path& path, clsProject& project,
                              const ProgressFn& progress = {});

} // namespace kvr
