#pragma once
// The files on the disk a design names, so that nothing written for the design (its
// download file, a saved copy) ever lands on one of them.

#include "base/output_target.h"
#include "project/project.h"

#include <filesystem>
#include <vector>

namespace kvr {

// Every input file the design names (application, O/S, boot, binary library, fonts) and
// the family's fonts, ZPT and ZIL files a make would take from programDir, each with its
// role ("the O/S file"). Names are listed whether or not the design holds their contents
// already: the user named them as their files.
std::vector<CommandInput> DesignInputFiles(const clsProject& project,
                                           const std::filesystem::path& programDir);

} // namespace kvr
