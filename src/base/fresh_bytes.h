#pragma once
// Large buffers that cost only the pages they really use.

#include "base/bytes.h"

#include <cstddef>

namespace kvr {

// A zero-filled buffer of size bytes. Large ones ask the system for huge pages: on
// many machines a fresh page costs more than filling it.
Bytes FreshBytes(std::size_t size);
// Asks for huge pages for the whole 2 MiB pages inside [data, data + size).
void AdviseHugePages(const void* data, std::size_t size);

} // namespace kvr
