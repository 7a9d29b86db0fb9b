// The inner stream reader: the layout as tools see it and the decoding into a design, with the
// stream read as a file that holds it.
#include "dlfile/file_reader.h"
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"
#include "fuzz_support.h"

#include <cstdlib>

namespace {

// The stream packed without a password, read back through the one reader and decoded.
bool ReadsAndDecodes(kvr::ByteView stream, const char* name) {
    const auto path = kvr::fuzz::PackedScratchFile(name, stream.data(), stream.size());
    kvr::KeepEverySection sink;
    auto reading = kvr::ReadDownloadFile(path, sink);
    if (!reading)
        return false;
    kvr::clsProject project;
    project.Reset();
    return kvr::DecodeStream(project, reading->parts, kvr::DecodeScope::Everything).ok();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kvr::ByteView stream(data, size);
    auto layout = kvr::ReadStreamLayout(stream, kvr::ChecksumRule::Report);
    if (layout) {
        // Every section lies inside the stream, one after the other.
        std::size_t at = layout->commSettingsPos + 16;
        for (const kvr::StreamSection& s : layout->sections) {
            if (s.start != at || s.end < s.start || s.end > size)
                std::abort();
            at = s.end;
        }
        // A layout that reads with the checksum ignored reads with the checksum repaired.
        const kvr::Bytes repaired = kvr::WithHeaderChecksumRepaired(stream, layout->headerLength);
        if (!ReadsAndDecodes(repaired, "repaired.ZDC"))
            std::abort();
    }
    // Loaded or refused, either is right for hostile bytes; neither may crash.
    (void)ReadsAndDecodes(stream, "stream.ZDC");
    return 0;
}
