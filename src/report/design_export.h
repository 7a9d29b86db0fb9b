#pragma once
// The design file that makes a download file's inner stream again: the settings and names
// the file holds, and its sections embedded from the files that extract writes beside it.

#include "dlfile/stream_sections.h"
#include "report/file_report.h"

#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kvr {

// sectionFiles: the file name written for each non-empty section, relative to the folder
// of the design file.
nlohmann::ordered_json ExportDesign(const OpenedFile& file,
                                    const std::map<StreamSectionId, std::string>& sectionFiles);

// The file name extract writes for each non-empty section: "<section>.bin".
std::map<StreamSectionId, std::string> ExtractedSectionFiles(const StreamLayout& layout);

// Why zdc make would refuse the design extract writes for this file (its message, shown
// visibly), or nothing when it would make it. The design is read as make reads it, its
// sections from the file itself, and built as make builds it, with a program folder that
// holds no MISC files; nothing is read from the disk. A section held apart already (copies,
// where its length matches) is taken instead of being copied out of the stream.
std::optional<std::string>
WhyNotMadeAgain(const OpenedFile& file, std::array<Bytes, kStreamSectionCount>* copies = nullptr);

} // namespace kvr
