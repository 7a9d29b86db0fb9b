#include "support/whole_stream.h"

#include "dlfile/file_reader.h"
#include "dlfile/stream_sections.h"

namespace kvr::test {

Result<Bytes> ReadWholeStream(const std::filesystem::path& path) {
    KeepEverySection sink;
    auto reading = ReadDownloadFile(path, sink);
    if (!reading)
        return reading.error();
    Bytes stream = std::move(reading->parts.prefix);
    for (const Bytes& section : reading->parts.sections)
        stream.insert(stream.end(), section.begin(), section.end());
    return stream;
}

Result<StreamParts> CutIntoParts(ByteView stream) {
    auto layout = ReadStreamLayout(stream, stream.size(), ChecksumRule::Require);
    if (!layout)
        return layout.error();
    StreamParts parts;
    parts.layout = *layout;
    parts.head.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                           stream.size(), std::size_t{1900})));
    parts.prefix.assign(stream.begin(),
                        stream.begin() + static_cast<std::ptrdiff_t>(layout->sections[0].start));
    for (std::size_t i = 0; i < kStreamSectionCount; ++i) {
        const StreamSection& s = layout->sections[i];
        parts.sections[i].assign(stream.begin() + static_cast<std::ptrdiff_t>(s.start),
                                 stream.begin() + static_cast<std::ptrdiff_t>(s.end));
    }
    return parts;
}

Result<void> DecodeWholeStream(clsProject& project, ByteView stream, DecodeScope scope) {
    auto parts = CutIntoParts(stream);
    if (!parts)
        return parts.error();
    return DecodeStream(project, *parts, scope);
}

} // namespace kvr::test
