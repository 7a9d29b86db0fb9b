#include "design_rules.h"

namespace kvr {

bool CheckResetRequirement(const clsProject& project) {
    const std::int32_t command = project.UserPrompt ? project.AfterDownloadPlcOp : 0;
    if (command == 2 || command == 3)
        return true;
    const std::string_view editor = EditorNameOf(project.PlcType());
    bool loadsSystemFiles = !project.OsFileName.empty();
    if (editor == "frmDluBW" || editor == "frmDluClr")
        loadsSystemFiles = loadsSystemFiles || !project.BootFileName.empty();
    if (editor == "frmDluClr")
        loadsSystemFiles = loadsSystemFiles || !project.FpgaFileName.empty();
    return !loadsSystemFiles;
}

} // namespace kvr
