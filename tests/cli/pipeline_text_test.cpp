// What zdc says for pipelines: --quiet and --verbose on every command, usage errors that
// point to the command's help, each command's exit codes, and faults a line each.

#include "cli/password_hints.h"
#include "cli_fixtures.h"
#include "zdc_process.h"

#include <gtest/gtest.h>
#include <memory>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;

// rfind starting at position 0 can only match at the start, so this is a prefix test that never
// searches the rest of the text.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// The size check must come first: with a longer end, text.size() - end.size() would wrap around as
// an unsigned value.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Made once: a file, the table of units, raw and packed bytes and an unprotected key pair.
struct Workspace {
    TempDir root;
    // Members are initialised in declaration order, so root already exists when the design is
    // built inside it.
    CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    fs::path made = root / "made.ZDC";
    fs::path other = root / "other.ZDC"; // the same design with other allowed IDs
    fs::path units = root / "units.csv";
    fs::path raw = root / "raw.bin";
    fs::path packed = root / "packed.bin";
    fs::path pub = root / "k.pub";
    fs::path key = root / "k.key";

    // Runs every command whose output the cases read: two made files, a packed file and an
    // unprotected key pair. Any failure throws with zdc's standard error, so a broken setup stops
    // the suite instead of surfacing as odd case failures.
    Workspace() {
        WriteFile(units, std::string_view("unit,ids\nPress-01,7\n"));
        WriteFile(raw, PatternBytes(300, 4));
        const auto must = [](const std::vector<std::string>& args) {
            const ZdcRun run = RunZdc(args);
            if (run.exitCode != 0)
                throw std::runtime_error(run.err);
        };
        must({"make", d.designFile.string(), "-o", made.string(), "--program-dir",
              d.full.programDir.string()});
        // This is a copy of the design with allowedPlcIds changed to {7}. The two made files
        // therefore differ, which is what gives the Diff case its exit code 1.
        nlohmann::json doc = d.doc;
        doc["allowedPlcIds"] = {7};
        WriteJson(root / "other.json", doc);
        must({"make", (root / "other.json").string(), "-o", other.string(), "--program-dir",
              d.full.programDir.string()});
        // Packed with no flags, that is with the download password; the Unpack case reads this
        // file back in the same mode.
        must({"pack", raw.string(), "-o", packed.string()});
        // --no-passphrase leaves the secret key unprotected, so the Sign case needs no passphrase
        // variable.
        must({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase"});
    }
};

struct OutputCase {
    const char* name;
    const char* command;
    // The arguments of a run; tag names what this run writes, so that runs do not meet.
    std::vector<std::string> (*args)(const Workspace& w, const std::string& tag);
    // The same exit code is expected for the plain, quiet and verbose runs of a case.
    int exitCode = 0;
    bool answer = false; // what is printed is the answer asked for, kept under --quiet
};

// Found by argument-dependent lookup. gtest then shows a parameter by its name rather than as raw
// bytes of the struct, which holds a function pointer.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

class QuietAndVerbose : public ::testing::TestWithParam<OutputCase> {
protected:
    // One Workspace is shared by every case of the suite. It is built before the first case and
    // freed after the last. Cases that write name their outputs with the run's tag so they do not
    // overwrite each other or the shared files.
    static void SetUpTestSuite() { w_ = std::make_unique<Workspace>(); }
    static void TearDownTestSuite() { w_.reset(); }
    static std::unique_ptr<Workspace> w_;

    // Builds the case's arguments for this tag and appends the flag last, or nothing when flag is
    // null. The exit code is checked on every run, with the tag and standard error in the failure
    // message.
    ZdcRun Run(const std::string& tag, const char* flag) {
        std::vector<std::string> args = GetParam().args(*w_, tag);
        if (flag != nullptr)
            args.emplace_back(flag);
        const ZdcRun run = RunZdc(args);
        EXPECT_EQ(run.exitCode, GetParam().exitCode) << tag << ": " << run.err;
        return run;
    }
};
std::unique_ptr<Workspace> QuietAndVerbose::w_;

// Three runs per command. The plain run must print something on standard output and nothing on
// standard error. The quiet run keeps standard error empty and keeps standard output only when it
// is the answer asked for. The verbose run adds step lines on standard error.
TEST_P(QuietAndVerbose, SayOnlyWhatIsAsked) {
    const OutputCase& c = GetParam();
    const ZdcRun plain = Run("plain", nullptr);
    EXPECT_FALSE(plain.out.empty());
    EXPECT_TRUE(plain.err.empty()) << plain.err;

    const ZdcRun quiet = Run("quiet", "--quiet");
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    // For an answer, such as info, --quiet must leave standard output byte for byte as in the
    // plain run; otherwise it must print nothing at all.
    if (c.answer)
        EXPECT_EQ(quiet.out, plain.out);
    else
        EXPECT_EQ(quiet.out, "");

    // Steps go to standard error, a line each, and leave the answer as it was.
    const ZdcRun verbose = Run("verbose", "--verbose");
    const std::vector<std::string> steps = verbose.ErrLines();
    EXPECT_FALSE(steps.empty());
    for (const std::string& line : steps)
        EXPECT_TRUE(StartsWith(line, std::string("zdc ") + c.command + ": ")) << line;
    // --verbose must not change an answer. For other commands the test only asks that standard
    // output is still not empty.
    if (c.answer)
        EXPECT_EQ(verbose.out, plain.out);
    else
        EXPECT_FALSE(verbose.out.empty());
}

using Args = std::vector<std::string>;

// The first lambda argument (the Workspace) gives each case the shared files. Info, Verify and
// Diff only read those files, so they ignore the tag.
INSTANTIATE_TEST_SUITE_P(
    Commands, QuietAndVerbose,
    ::testing::Values(
        OutputCase{"Make", "make",
                   [](const Workspace& w, const std::string& tag) {
                       return Args{"make",
                                   w.d.designFile.string(),
                                   "-o",
                                   (w.root / (tag + ".ZDC")).string(),
                                   "--program-dir",
                                   w.d.full.programDir.string()};
                   }},
        OutputCase{"MakeUnits", "make",
                   [](const Workspace& w, const std::string& tag) {
                       return Args{"make",
                                   w.d.designFile.string(),
                                   "-o",
                                   (w.root / (tag + "-units")).string(),
                                   "--units",
                                   w.units.string(),
                                   "--program-dir",
                                   w.d.full.programDir.string()};
                   }},
        OutputCase{"Info", "info",
                   [](const Workspace& w, const std::string&) {
                       return Args{"info", w.made.string()};
                   },
                   0, true},
        OutputCase{"InfoJson", "info",
                   [](const Workspace& w, const std::string&) {
                       return Args{"info", "--json", w.made.string()};
                   },
                   0, true},
        OutputCase{"Verify", "verify",
                   [](const Workspace& w, const std::string&) {
                       // Plain verify is not marked as an answer, so under --quiet it must print
                       // nothing; VerifyJson is marked, so its JSON survives --quiet.
                       return Args{"verify", w.made.string()};
                   }},
        OutputCase{"VerifyJson", "verify",
                   [](const Workspace& w, const std::string&) {
                       return Args{"verify", "--json", w.made.string()};
                   },
                   0, true},
        OutputCase{"Diff", "diff",
                   [](const Workspace& w, const std::string&) {
                       // Exits 1 because made and other differ in allowedPlcIds. The listing of
                       // differences is the answer, so it stays under --quiet.
                       return Args{"diff", w.made.string(), w.other.string()};
                   },
                   1, true},
        OutputCase{
            "Extract", "extract",
            [](const Workspace& w, const std::string& tag) {
                return Args{"extract", w.made.string(), "-d", (w.root / (tag + "-x")).string()};
            }},
        OutputCase{
            "Pack", "pack",
            [](const Workspace& w, const std::string& tag) {
                return Args{"pack", w.raw.string(), "-o", (w.root / (tag + ".packed")).string()};
            }},
        OutputCase{
            "Unpack", "unpack",
            [](const Workspace& w, const std::string& tag) {
                return Args{"unpack", w.packed.string(), "-o", (w.root / (tag + ".raw")).string()};
            }},
        OutputCase{"Keygen", "keygen",
                   [](const Workspace& w, const std::string& tag) {
                       return Args{"keygen",
                                   "-p",
                                   (w.root / (tag + ".pub")).string(),
                                   "-s",
                                   (w.root / (tag + ".key")).string(),
                                   "--no-passphrase"};
                   }},
        OutputCase{"Sign", "sign",
                   [](const Workspace& w, const std::string& tag) {
                       return Args{"sign", w.made.string(),
                                   "-s",   w.key.string(),
                                   "-x",   (w.root / (tag + ".minisig")).string()};
                   }}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Usage errors: one line that names the command and points to its help.
struct UsageCase {
    const char* name;
    Args args;
    const char* command; // empty: zdc itself
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

// A usage error must exit 2, print nothing on standard output and exactly one line on standard
// error. That line starts with "zdc: " or "zdc make: " and ends with ". Run 'zdc make --help' for
// usage." and a newline.
TEST_P(UsageError, PointsToTheCommandsHelp) {
    const UsageCase& c = GetParam();
    const ZdcRun run = RunZdc(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    // An empty command string means zdc itself, so for NoCommand who is "zdc" and the help hint
    // reads "zdc --help".
    const std::string who = *c.command == '\0' ? "zdc" : std::string("zdc ") + c.command;
    EXPECT_TRUE(StartsWith(run.err, who + ": ")) << run.err;
    EXPECT_TRUE(EndsWith(run.err, ". Run '" + who + " --help' for usage.\n")) << run.err;
}

// Names such as design.json and in point to no real file. Each case therefore expects the usage
// error to be found before any file would be opened.
INSTANTIATE_TEST_SUITE_P(
    Commands, UsageError,
    ::testing::Values(
        UsageCase{"NoCommand", {}, ""}, UsageCase{"MistypedCommand", {"mkae", "design.json"}, ""},
        UsageCase{"MissingOutput", {"make", "design.json"}, "make"},
        UsageCase{"UnknownOption", {"pack", "in", "-o", "out", "--bogus"}, "pack"},
        UsageCase{"MissingFile", {"verify"}, "verify"},
        UsageCase{"QuietWithVerbose", {"info", "f.ZDC", "--quiet", "--verbose"}, "info"},
        UsageCase{"PassphraseWithoutUnits",
                  {"make", "d.json", "-o", "o.ZDC", "--passphrase-env", "P"},
                  "make"},
        UsageCase{
            "PassphraseOptionsWithNoPassphrase",
            {"keygen", "-p", "k.pub", "-s", "k.key", "--no-passphrase", "--passphrase-env", "P"},
            "keygen"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Each command's help must exit 0, contain its own exit-code sentence exactly once and mention
// both --quiet and --verbose.
TEST(CommandHelp, ShowsTheExitCodesOfThatCommand) {
    const std::pair<const char*, const char*> kCases[] = {
        {"make", "Exit codes: 0 success, 2 bad usage or bad input."},
        {"info", "Exit codes: 0 success, 2 bad usage or bad input."},
        {"verify", "Exit codes: 0 success, 1 the contents do not hold or, with keys, no good "
                   "signature covers them, 2 bad usage or bad input."},
        {"extract", "Exit codes: 0 success, 2 bad usage or bad input."},
        {"diff", "Exit codes: 0 success, 1 the files differ, 2 bad usage or bad input."},
        {"pack", "Exit codes: 0 success, 2 bad usage or bad input."},
        {"unpack", "Exit codes: 0 success, 2 bad usage or bad input."},
        {"keygen", "Exit codes: 0 success, 2 bad usage or bad input."},
        {"sign", "Exit codes: 0 success, 2 bad usage or bad input."},
    };
    for (const auto& [command, codes] : kCases) {
        const ZdcRun run = RunZdc({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        // Newlines are added on both sides, so the sentence must stand as a whole line rather than
        // appear inside a longer one.
        EXPECT_NE(run.out.find(std::string("\n") + codes + "\n"), std::string::npos)
            << command << ":\n"
            << run.out;
        // The first and last positions match only when "Exit codes:" occurs once; the check above
        // already shows it occurs at least once.
        EXPECT_EQ(run.out.find("Exit codes:"), run.out.rfind("Exit codes:")) << run.out;
        EXPECT_NE(run.out.find("--quiet"), std::string::npos) << command;
        EXPECT_NE(run.out.find("--verbose"), std::string::npos) << command;
    }
}

// Faults of a design, each a line with the file and the key in front, in the design
// file's own terms.
TEST(FaultLines, EachDesignFaultOnItsOwnLine) {
    // The design gets two faults at once. Both must be reported, one line each, with the
    // backupDlus fault first and the afterDownload fault second.
    TempDir root;
    CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    d.doc["options"]["backupDlus"] = false;
    d.doc["options"]["afterDownload"] = "Do Nothing";
    // A line feed in the file's name is shown, and starts no line of its own.
    const std::pair<std::string, std::string> kNames[] = {
        {"design.json", "design.json"}, {"line\nfeed.json", "line\\x0Afeed.json"}};
    // The second name holds a real line feed. It must be shown escaped as \x0A, so the count of
    // two lines still holds.
    for (const auto& [name, shown] : kNames) {
        WriteJson(root / name, d.doc);
        const ZdcRun run = RunZdc({"make", (root / name).string(), "-o", (root / "o.ZDC").string(),
                                   "--program-dir", d.full.programDir.string()});
        EXPECT_EQ(run.exitCode, 2);
        // For the plain name the prefix is "zdc make: <root>/design.json: ", followed by the key,
        // such as options.backupDlus, and then the fault.
        const std::string front = "zdc make: " + root.path().string() + "/" + shown + ": ";
        const std::vector<std::string> lines = run.ErrLines();
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_EQ(lines[0],
                  front + "options.backupDlus: must be true while options.withUpload is true");
        EXPECT_EQ(lines[1], front + "options.afterDownload: set options.afterDownload to \"PLC "
                                    "Reset\" or \"PLC Init\": the PLC must restart to take the "
                                    "O/S, boot or binary library file the design loads");
        // A design with faults must leave no output file behind.
        EXPECT_FALSE(fs::exists(root / "o.ZDC"));
    }
}

// The inputs of the CLI design are packed with another password than the one set in ZDC_PASSWORD,
// so make fails with exit 2. Every standard error line must start with the make prefix and end
// with the hint to set ZDC_PASSWORD.
TEST(FaultLines, InputsPackedWithAnotherPasswordSayWhatToSet) {
    TempDir root;
    const CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    const ZdcRun run = RunZdc({"make", d.designFile.string(), "-o", (root / "o.ZDC").string(),
                               "--program-dir", d.full.programDir.string()},
                              {{"ZDC_PASSWORD", "not-the-one-they-were-packed-with"}});
    EXPECT_EQ(run.exitCode, 2);
    // The O/S, boot and binary library files: a line each.
    const std::vector<std::string> lines = run.ErrLines();
    // At least two lines, not an exact count: each unreadable input gives its own line.
    EXPECT_GE(lines.size(), 2u) << run.err;
    for (const std::string& line : lines) {
        EXPECT_TRUE(StartsWith(line, "zdc make: ")) << line;
        EXPECT_TRUE(EndsWith(line, "set the ZDC_PASSWORD environment variable to that password "
                                   "for the make."))
            << line;
    }
}

// The file is sealed with the download password. A wrong ZDC_PASSWORD must give the hint to set
// the variable; --no-password with no variable set must give the hint to leave that option out.
TEST(FaultLines, UnpackSaysWhichPasswordOptionFits) {
    TempDir root;
    WriteFile(root / "raw", PatternBytes(100, 1));
    ASSERT_EQ(RunZdc({"pack", (root / "raw").string(), "-o", (root / "sealed").string()}).exitCode,
              0);
    const std::pair<std::vector<std::pair<std::string, std::string>>, const char*> kCases[] = {
        {{{"ZDC_PASSWORD", "another"}},
         "set the ZDC_PASSWORD environment variable to that "
         "password."},
        {{},
         "Leave out --no-password to unpack it with the download password (ZDC_PASSWORD or "
         "the built-in one)."},
    };
    for (const auto& [env, hint] : kCases) {
        Args args{"unpack", (root / "sealed").string(), "-o", (root / "out").string()};
        // An empty environment selects the --no-password case, matching the hint that tells the
        // user to leave --no-password out.
        if (env.empty())
            args.emplace_back("--no-password");
        const ZdcRun run = RunZdc(args, env);
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_TRUE(EndsWith(run.err, std::string(hint) + "\n")) << run.err;
    }
}

// Calls the hint function directly on three joined reasons. The wrong-password line gets the
// ZDC_PASSWORD hint, the none-given line gets the pack-again hint, and the other line and the line
// order are left as they were. Text with no password reason comes back unchanged.
TEST(FaultLines, InputHintsGoOnlyToPasswordReasons) {
    const std::string wrong =
        "O/S file \"/a/os.ZOS\" contributed nothing: cannot be unpacked: The packed data cannot "
        "be opened: wrong password, or the data is damaged.";
    const std::string none = "O/S file \"/a/os.ZOS\" contributed nothing: cannot be unpacked: "
                             "The packed data is protected by a password and none was given.";
    const std::string other = "Boot file \"/a/bt.ZOS\" contributed nothing: unpacks to nothing";
    const std::string hinted = cli::WithInputPasswordHints(wrong + "\n" + other + "\n" + none);
    EXPECT_EQ(hinted, wrong +
                          " If it was packed with another password, set the ZDC_PASSWORD "
                          "environment variable to that password for the make.\n" +
                          other + "\n" + none +
                          " This input is read without the download password: pack it again "
                          "with zdc pack --no-password.");
    EXPECT_EQ(cli::WithInputPasswordHints(other), other);
}

// The slow key derivation is announced before it starts, unless the command is quiet.
TEST(KeyDerivation, AnnouncedUnlessQuiet) {
    // Keygen with a passphrase and --quiet must print nothing at all, announcement included. Sign
    // with the same passphrase and --verbose must print the announcement on standard error.
    TempDir root;
    // A separate Workspace, not the suite's shared one, supplies the made file to sign.
    const Workspace w;
    // --passphrase-env names the variable, and RunZdc sets it in the child's environment. The same
    // pair serves both runs, so the signing passphrase matches the key.
    const std::vector<std::pair<std::string, std::string>> env = {{"PASS", "correct horse"}};
    const ZdcRun keygen = RunZdc({"keygen", "-p", (root / "p.pub").string(), "-s",
                                  (root / "p.key").string(), "--passphrase-env", "PASS", "--quiet"},
                                 env);
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err;
    // Concatenating both streams asserts that standard output and standard error are each empty.
    EXPECT_EQ(keygen.out + keygen.err, "");
    const ZdcRun sign = RunZdc({"sign", w.made.string(), "-s", (root / "p.key").string(),
                                "--passphrase-env", "PASS", "--verbose"},
                               env);
    ASSERT_EQ(sign.exitCode, 0) << sign.err;
    EXPECT_NE(sign.err.find("zdc sign: deriving a key from the passphrase (this takes a few "
                            "seconds and 1 GiB of memory)...\n"),
              std::string::npos)
        << sign.err;
}

} // namespace
} // namespace kvr::test
