#include "commands.h"

#include "base/data_folder.h"
#include "base/output_target.h"
#include "base/visible_text.h"
#include "design_json.h"
#include "dlfile/design_inputs.h"
#include "dlfile/download_file.h"
#include "password_hints.h"

#include <algorithm>

namespace kvr::cli {

namespace fs = std::filesystem;

int RunMake(const MakeArgs& args, std::ostream& out, std::ostream& err) {
    const fs::path programDir = args.programDir.value_or(ProgramDataFolder());
    std::error_code ec;
    if (!fs::is_directory(programDir, ec))
        return Fail(err, "make",
                    "--program-dir " + QuotedValue(programDir.string()) + ": not a folder");
    std::vector<CommandInput> inputs{{args.design, "the design file"}};
    if (auto checked = CheckOutputFile(args.output, inputs); !checked)
        return Fail(err, "make", checked.error().message);
    std::vector<fs::path> read;
    auto project = LoadDesignFile(args.design, &read);
    if (!project)
        return Fail(err, "make", project.error().message);
    // Every file the design made us read, and every file the make will read.
    for (const fs::path& path : read)
        inputs.push_back({path, "a file the design names"});
    for (CommandInput& input : DesignInputFiles(*project, programDir))
        inputs.push_back(std::move(input));
    if (auto checked = CheckOutputFile(args.output, inputs); !checked)
        return Fail(err, "make", checked.error().message);
    auto made = MakeDownloadFile(*project, programDir, args.output,
                                 StepsOfMake(err, args.verbosity, "make", args.output.string()));
    if (!made)
        return Fail(err, "make", WithInputPasswordHints(made.error().message));
    out << "made " << VisibleText(args.output.string()) << " (" << fs::file_size(args.output, ec)
        << " bytes, inner stream " << made->streamLength << " bytes)\n";
    return kExitOk;
}

} // namespace kvr::cli
