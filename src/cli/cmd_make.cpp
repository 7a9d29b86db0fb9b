#include "commands.h"

#include "base/data_folder.h"
#include "base/output_target.h"
#include "base/visible_text.h"
#include "design_json/design_json.h"
#include "dlfile/content_hasher.h"
#include "dlfile/design_inputs.h"
#include "dlfile/file_io.h"
#include "dlfile/file_maker.h"
#include "dlfile/file_reader.h"
#include "password_hints.h"
#include "report/file_report.h"

#include <algorithm>

namespace kvr::cli {

namespace fs = std::filesystem;

namespace {

// The made file: its path, size, SHA-256 and content ID, read back as zdc info reads it.
Result<nlohmann::ordered_json> MadeFileJson(const fs::path& file) {
    WithFileSha256<KeepNoSection> sink;
    auto reading = ReadDownloadFile(file, sink);
    if (!reading)
        return reading.error();
    nlohmann::ordered_json j;
    j["file"] = JsonSafeText(file.string());
    j["fileSize"] = reading->fileSize;
    j["sha256"] = sink.fileSha256;
    j["contentId"] = reading->digests.contentId;
    return j;
}

} // namespace

int RunMake(const MakeArgs& args, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (args.programDir && !fs::is_directory(*args.programDir, ec))
        return Fail(err, "make",
                    "--program-dir " + QuotedValue(args.programDir->string()) + ": not a folder");
    // Named: that folder only; else each family's MISC_* folder from the data folders.
    const DataFolders dataFolders =
        args.programDir ? DataFolders(*args.programDir) : ProgramDataFolders();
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
    for (CommandInput& input : DesignInputFiles(*project, dataFolders))
        inputs.push_back(std::move(input));
    if (auto checked = CheckOutputFile(args.output, inputs); !checked)
        return Fail(err, "make", checked.error().message);
    const std::string missing = MissingMiscNote(FindMiscFilesOfMake(*project, dataFolders));
    auto made = MakeDownloadFile(*project, dataFolders, args.output,
                                 StepsOfMake(err, args.verbosity, "make", args.output.string()));
    if (!made)
        return Fail(err, "make", WithInputPasswordHints(made.error().message));
    if (!missing.empty())
        err << "zdc make: warning: " << VisibleText(args.output.string()) << " was "
            << VisibleText(missing) << "\n";
    if (args.json) {
        // What zdc info would say of the file, so that the two always agree.
        auto report = MadeFileJson(args.output);
        if (!report)
            return Fail(err, "make", report.error().message);
        out << report->dump(2) << '\n';
        return kExitOk;
    }
    out << "made " << VisibleText(args.output.string()) << " (" << fs::file_size(args.output, ec)
        << " bytes, inner stream " << made->streamLength << " bytes)\n";
    return kExitOk;
}

} // namespace kvr::cli
