/*
 * Builds zdc's command line with CLI11: one subcommand per operation, each binding its options
 * into a local argument record, then parses argv and runs the Run* function of the subcommand that
 * was parsed. A mistyped command, a parse error or an exception thrown while running is reported
 * as one line on err, with exit code kExitBad. FinishCommand gives every command in kCommandEnds
 * --quiet, --verbose and its exit codes, all writing into one shared Verbosity record. That record
 * is completed with whether standard error is a terminal before any command runs. A command's
 * status lines pass through status, which discards them under --quiet unless the answer itself was
 * asked for.
 */
#include "zdc_app.h"

#include "base/data_folder.h"
#include "base/visible_text.h"
#include "commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <unistd.h>

namespace kvr::cli {

namespace {

// A message that may quote a whole argument is cut there: still one readable line.
constexpr std::size_t kShownMessageBytes = 1000;

// Shared by the top footer and by the footer of each command whose CommandEnd has password set.
constexpr const char* kPasswordNote =
    "The download password comes from $ZDC_PASSWORD when it is set.";

// What each command says besides its answer, and the exit codes it has.
struct CommandEnd {
    const char* name;
    const char* quiet;        // what --quiet leaves out
    // Null for commands whose only failure code is 2; FinishCommand then leaves exit code 1 out of
    // that command's help.
    const char* no = nullptr; // what exit code 1 means, when the command has it
    // Only keygen and sign set this false, so their help omits kPasswordNote.
    bool password = true;     // it packs or unpacks with the download password
};
// Each name must match a subcommand already added in RunZdc when FinishCommand runs, because
// get_subcommand's result is dereferenced directly.
constexpr CommandEnd kCommandEnds[] = {
    {"make", "No output on success (with --units no progress line either)"},
    {"info", "No output but the report"},
    {"verify", "No output on success but --json; failures still on standard error",
     "the contents do not hold or, with keys, no good signature covers them"},
    {"extract", "No output on success"},
    {"diff", "No output but the differences", "the files differ"},
    {"pack", "No output on success"},
    {"unpack", "No output on success"},
    {"keygen", "No output on success, no notice before the slow key derivation", nullptr, false},
    {"sign", "No output on success, no notice before the slow key derivation", nullptr, false},
};

// --quiet and --verbose on a command, and its exit codes at the end of its help.
void FinishCommand(CLI::App& cmd, const CommandEnd& end, const std::string& topFooter,
                   Verbosity& verbosity) {
    // The two flags exclude each other, so giving both is a CLI11 parse error and never reaches a
    // command.
    cmd.add_flag("--quiet", verbosity.quiet, end.quiet)
        ->excludes(cmd.add_flag("--verbose", verbosity.verbose, "Say each step on standard error"));
    // A footer equal to topFooter is dropped rather than repeated; a command's own footer is kept,
    // and the exit-code line follows on a new line. For verify this gives its outcomes text, then
    // "Exit codes: 0 success, 1 the contents do not hold…, 2 bad usage or bad input." and the
    // password note.
    std::string footer = cmd.get_footer() == topFooter ? "" : cmd.get_footer() + "\n";
    footer += "Exit codes: 0 success, ";
    if (end.no != nullptr)
        footer += std::string("1 ") + end.no + ", ";
    footer += "2 bad usage or bad input.";
    if (end.password)
        footer += std::string("\n") + kPasswordNote;
    cmd.footer(footer);
}

} // namespace

// Every argument record below is a local of this function, and the option callbacks hold
// references to them, so parsing and running must both happen before it returns.
int RunZdc(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"zdc: make, inspect, sign, verify, extract and compare download configuration "
                 "files (.ZDC)",
                 "zdc"};
    app.set_version_flag("--version", std::string("zdc ") + ZDC_VERSION);
    // With no command, parse throws a ParseError that is answered below as one line with exit
    // kExitBad.
    app.require_subcommand(1);
    // Also compared inside FinishCommand to recognise a command footer that only repeats this one.
    const std::string topFooter =
        std::string("Exit codes: 0 success, 1 the answer is no (verify failed or found no good "
                    "signature, files differ), 2 bad usage or bad input.\n") +
        kPasswordNote +
        "\nEvery command takes --quiet and --verbose.\nEvery command, the JSON keys and the "
        "design file are described in /usr/share/doc/korvadovava-rozodaze/ and zdc(1).";
    app.footer(topFooter);

