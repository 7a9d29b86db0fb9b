#include "dlfile/design_inputs.h"

#include "dlfile/misc_folder.h"
#include "project/plc_family.h"

namespace kvr {

std::vector<CommandInput> DesignInputFiles(const clsProject& project,
                                           const std::filesystem::path& programDir) {
    std::vector<CommandInput> inputs;
    const auto add = [&](const std::filesystem::path& path, const char* role,
                         bool nameOnly = false) {
        // A name stored without its file names nothing on this disk.
        if (!path.empty() && !nameOnly)
            inputs.push_back({path, role});
    };
    // A relative name is the file of that name in the design's folder.
    const auto named = [&](const std::string& name, const char* role, bool nameOnly) {
        if (!name.empty())
            add(project.InputPath(name), role, nameOnly);
    };
    const clsProject::NamesOnly& stored = project.NameOnly;
    named(project.AppFileName, "the application file", stored.app);
    named(project.OsFileName, "the O/S file", stored.os);
    named(project.BootFileName, "the BOOT file", stored.boot);
    named(project.FpgaFileName, "the Binary Library file", stored.fpga);
    const MiscFileNames misc =
        FindMiscFileNames(project.PlcType(), programDir, project.FontsFileName);
    const std::filesystem::path folder = programDir / MiscFolderOf(project.PlcType()).folder;
    // A stored fonts name: neither it nor the folder's fonts file is read.
    if (IsEnhancedFamily(project.PlcType()) && !misc.fonts.empty())
        add(folder / misc.fonts, "the fonts file", stored.fonts);
    else
        named(misc.fonts, "the fonts file", stored.fonts);
    if (!misc.zpt.empty())
        add(folder / misc.zpt, "the ZPT file");
    if (!misc.zil.empty())
        add(folder / misc.zil, "the ZIL file");
    return inputs;
}

} // namespace kvr
