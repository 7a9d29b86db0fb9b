// Packed input files (O/S, boot, QCF): the 12-byte head, then the container, unpacked as
// the writer does (the prefix split off).
#include "dlfile/file_io.h"
#include "fuzz_support.h"
#include "packing/unpacker.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = kvr::fuzz::ScratchFile("input.ZOS", data, size);
    auto container = kvr::ReadFileVariant(path);
    if (!container)
        return 0;
    std::array<std::uint8_t, 4> prefix{};
    // Refusing the bytes is as good an answer as unpacking them; neither may crash.
    (void)kvr::UnpackFile(*container, prefix.data(), true);
    (void)kvr::UnpackPlain(*container);
    return 0;
}
