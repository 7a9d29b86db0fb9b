/*
 * Allocates zero-filled buffers and asks the kernel for huge pages over their whole 2 MiB-aligned
 * spans before the memory is first touched.
 */
#include "base/fresh_bytes.h"

#include <cstdint>
#include <sys/mman.h>

namespace kvr {

void AdviseHugePages(const void* data, std::size_t size) {
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down to 2 MiB, so a range smaller than one huge page advises
    // nothing.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

Bytes FreshBytes(std::size_t size) {
    Bytes bytes;
    bytes.reserve(size); // not touched yet: the advice still applies to every page
    AdviseHugePages(bytes.data(), size);
    bytes.resize(size);
    return bytes;
}

} // namespace kvr