    // Each callback stores its value into source when the option is parsed; source must therefore
    // outlive app.parse.
    const auto addPassphraseOptions = [](CLI::App* cmd, PassphraseSource& source) {
        cmd->add_option_function<std::string>(
            "--passphrase-file", [&source](const std::string& v) { source.file = v; },
            "Read the secret key's passphrase from the first line of this file");
        cmd->add_option_function<std::string>(
            "--passphrase-env", [&source](const std::string& v) { source.envVar = v; },
            "Read the secret key's passphrase from this environment variable");
    };
    // A key on a token: where its module is and where its PIN comes from.
    const auto addTokenOptions = [](CLI::App* cmd, PassphraseSource& pin,
                                    std::optional<std::filesystem::path>& module) {
        cmd->add_option_function<std::string>(
            "--pin-file", [&pin](const std::string& v) { pin.file = v; },
            "Read the token's PIN from the first line of this file");
        cmd->add_option_function<std::string>(
            "--pin-env", [&pin](const std::string& v) { pin.envVar = v; },
            "Read the token's PIN from this environment variable");
        cmd->add_option_function<std::string>(
            "--pkcs11-module", [&module](const std::string& v) { module = v; },
            "The token's PKCS#11 module (default: the URI's module-path, else the system's "
            "p11-kit modules)");
    };
    // Starts with a space because it is appended directly after the last sentence of the make,
    // keygen and sign footers.
    const std::string tokenFooter =
        " A key on a token is a PKCS#11 URI such as pkcs11:token=plant;object=release; its "
        "PIN is asked on the terminal unless --pin-file, --pin-env or the URI's pin-source or "
        "pin-value gives it, and the token is logged in once.";

    // make and units are filled side by side; with --units, runCommand copies the design, output
    // and program folder from make into units.
    MakeArgs make;
    std::string programDir;
    UnitsArgs units;
    auto* makeCmd = app.add_subcommand(
        "make", "Make a .ZDC file from a design file (JSON); with --units one file per unit");
    makeCmd->add_option("design", make.design, "Design file (JSON)")->required();
    makeCmd
        ->add_option("-o,--output", make.output,
                     "The .ZDC file to write; with --units a new or empty folder")
        ->required();
    // A string rather than a path so that empty means not given; runCommand sets make.programDir
    // only when it is non-empty.
    makeCmd->add_option("--program-dir", programDir,
                        "The only folder to look in for the families' MISC_* folders "
                        "(default: each family's from the first data folder that holds it)");
    // --jobs, --sign and --rows need this option and --json excludes it, so a one-file-per-unit
    // make never prints the single-file JSON.
    auto* unitsOpt = makeCmd->add_option(
        "--units", units.units,
        "CSV of units: a header line, then per row a unit name and one or more PLC unique "
        "IDs; makes OUTDIR/<name>.ZDC per row and OUTDIR/manifest.json");
    makeCmd->add_option("--jobs", units.jobs, "Units made at once (default: one per core)")
        ->check(CLI::Range(1u, 1024u))
        ->needs(unitsOpt);
    makeCmd
        ->add_option_function<std::string>(
            "--sign", [&units](const std::string& v) { units.signKey.key = v; },
            "Sign every file with this minisign secret key file or key on a token "
            "(pkcs11:...) (FILE.ZDC.minisig)")
        ->needs(unitsOpt);
    makeCmd
        ->add_option("--rows", units.rows,
                     "Make only rows A-B (or row A) of the table; 1 is the first row after "
                     "the header")
        ->needs(unitsOpt);
    makeCmd
        ->add_flag("--json", make.json,
                   "Print the made file's path, size, SHA-256 and content ID as JSON")
        ->excludes(unitsOpt);
    // Passphrase and token options are accepted with or without --units here; runCommand refuses
    // them when --units is missing.
    addPassphraseOptions(makeCmd, units.signKey.passphrase);
    addTokenOptions(makeCmd, units.signKey.pin, units.signKey.pkcs11Module);
    makeCmd->footer(
        "With --units: UNITS.csv has a header line, then rows such as \"Press-01,305419896\" "
        "(a unit name of letters, digits, '.', '_', '-', then one or more PLC unique IDs "
        "0 to 4294967295). The header line is required: a first line that reads like a unit "
        "row (a name, then IDs) is refused, not skipped. "
        "Each row gives OUTDIR/<name>.ZDC, equal to a single make of the "
        "design with the row's IDs, and OUTDIR/manifest.json lists file, unit, IDs, content "
        "ID and SHA-256 of each. The table is checked whole before anything is made; OUTDIR "
        "(new or empty) appears complete or not at all. Slices made with --rows merge by "
        "concatenating their manifests' \"files\" entries." +
        tokenFooter);

