// The inner stream reader: the layout as tools see it and the decoding into a design.
#include "dlfile/stream_reader.h"
#include "dlfile/stream_sections.h"

#include <cstdlib>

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
        kvr::clsProject p;
        p.Reset();
        if (!kvr::LoadStream(p, repaired))
            std::abort();
    }
    kvr::clsProject project;
    project.Reset();
    // Loaded or refused, either is right for hostile bytes; neither may crash.
    (void)kvr::LoadStream(project, stream);
    return 0;
}
