#pragma once
// The design file that makes a download file's inner stream again: the settings and names
// the file holds, and its sections embedded from the files that extract writes beside it.

#include "dlfile/stream_sections.h"
#include "file_report.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace kvr::cli {

// sectionFiles: the file name written for each non-empty section, relative to the folder
// of the design file.
nlohmann::ordered_json ExportDesign(const OpenedFile& file,
                                    const std::map<StreamSectionId, std::string>& sectionFiles);

} // namespace kvr::cli