    std::vector<std::filesystem::path> infoFiles;
    bool infoJson = false;
    auto* infoCmd = app.add_subcommand("info", "Show everything each .ZDC file holds");
    infoCmd->add_option("file", infoFiles, ".ZDC files")->required();
    infoCmd->add_flag("--json", infoJson,
                      "Print JSON: one object, or an array for several files (docs/json.md)");

    VerifyArgs verify;
    auto* verifyCmd = app.add_subcommand(
        "verify", "Exit 0 when the file unpacks, its header checksum holds and it decodes; "
                  "with --pubkey also when a good signature by one of the keys covers it");
    verifyCmd->add_option("file", verify.files, ".ZDC files, each answered")->required();
    verifyCmd->add_option("-p,--pubkey", verify.publicKeys,
                          "minisign public key; give it again for each key that may have "
                          "signed (key rotation)");
    verifyCmd->add_option_function<std::string>(
        "-x,--sig", [&verify](const std::string& v) { verify.signature = v; },
        "Signature file (default: FILE.ZDC.minisig)");
    // The unit ID is kept as text here; turning it into a number is left to RunVerify.
    verifyCmd->add_option_function<std::string>(
        "--unit-id", [&verify](const std::string& v) { verify.unitId = v; },
        "Also exit 0 only when the unit with this PLC unique ID may take the file (its "
        "allowed-ID list is empty or holds the ID)");
    verifyCmd->add_flag("--json", verify.json,
                        "Print JSON: one object, or an array for several files (docs/json.md)");
    verifyCmd->footer("Signature outcomes: good signature (by which key, with the trusted "
                      "comment), no signature, signature by an unknown key, bad signature. "
                      "With several files the worst answer decides: 2 when any file is "
                      "unusable, else 1 when any says no.");

    std::string extractFile, extractDir;
    bool extractJson = false;
    auto* extractCmd = app.add_subcommand(
        "extract", "Write each section and a design.json that makes the same inner stream");
    extractCmd->add_option("file", extractFile, ".ZDC file")->required();
    extractCmd->add_option("-d,--dir", extractDir, "Folder to write into")->required();
    extractCmd->add_flag("--json", extractJson, "Print the folder and the files written as JSON");

    std::string diffA, diffB;
    bool diffJson = false;
    auto* diffCmd = app.add_subcommand("diff", "Show what differs between two .ZDC files; "
                                               "exit 1 when they differ");
    diffCmd->add_option("a", diffA, "First .ZDC file")->required();
    diffCmd->add_option("b", diffB, "Second .ZDC file")->required();
    diffCmd->add_flag("--json", diffJson, "Print the differing fields as JSON");

    PackArgs pack, unpack;
    // pack and unpack get identical options, each into its own PackArgs.
    auto addPackOptions = [](CLI::App* cmd, PackArgs& args) {
        cmd->add_option("input", args.input, "File to read")->required();
        cmd->add_option("-o,--output", args.output, "File to write")->required();
        cmd->add_flag("--no-password", args.noPassword, "Without the download password");
        cmd->add_flag("--input-file", args.inputFile,
                      "The serialised form of packed O/S, boot and QCF files");
    };
    addPackOptions(app.add_subcommand("pack", "Pack raw bytes into the container"), pack);
    addPackOptions(app.add_subcommand("unpack", "Unpack the container into raw bytes"), unpack);

