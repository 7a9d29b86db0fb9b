#include "dlfile/design_inputs.h"

#include "dlfile/misc_folder.h"
#include "project/plc_family.h"

namespace kvr {

std::vector<CommandInput> DesignInputFiles(const clsProject& project,
                                           const std::filesystem::path& programDir) {
    std::vector<CommandInput> inputs;
    const auto add = [&](const std::filesystem::path& path, const char* role) {
        if (!path.empty())
            inputs.push_back({path, role});
    };
    add(project.AppFileName, "the application file");
    add(project.OsFileName, "the O/S file");
    add(project.BootFileName, "the BOOT file");
    add(project.FpgaFileName, "the Binary Library file");
    const MiscFileNames misc =
        FindMiscFileNames(project.PlcType(), programDir, project.FontsFileName);
    const std::filesystem::path folder = programDir / MiscFolderOf(project.PlcType()).folder;
    if (IsEnhancedFamily(project.PlcType()) && !misc.fonts.empty())
        add(folder / misc.fonts, "the fonts file");
    else
        add(misc.fonts, "the fonts file");
    if (!misc.zpt.empty())
        add(folder / misc.zpt, "the ZPT file");
    if (!misc.zil.empty())
        add(folder / misc.zil, "the ZIL file");
    return inputs;
}

} // namespace kvr
