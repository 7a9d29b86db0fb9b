// zdc make --units: one file per unit equal to single makes, the manifest, slices, signed
// batches, and refusals that leave the disk as it was.

#include "dlfile/content_hasher.h"
#include "units_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Adds a reference build to the fixture, so each batch file can be compared with what a plain
// single make gives for the same IDs.
class Units : public UnitsFixture {
protected:
    // Copies the fixture design, replaces only allowedPlcIds, and runs a single make into
    // single.ZDC. Every call rewrites the same two paths, so the bytes it returns must be used
    // before the next call. A failed make is only an EXPECT, so the test still goes on to the
    // comparison.
    Bytes SingleMake(const json& ids) {
        json design = d.doc;
        design["allowedPlcIds"] = ids;
        WriteJson(root / "single.json", design);
        const fs::path single = root / "single.ZDC";
        EXPECT_EQ(RunZdc({"make", (root / "single.json").string(), "-o", single.string(),
                          "--program-dir", d.full.programDir.string()})
                      .exitCode,
                  0);
        return ReadBytes(single);
    }
};

// Runs the whole table with two jobs. Each file must match, byte for byte, a single make fed the
// IDs that its manifest entry lists. The entry's hash and contentId must also agree with the file.
TEST_F(Units, EachFileEqualsASingleMakeAndTheManifestDescribesIt) {
    const ZdcRun run = Batch({"--jobs", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The run's standard error is captured, not a terminal, so a progress line here would be a
    // fault of the terminal check.
    EXPECT_TRUE(run.err.empty()) << "no progress line when standard error is not a terminal";

    const json manifest = ReadJson(out / "manifest.json");
    EXPECT_EQ(manifest["rows"], "1-3");
    // The unit names keep their case as written. 4294967295, the largest 32-bit value, and 0 are
    // both accepted as IDs. Each ID list is expected in exactly the order shown.
    const json expected[] = {
        {{"row", 1}, {"unit", "Press-01"}, {"file", "Press-01.ZDC"}, {"plcIds", {1001}}},
        {{"row", 2},
         {"unit", "press-02"},
         {"file", "press-02.ZDC"},
         {"plcIds", {2002, 4294967295u}}},
        {{"row", 3}, {"unit", "Oven_3"}, {"file", "Oven_3.ZDC"}, {"plcIds", {0, 3003}}},
    };
    ASSERT_EQ(manifest["files"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const json& entry = manifest["files"][i];
        SCOPED_TRACE(entry.dump());
        // Only the keys listed in expected are compared here. sha256, contentId and signature are
        // checked on the lines after.
        for (const auto& [k, v] : expected[i].items())
            EXPECT_EQ(entry[k], v);
        const Bytes made = ReadBytes(out / entry["file"].get<std::string>());
        // The IDs come from the manifest itself, so this checks both the file and the manifest's
        // record of the IDs it was made with.
        EXPECT_EQ(made, SingleMake(entry["plcIds"]));
        EXPECT_EQ(entry["sha256"], kvr::Sha256Hex(made));
        const ZdcRun info =
            RunZdc({"info", "--json", (out / entry["file"].get<std::string>()).string()});
        EXPECT_EQ(entry["contentId"], json::parse(info.out)["contentId"]);
        // No --sign was given, so the signature field is JSON null rather than missing or empty.
        EXPECT_EQ(entry["signature"], nullptr);
    }
    // Four entries: three unit files plus manifest.json. Anything else, such as staging leftovers
    // or stray signature files, would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);
}

// Makes only rows 2 and 3, signs each, and checks the signatures with zdc verify and also with the
// stock minisign tool.
TEST_F(Units, ASliceMakesItsRowsAndSignsThem) {
    const fs::path pub = root / "k.pub", key = root / "k.key";
    ASSERT_EQ(
        RunZdc({"keygen", "-p", pub.string(), "-s", key.string(), "--no-passphrase"}).exitCode, 0);
    fs::create_directory(out); // an empty folder may be the target
    // --quiet keeps standard error free of progress, so a failure message shows only real errors.
    const ZdcRun run = Batch({"--rows", "2-3", "--sign", key.string(), "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const json manifest = ReadJson(out / "manifest.json");
    EXPECT_EQ(manifest["rows"], "2-3");
    ASSERT_EQ(manifest["files"].size(), 2u);
    // Row 1 lies outside the slice, so its file must not exist.
    EXPECT_FALSE(fs::exists(out / "Press-01.ZDC"));
    for (const json& entry : manifest["files"]) {
        const fs::path file = out / entry["file"].get<std::string>();
        // The signature is named by the unit file's name plus ".minisig", relative to the output
        // folder.
        EXPECT_EQ(entry["signature"], entry["file"].get<std::string>() + ".minisig");
        const ZdcRun verify = RunZdc({"verify", "--json", file.string(), "-p", pub.string()});
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
        // The trusted comment ties the signature to the file name and its contentId, separated by
        // a tab, so a signature moved onto another unit's file shows the mismatch.
        EXPECT_EQ(json::parse(verify.out)["signature"]["trustedComment"],
                  "file:" + entry["file"].get<std::string>() +
                      "\tcontentId:" + entry["contentId"].get<std::string>());
    }
    // -V verifies, -m names the signed file and -p the public key. Passing shows the signature is
    // in the format minisign itself reads. Paths are single-quoted for the shell.
    const ZdcRun stock = RunShell(std::string(MINISIGN_BINARY) + " -Vm '" +
                                  (out / "Oven_3.ZDC").string() + "' -p '" + pub.string() + "'");
    EXPECT_EQ(stock.exitCode, 0) << stock.err;
}

// On a terminal a progress line counts the units; --quiet silences it. script(1) gives
// zdc a terminal.
TEST_F(Units, ProgressLineOnlyOnATerminal) {
    // The command ends at "-o ", and each run appends its own target. Each run needs a fresh
    // folder, a or b, because the target must be new or empty.
    const std::string command = ZdcPath() + " make '" + d.designFile.string() + "' --units '" +
                                units.string() + "' --program-dir '" + d.full.programDir.string() +
                                "' -o ";
    // script -q drops its own banner, -e passes on zdc's exit code, and -c runs the command on a
    // pseudo-terminal. The typescript goes to /dev/null while the terminal output lands in
    // shown.out.
    const ZdcRun shown =
        RunShell("script -qec \"" + command + "'" + (root / "a").string() + "'\" /dev/null");
    ASSERT_EQ(shown.exitCode, 0) << shown.out;
    // The carriage return before the text rewrites the line in place; "3 of 3" is the final count
    // once every unit is made.
    EXPECT_NE(shown.out.find("\rzdc make: 3 of 3 units"), std::string::npos) << shown.out;

    const ZdcRun quiet = RunShell("script -qec \"" + command + "'" + (root / "b").string() +
                                  "' --quiet\" /dev/null");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.out;
    // Both the carriage-return form and the count text are checked, so neither a partial nor a
    // final progress line may appear.
    EXPECT_EQ(quiet.out.find("units\r"), std::string::npos);
    EXPECT_EQ(quiet.out.find("of 3 units"), std::string::npos) << quiet.out;
}

// Every refusal names what and where, and the target folder never appears.
TEST_F(Units, BadTablesAndTargetsAreRefusedBeforeAnythingIsWritten) {
    // table is written over the units file; extra holds added arguments such as --rows; expected
    // is a part of the single error line.
    struct Case {
        const char* what;
        std::string table;
        std::vector<std::string> extra;
        std::string expected;
    };
    const Case cases[] = {
        {"path in a name",
         "u,id\nok,1\n../evil,2\n",
         {},
         "row 2 (line 3), column 1: \"../evil\" is not a safe file name"},
        {"space inside a name", "u,id\na b,1\n", {}, "row 1 (line 2), column 1"},
        {"name starting with a dot",
         "u,id\n.hidden,1\n",
         {},
         "column 1: \".hidden\" is not a safe"},
        {"ID above 32 bits",
         "u,id\na,4294967296\n",
         {},
         "row 1 (line 2), column 2: \"4294967296\" is not a PLC unique ID"},
        {"ID with letters", "u,id,id\na,1,12a\n", {}, "column 3: \"12a\" is not a PLC unique ID"},
        {"negative ID", "u,id\na,-1\n", {}, "column 2: \"-1\" is not"},
        {"ID twice in a row",
         "u,id,id,id\na,7,8,7\n",
         {},
         "column 4: the ID 7 is already in this row (column 2)"},
        // The table starts with its header; a unit row in its place would be dropped.
        {"first line a unit row",
         "Press-01,305419896\nPress-02,1\n",
         {},
         "line 1: \"Press-01,305419896\" reads like a unit row, not a header"},
        {"first line a unit row with padding and a byte-order mark",
         "\xEF\xBB\xBFPress-01, 7 ,,\r\nPress-02,1\r\n",
         {},
         "Press-01, 7 ,,\" reads like a unit row"},
        {"first line empty", "\nunit,id\na,1\n", {}, "line 1: empty; the table starts with"},
        // Device names of Windows, whatever the case or extension, and a trailing dot.
        {"device name", "u,id\nok,1\nCON,2\n", {}, "row 2 (line 3), column 1: \"CON\" is a device"},
        {"device name with an extension", "u,id\ncon.txt,1\n", {}, "\"con.txt\" is a device"},
        {"numbered device name", "u,id\nCom1.backup,1\n", {}, "\"Com1.backup\" is a device"},
        {"printer port", "u,id\nlpt9,1\n", {}, "\"lpt9\" is a device name on Windows"},
        {"name ending in a dot",
         "u,id\nPress.,1\n",
         {},
         "row 1 (line 2), column 1: \"Press.\" ends in a dot"},
        // Cells are shown visibly and cut short: one readable line, whatever the cell holds.
        {"escape sequence in a name",
         "u,id\na\x1b[31mb,1\n",
         {},
         "column 1: \"a\\x1B[31mb\" is not a safe file name"},
        {"50 MB name",
         "u,id\n" + std::string(50u << 20, 'n') + ",1\n",
         {},
         "column 1: \"" + std::string(200, 'n') + "... (52428800 bytes)\" is not a safe"},
        {"50 MB ID",
         "u,id\na," + std::string(50u << 20, '9') + "\n",
         {},
         "... (52428800 bytes)\" is not a PLC"},
        {"name twice, case aside",
         "u,id\nLine1,1\nline1,2\n",
         {},
         "row 2 (line 3), column 1: the unit name \"line1\" is already used by row 1"},
        {"row without IDs", "u,id\na,1\nb,,\n", {}, "row 2 (line 3), column 2: no PLC unique ID"},
        {"no rows", "u,id\n", {}, "no unit rows"},
        {"rows beyond the table",
         std::string(kUnitTable),
         {"--rows", "2-9"},
         "--rows 2-9: the table has 3 rows"},
        {"rows backwards", std::string(kUnitTable), {"--rows", "3-2"}, "the range is empty"},
    };
    // The same units path is rewritten for each case. Every case leaves nothing on disk, so the
    // next one starts from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(units, c.table);
        const ZdcRun run = Batch(c.extra);
        EXPECT_EQ(run.exitCode, 2);
        // An ASSERT here ends the whole test at the first failing case. The substr keeps the
        // failure message short even when a 50 MB cell is echoed.
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err.substr(0, 1000);
        // Even for a 50 MB cell the message must stay under 1000 bytes, which the cut-short cell
        // display allows.
        EXPECT_LT(run.err.size(), 1000u);
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err.substr(0, 1000);
        ExpectNothingWritten();
    }
}

TEST_F(Units, AFailedBatchLeavesNoFileBehind) {
    // A folder with files of its own is not the batch's to fill.
    WriteFile(out / "keep.txt", std::string_view("mine"));
    // out already holds keep.txt, so the batch must refuse rather than add files beside it.
    ZdcRun run = Batch({});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("the folder is not empty"), std::string::npos) << run.err;
    // A count of one means only keep.txt is there: the batch added nothing, not even a manifest.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    // Removes the folder so the second half starts with no target, as ExpectNothingWritten then
    // requires.
    fs::remove_all(out);

    // An O/S input that no longer unpacks.
    WriteFile(d.full.project.OsFileName, std::string_view("damaged"));
    run = Batch({});
    EXPECT_NE(run.err.find("O/S"), std::string::npos) << run.err;
    // A broken input gives exit 2, the same code as a refused table or target.
    EXPECT_EQ(run.exitCode, 2);
    ExpectNothingWritten();
}

// The batch renames its folder into place, so a target it cannot own whole is refused
// before any unit is made, and stays as it was.
TEST_F(Units, TargetsThatAreNotANewOrEmptyFolderAreRefused) {
    // An empty folder used as a link target. It is checked after every case, so a write through a
    // link to it would be seen.
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directory(elsewhere);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* expected;
    };
    // Each lambda gives out a different shape. A dangling link is refused as a link even though
    // nothing exists behind it.
    const Case cases[] = {
        {"link to an empty folder", [&] { fs::create_directory_symlink(elsewhere, out); },
         ": is a symbolic link"},
        {"link to nothing", [&] { fs::create_directory_symlink(root / "none", out); },
         ": is a symbolic link"},
        {"a file", [&] { WriteFile(out, std::string_view("mine")); },
         ": exists and is not a folder"},
        {"a folder with a hidden file", [&] { WriteFile(out / ".keep", std::string_view("")); },
         ": the folder is not empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all on a symbolic link removes the link, not its target, so elsewhere survives
        // between cases.
        fs::remove_all(out);
        c.make();
        // symlink_status does not follow links, so before records what out itself is: link, file
        // or folder.
        const auto before = fs::symlink_status(out).type();
        const ZdcRun run = Batch({});
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        // Refusals name the option and path first, in the form "-o <path>: reason".
        EXPECT_NE(run.err.find("-o " + out.string() + c.expected), std::string::npos) << run.err;
        // The target keeps its type, so a link is not replaced by a folder and a file is not
        // removed.
        EXPECT_EQ(fs::symlink_status(out).type(), before);
        EXPECT_TRUE(fs::is_empty(elsewhere));
        EXPECT_TRUE(StagingFolders().empty());
    }
}

// A new folder gets the mode mkdir gives it under the user's umask.
TEST_F(Units, ANewFolderGetsTheModeOfTheUmask) {
    // Each mode is 0777 with the umask's bits cleared: 027 gives 0750, 002 gives 0775 and 077
    // gives 0700.
    const std::pair<const char*, fs::perms> cases[] = {
        {"027", fs::perms(0750)}, {"002", fs::perms(0775)}, {"077", fs::perms(0700)}};
    for (const auto& [umask, mode] : cases) {
        SCOPED_TRACE(umask);
        fs::remove_all(out);
        // The umask is set in the same shell that starts zdc, so zdc inherits it. Each argument is
        // single-quoted so paths pass through unchanged.
        std::string command = std::string("umask ") + umask + " && '" + ZdcPath() + "'";
        for (const std::string& arg : BatchArgs({}))
            command += " '" + arg + "'";
        const ZdcRun run = RunShell(command);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // fs::status follows links, but out is a new plain folder here, so this is its own mode.
        EXPECT_EQ(fs::status(out).permissions(), mode);
    }
}

TEST_F(Units, MoreJobsThanTheMachineRunsAreCappedAndSaidOnce) {
    const ZdcRun run = Batch({"--jobs", "1024"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The one standard error line is the warning; the run still succeeds with every unit made.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("zdc make: --jobs 1024 is more than this machine runs at once"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadJson(out / "manifest.json")["files"].size(), 3u);
}

// Linux paths are bytes; the manifest carries them as valid JSON all the same.
TEST_F(Units, TheManifestIsValidJsonForPathsThatAreNotUtf8) {
    // 0xFF is never valid in UTF-8, and 0x01 is a valid control byte. In "\xC3(", a lead byte is
    // followed by a byte that cannot continue it.
    const fs::path design = root / "design-\xFF\x01.json";
    const fs::path table = root / "units-\xC3(.csv";
    fs::copy_file(d.designFile, design);
    fs::copy_file(units, table);
    const ZdcRun run = RunZdc({"make", design.string(), "--units", table.string(), "-o",
                               out.string(), "--program-dir", d.full.programDir.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes text = ReadBytes(out / "manifest.json");
    const json manifest = json::parse(text); // throws on bytes that are not UTF-8
    // Invalid bytes appear as the four characters \xFF, while the valid 0x01 is kept as the
    // character itself, which JSON escapes when written.
    EXPECT_EQ(manifest["design"], (root / "design-\\xFF\x01.json").string());
    // The same rule applies to the table path: \xC3 becomes text, and "(" is kept.
    EXPECT_EQ(manifest["units"], (root / "units-\\xC3(.csv").string());
    EXPECT_EQ(manifest["files"].size(), 3u);
}

} // namespace
} // namespace kvr::test
