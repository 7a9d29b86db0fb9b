#pragma once
// Whether a file is a usable download file: it unpacks, its header checksum holds, it
// decodes and names a known family. verify answers with it, and sign signs nothing else.

#include "base/result.h"
#include "dlfile/file_reader.h"
#include "report/file_report.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kvr {

struct ContentsCheck {
    bool ok = false;
    char version = 0;
    std::size_t streamLength = 0;
    std::string problem; // when not ok
    std::string note;    // why zdc make would refuse the design extract writes; empty: it would not
};

// The answer for file from its one reading. withNote: also find out whether the design
// extract writes would make again (a build; the reading must have kept every section).
// opened, when given, receives the decoded file once it is found usable (with withNote,
// without its sections: the build took them).
ContentsCheck CheckContents(const std::filesystem::path& file, Result<FileReading> reading,
                            bool withNote, std::optional<OpenedFile>* opened = nullptr);

} // namespace kvr