    KeygenArgs keygen;
    auto* keygenCmd = app.add_subcommand(
        "keygen", "Make an Ed25519 key pair in minisign's format for signing .ZDC files");
    keygenCmd->add_option("-p,--pubkey", keygen.publicKey, "Public key file to write")->required();
    keygenCmd->add_option("-s,--seckey", keygen.secretKey, "Secret key file to write");
    keygenCmd->add_option_function<std::string>(
        "--export-public", [&keygen](const std::string& v) { keygen.exportPublic = v; },
        "Write only the public key (-p) of this key on a token (pkcs11:...)");
    keygenCmd->add_flag("-f,--force", keygen.force, "Replace existing key files");
    keygenCmd->add_flag("--no-passphrase", keygen.noPassphrase,
                        "Leave the secret key unprotected (no passphrase)");
    addPassphraseOptions(keygenCmd, keygen.passphrase);
    addTokenOptions(keygenCmd, keygen.pin, keygen.pkcs11Module);
    keygenCmd->footer("Without --no-passphrase the secret key is protected by a passphrase, "
                      "asked twice on the terminal unless --passphrase-file or "
                      "--passphrase-env gives it. Existing files are kept unless --force. "
                      "--export-public URI -p KEY.pub writes the minisign public key of a "
                      "token's Ed25519 key; its key id is the first 8 bytes of the BLAKE2b-512 "
                      "hash of the 32-byte public key, so every machine writes the same file." +
                      tokenFooter);

    SignArgs sign;
    auto* signCmd = app.add_subcommand(
        "sign", "Sign a .ZDC file: FILE.ZDC.minisig, which minisign -V also checks");
    signCmd->add_option("file", sign.file, ".ZDC file")->required();
    signCmd
        ->add_option("-s,--seckey,--key", sign.key.key,
                     "minisign secret key file, or a key on a token (pkcs11:...)")
        ->required();
    signCmd->add_option("-c,--comment", sign.comment,
                        "Untrusted comment (first line of the signature file)");
    signCmd->add_option_function<std::string>(
        "-x,--sig", [&sign](const std::string& v) { sign.signature = v; },
        "Signature file to write (default: FILE.ZDC.minisig)");
    signCmd->add_flag("--timestamp", sign.timestamp,
                      "Put the time into the trusted comment (the signature is then no longer "
                      "the same on every run)");
    addPassphraseOptions(signCmd, sign.key.passphrase);
    addTokenOptions(signCmd, sign.key.pin, sign.key.pkcs11Module);
    signCmd->footer("The trusted comment is file:<name>, a tab and contentId:<SHA-256 of the "
                    "inner stream>. The same file and key always give the same signature, "
                    "from a key file or a token holding the same key." +
                    tokenFooter);

    // Bound by reference into every command's --quiet and --verbose flags, so whichever command is
    // parsed fills this one record.
    Verbosity verbosity;
    for (const CommandEnd& end : kCommandEnds)
        FinishCommand(*app.get_subcommand(end.name), end, topFooter, verbosity);

