#include "commands.h"

#include "base/data_folder.h"
#include "design_json.h"
#include "dlfile/download_file.h"

#include <algorithm>

namespace kvr::cli {

namespace fs = std::filesystem;

int RunMake(const MakeArgs& args, std::ostream& out, std::ostream& err) {
    const fs::path programDir = args.programDir.value_or(ProgramDataFolder());
    std::error_code ec;
    if (!fs::is_directory(programDir, ec))
        return Fail(err, "make", "--program-dir " + programDir.string() + ": not a folder");
    auto project = LoadDesignFile(args.design);
    if (!project)
        return Fail(err, "make", project.error().message);
    auto made = MakeDownloadFile(*project, programDir, args.output);
    if (!made)
        return Fail(err, "make", made.error().message);
    out << "made " << args.output.string() << " (" << fs::file_size(args.output, ec)
        << " bytes, inner stream " << made->streamLength << " bytes)\n";
    return kExitOk;
}

} // namespace kvr::cli
