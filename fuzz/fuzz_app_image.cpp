// Application images: the cuts of enhanced images for each choice of options, the record
// walks of classic images, and the K40/Lark text application.
#include "dlfile/app_image.h"
#include "dlfile/stream_reader.h"
#include "fuzz_support.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool withUpload = (data[0] & 1) != 0;
    const bool withDataTables = (data[0] & 2) != 0;
    const kvr::ByteView image(data + 1, size - 1);

    auto cut = kvr::CutApplication(image, withUpload, withDataTables, "fuzz.QDF");
    if (cut && cut->size() > image.size())
        std::abort();

    kvr::Bytes scrambled(image.begin(), image.end());
    kvr::DecodeFile(scrambled);
    const std::size_t at = kvr::FindDataTablesRecord(scrambled);
    const kvr::Bytes stripped = kvr::StripDataTables(scrambled);
    if (at != std::string_view::npos ? stripped.size() != at : stripped != scrambled)
        std::abort();
    (void)kvr::HasDataTables(scrambled);

    const auto path = kvr::fuzz::ScratchFile("app.D40", image.data(), image.size());
    // Refused or read, either is right for hostile bytes; neither may crash.
    (void)kvr::ReadK40Application(path);
    return 0;
}