    // A mistyped command would otherwise be reported as a missing one.
    if (argc > 1 && argv[1][0] != '-') {
        std::string commands;
        bool known = false;
        for (const CLI::App* cmd : app.get_subcommands({})) {
            commands += (commands.empty() ? "" : ", ") + cmd->get_name();
            known = known || cmd->check_name(argv[1]);
        }
        if (!known) {
            err << "zdc: " << QuotedValue(argv[1]) << " is not a command (commands: " << commands
                << "). Run 'zdc --help' for usage.\n";
            return kExitBad;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help to out and returns CLI11's exit code for a help request.
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion&) {
        // The version line is written here, to out, instead of going through app.exit.
        out << "zdc " << ZDC_VERSION << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // The parser quotes the arguments it refuses, and they may be anything.
        std::string text = e.what();
        // Newlines become spaces, and trailing dots and spaces are trimmed, so the line ends with
        // exactly one ". " before the hint: "…not expected: x.\n" becomes "…not expected: x".
        std::replace(text.begin(), text.end(), '\n', ' ');
        while (!text.empty() && (text.back() == '.' || text.back() == ' '))
            text.pop_back();
        std::string command;
        // The last parsed subcommand names the command in the message and chooses its UsageHint;
        // when the failure comes before any command was recognised, the message names just zdc.
        for (const CLI::App* cmd : app.get_subcommands({}))
            if (cmd->parsed())
                command = cmd->get_name();
        err << (command.empty() ? "zdc" : "zdc " + command) << ": "
            << ShortVisibleText(text, kShownMessageBytes) << ". "
            << (command.empty() ? "Run 'zdc --help' for usage." : UsageHint(command)) << '\n';
        return kExitBad;
    }
    // Set only after parsing because it comes from the process's standard error, not from an
    // argument; LongStepNotices and the --units progress line depend on it.
    verbosity.terminal = ::isatty(STDERR_FILENO) == 1;
    // Under --quiet a command's own lines on success are left out; the answer it is asked
    // for (a report, JSON, the differences) is not.
    std::ostream nowhere(nullptr);
    const auto status = [&](bool answerAsked) -> std::ostream& {
        return verbosity.quiet && !answerAsked ? nowhere : out;
    };
    const auto step = [&](const char* command, const std::string& text) {
        SayStep(err, verbosity, command, text);
    };

    // Each branch copies verbosity into its command's arguments, because the flags were parsed
    // into the shared record and not into those arguments.
    auto runCommand = [&]() -> int {
        if (makeCmd->parsed()) {
            if (!programDir.empty())
                make.programDir = programDir;
            make.verbosity = verbosity;
            step("make", "design file " + make.design.string() + ", program folder " +
                             (make.programDir ? make.programDir->string()
                                              : std::string("the data folders")));
            // A non-zero count means --units was given; that alone switches make to one file per
            // row, with its status lines always subject to --quiet.
            if (unitsOpt->count() > 0) {
                units.design = make.design;
                units.outputDir = make.output;
                units.programDir = make.programDir;
                // The progress line needs a terminal and no --quiet; --verbose alone does not turn
                // it on.
                units.progress = !verbosity.quiet && verbosity.terminal;
                units.verbosity = verbosity;
                step("make", "one file per row of " + units.units.string() + " into " +
                                 units.outputDir.string() + ", packed with " +
                                 DownloadPasswordSource());
                // A usage problem with the signing key is reported through FailUsage before
                // anything is made.
                if (auto problem = SigningKeyUsageProblem(units.signKey))
                    return FailUsage(err, "make", *problem);
                return RunMakeUnits(units, status(false), err);
            }
            // Reached only without --units, where --sign cannot be given, so any passphrase, PIN
            // or module option here has nothing to apply to.
            if (units.signKey.passphrase.Given() || units.signKey.pin.Given() ||
                units.signKey.pkcs11Module)
                return FailUsage(err, "make",
                                 "a passphrase, PIN or module option needs --units and --sign");
            return RunMake(make, status(make.json), err);
        }
        if (keygenCmd->parsed()) {
            keygen.verbosity = verbosity;
            return RunKeygen(keygen, status(false), err);
        }
        if (signCmd->parsed()) {
            sign.verbosity = verbosity;
            if (auto problem = SigningKeyUsageProblem(sign.key))
                return FailUsage(err, "sign", *problem);
            return RunSign(sign, status(false), err);
        }
        if (infoCmd->parsed()) {
            for (const auto& file : infoFiles)
                step("info", "reading " + file.string() + " with " + DownloadPasswordSource());
            // info and diff write to out directly rather than through status, because their whole
            // output is the answer and stays under --quiet.
            return RunInfo(infoFiles, infoJson, out, err);
        }
        if (verifyCmd->parsed()) {
            for (const auto& file : verify.files)
                step("verify", "checking " + file.string() + " with " + DownloadPasswordSource());
            return RunVerify(verify, status(verify.json), err);
        }
        if (extractCmd->parsed()) {
            step("extract", "reading " + extractFile + " with " + DownloadPasswordSource() +
                                ", writing into " + extractDir);
            return RunExtract(extractFile, extractDir, extractJson, status(extractJson), err);
        }
        if (diffCmd->parsed()) {
            step("diff",
                 "reading " + diffA + " and " + diffB + " with " + DownloadPasswordSource());
            return RunDiff(diffA, diffB, diffJson, out, err);
        }
        // Only pack and unpack remain, since exactly one subcommand was parsed and every other
        // command returned above.
        pack.verbosity = unpack.verbosity = verbosity;
        if (app.get_subcommand("pack")->parsed())
            return RunPack(pack, status(false), err);
        return RunUnpack(unpack, status(false), err);
    };
    // Any std::exception from a command becomes one shortened line and exit kExitBad, not an
    // escaped exception.
    try {
        return runCommand();
    } catch (const std::exception& e) {
        // Out of memory or a file system fault: still one line and no half-written file.
        err << "zdc: " << ShortVisibleText(e.what(), kShownMessageBytes) << '\n';
        return kExitBad;
    }
}

} // namespace kvr::cli
