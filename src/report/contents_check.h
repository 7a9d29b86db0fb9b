#pragma once
// Whether a file is a usable download file: it unpacks, its header checksum holds, it
// decodes and names a known family. verify answers with it, and sign signs nothing else.

#include <cstddef>
#include <filesystem>
#include <string>

namespace kvr {

struct ContentsCheck {
    bool ok = false;
    char version = 0;
    std::size_t streamLength = 0;
    std::string problem; // when not ok
    std::string note;    // why zdc make would refuse the design extract writes; empty: it would not
};

// withNote: also find out whether the design extract writes would make again (a build).
ContentsCheck CheckContents(const std::filesystem::path& file, bool withNote = true);

} // namespace kvr
