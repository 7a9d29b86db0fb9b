#pragma once
// Versions read from file names; (-1, -1, -1) when a name carries none.

#include "base/file_version.h"

#include <string_view>

namespace kvr {

// Three-letter code, version digits, then "_" or "." (enhanced OS, boot, FPGA files).
FileVersion VersionFromName(std::string_view fileName);
// K40/Lark OS file names.
FileVersion VersionFromOsgName(std::string_view fileName);
// Classic OS and fonts file names: ten leading characters, then 1+2+2 digits, extension.
FileVersion VersionFromFontsName(std::string_view fileName);

} // namespace kvr
