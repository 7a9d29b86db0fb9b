#include "zdc_app.h"

#include "commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>

namespace kvr::cli {

int RunZdc(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"zdc: make, inspect, verify, extract and compare download configuration "
                 "files (.ZDC)",
                 "zdc"};
    app.set_version_flag("--version", std::string("zdc ") + ZDC_VERSION);
    app.require_subcommand(1);
    app.footer("Exit codes: 0 success, 1 the answer is no (verify failed, files differ), "
               "2 bad usage or bad input.\nThe download password comes from $ZDC_PASSWORD "
               "when it is set.");

    MakeArgs make;
    std::string programDir;
    auto* makeCmd = app.add_subcommand("make", "Make a .ZDC file from a design file (JSON)");
    makeCmd->add_option("design", make.design, "Design file (JSON)")->required();
    makeCmd->add_option("-o,--output", make.output, "The .ZDC file to write")->required();
    makeCmd->add_option("--program-dir", programDir,
                        "Folder holding the families' MISC_* folders (default: beside zdc in a "
                        "build tree, else korvadovava-rozodaze in the XDG data folders)");

    std::string infoFile;
    bool infoJson = false;
    auto* infoCmd = app.add_subcommand("info", "Show everything a .ZDC file holds");
    infoCmd->add_option("file", infoFile, ".ZDC file")->required();
    infoCmd->add_flag("--json", infoJson, "Print JSON (keys documented in the README)");

    std::string verifyFile;
    auto* verifyCmd = app.add_subcommand(
        "verify", "Exit 0 when the file unpacks, its header checksum holds and it decodes");
    verifyCmd->add_option("file", verifyFile, ".ZDC file")->required();

    std::string extractFile, extractDir;
    auto* extractCmd = app.add_subcommand(
        "extract", "Write each section and a design.json that makes the same inner stream");
    extractCmd->add_option("file", extractFile, ".ZDC file")->required();
    extractCmd->add_option("-d,--dir", extractDir, "Folder to write into")->required();

    std::string diffA, diffB;
    auto* diffCmd = app.add_subcommand("diff", "Show what differs between two .ZDC files; "
                                               "exit 1 when they differ");
    diffCmd->add_option("a", diffA, "First .ZDC file")->required();
    diffCmd->add_option("b", diffB, "Second .ZDC file")->required();

    PackArgs pack, unpack;
    auto addPackOptions = [](CLI::App* cmd, PackArgs& args) {
        cmd->add_option("input", args.input, "File to read")->required();
        cmd->add_option("-o,--output", args.output, "File to write")->required();
        cmd->add_flag("--no-password", args.noPassword, "Without the download password");
        cmd->add_flag("--input-file", args.inputFile,
                      "The serialised form of packed O/S, boot and QCF files");
    };
    addPackOptions(app.add_subcommand("pack", "Pack raw bytes into the container"), pack);
    addPackOptions(app.add_subcommand("unpack", "Unpack the container into raw bytes"), unpack);

    // A mistyped command would otherwise be reported as a missing one.
    if (argc > 1 && argv[1][0] != '-') {
        std::string commands;
        bool known = false;
        for (const CLI::App* cmd : app.get_subcommands({})) {
            commands += (commands.empty() ? "" : ", ") + cmd->get_name();
            known = known || cmd->check_name(argv[1]);
        }
        if (!known) {
            err << "zdc: \"" << argv[1] << "\" is not a command (commands: " << commands
                << "; see zdc --help)\n";
            return kExitBad;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion&) {
        out << "zdc " << ZDC_VERSION << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        std::string text = e.what();
        std::replace(text.begin(), text.end(), '\n', ' ');
        err << "zdc: " << text << " (see zdc --help)\n";
        return kExitBad;
    }

    auto runCommand = [&]() -> int {
        if (makeCmd->parsed()) {
            if (!programDir.empty())
                make.programDir = programDir;
            return RunMake(make, out, err);
        }
        if (infoCmd->parsed())
            return RunInfo(infoFile, infoJson, out, err);
        if (verifyCmd->parsed())
            return RunVerify(verifyFile, out, err);
        if (extractCmd->parsed())
            return RunExtract(extractFile, extractDir, out, err);
        if (diffCmd->parsed())
            return RunDiff(diffA, diffB, out, err);
        if (app.get_subcommand("pack")->parsed())
            return RunPack(pack, out, err);
        return RunUnpack(unpack, out, err);
    };
    try {
        return runCommand();
    } catch (const std::exception& e) {
        // Out of memory or a file system fault: still one line and no half-written file.
        err << "zdc: " << e.what() << '\n';
        return kExitBad;
    }
}

} // namespace kvr::cli
