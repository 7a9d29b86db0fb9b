#pragma once
// Reading a .ZDC file: the one way in. The container is read and authenticated whole, the
// inner stream's header is checked from its first bytes, then the stream is unpacked once,
// every section either kept whole for the sink's reader or only hashed on the way.

#include "base/bytes.h"
#include "base/result.h"
#include "dlfile/content_hasher.h"
#include "dlfile/progress.h"
#include "dlfile/stream_reader.h"

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>

namespace kvr {

// What a reading keeps. The stream's first bytes and everything before its first section are
// always kept; a section the sink does not keep is hashed and dropped.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    // Whether the section at index (layout order) is kept.
    virtual bool KeepsSection(std::size_t index) const = 0;
    // Whether the content ID and the section hashes are taken. A reader that shows neither
    // spares the two passes of SHA-256 over the stream, most of an open's time.
    virtual bool WantsDigests() const { return true; }
    // The file's bytes as read, before the container is opened: what a signature covers.
    // An error stops the reading and is returned as it is.
    virtual Result<void> TakeContainer(ByteView packed) {
        static_cast<void>(packed);
        return {};
    }
};

// Every section: extract.
class KeepEverySection : public StreamSink {
public:
    bool KeepsSection(std::size_t) const override { return true; }
};

// Every section, without the digests: the designer's Open and verify, which show neither.
class KeepEverySectionUnhashed : public KeepEverySection {
public:
    bool WantsDigests() const override { return false; }
};

// What the design's fields are decoded from (ReadForFields): info and the reports.
class KeepFieldSections : public StreamSink {
public:
    bool KeepsSection(std::size_t index) const override;
};

// No section: a signature needs only the digests and the file's bytes.
class KeepNoSection : public StreamSink {
public:
    bool KeepsSection(std::size_t) const override { return false; }
};

// A sink that also keeps the file's bytes, for a signature check.
template <class Sink> class WithContainer : public Sink {
public:
    Bytes container;
    Result<void> TakeContainer(ByteView packed) override {
        try {
            container.assign(packed.begin(), packed.end());
        } catch (const std::bad_alloc&) {
            return MakeError(ErrorCode::OutOfMemory, "Not enough memory to read the file.");
        }
        return {};
    }
};

// A sink that also takes the SHA-256 of the file's bytes.
template <class Sink> class WithFileSha256 : public Sink {
public:
    std::string fileSha256;
    Result<void> TakeContainer(ByteView packed) override {
        fileSha256 = Sha256Hex(packed);
        return {};
    }
};

// What every reading gives, whatever the sink kept.
struct FileReading {
    std::uintmax_t fileSize = 0;
    StreamParts parts;     // the layout, the head, the prefix and the sections kept
    StreamDigests digests; // empty when the sink did not want them
};

// Reads path through sink. NotFound / EmptyFile / ReadFailed for a missing, empty or
// unreadable file, BadContainer when it does not unpack, BadStream when the stream's first
// bytes show a header that cannot be right (checked before the rest is unpacked), OutOfMemory
// when the system cannot give what unpacking needs. progress hears of the unpacking; when it
// asks to stop, the reading fails with Cancelled.
Result<FileReading> ReadDownloadFile(const std::filesystem::path& path, StreamSink& sink,
                                     const ProgressFn& progress = {});

} // namespace kvr
