// The container without a password: header checks, the declared size and the frame.
#include "packing/unpacker.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto unpacked = kvr::Unpack(kvr::ByteView(data, size), std::string());
    // What comes out is exactly what the header declares.
    if (unpacked && size >= 16 && unpacked->size() != kvr::ReadU64(data + 8))
        std::abort();
    return 0;
}
