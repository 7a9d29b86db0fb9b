// zdc as pipelines use it: info and verify over several files, and the JSON answers of make,
// diff and extract.

#include "cli_fixtures.h"
#include "dlfile/content_hasher.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the zdc binary as a child process and checks what it prints for several files at once, and
// the JSON that make, diff and extract print. The ManyFiles fixture sets up a fresh temporary root
// before each test. It holds a good file, a second file made from the same design with
// options.syncRtc turned off, and a copy of the good file with one bit flipped. It also holds a
// folder named like a file and a path that is never created, so each test only picks paths.
// VerifyMany reuses the fixture for each parameter row and runs verify once as text and once with
// --json, so both modes are held to one exit code.
class ManyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The good file is made from the design as MakeCliDesign wrote it, so this must run before
        // the option below is changed.
        ASSERT_EQ(Make(good).exitCode, 0);
        // Another file: one option changed.
        d.doc["options"]["syncRtc"] = false;
        // zdc only sees the change once the design file is rewritten, because Make passes the
        // file's path and not the in-memory doc.
        WriteJson(d.designFile, d.doc);
        ASSERT_EQ(Make(other).exitCode, 0);
        // The damaged copy is read from the good file, so the good file must already exist at this
        // point.
        Bytes bytes = ReadBytes(good);
        // Flipping bit 0x40 of the middle byte (byte 500 of a 1000-byte file) keeps the size the
        // same but changes the contents.
        bytes[bytes.size() / 2] ^= 0x40;
        WriteFile(damaged, bytes);
        // A folder under a .ZDC name is a path that exists but is not a file, and it gives the
        // unusable-input case.
        fs::create_directory(folder);
    }

    // Writes to out using the design's program folder as the place to find the MISC files. Any
    // extra flags go at the end, for example {"--json"} or a --units pair.
    ZdcRun Make(const fs::path& out, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "make",       d.designFile.string(), "-o",
            out.string(), "--program-dir",       d.full.programDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunZdc(args);
    }

    TempDir root;
    // Members are initialised in declaration order, so root already exists when the design is
    // written under it.
    CliDesign d = MakeCliDesign(ePT_Q870, root.path());
    fs::path good = root / "good.ZDC";
    fs::path other = root / "other.ZDC";
    fs::path damaged = root / "damaged.ZDC";
    // This path is never created, so any command given it cannot open it.
    fs::path missing = root / "missing.ZDC";
    fs::path folder = root / "folder.ZDC";
};

// One answer per file; the exit code is the worst: unusable (2) over no (1) over yes (0).
struct VerifyCase {
    const char* name;
    std::vector<std::string> files; // names under root
    int exitCode;
    // Must hold one entry for each name in files, because the test indexes it by position in the
    // JSON array.
    std::vector<bool> ok; // per file, in the JSON array
};

class VerifyMany : public ManyFiles, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyMany, AnswersEachFileAndExitsWithTheWorst) {
    const VerifyCase& c = GetParam();
    std::vector<std::string> paths;
    for (const std::string& name : c.files)
        paths.push_back((root / name).string());

    std::vector<std::string> args = {"verify"};
    args.insert(args.end(), paths.begin(), paths.end());
    // The text run comes first, and its exit code must match the JSON run, so --json does not
    // change the verdict.
    const ZdcRun text = RunZdc(args);
    EXPECT_EQ(text.exitCode, c.exitCode) << text.err;

    // --json is placed after the file names, which shows that the flag is accepted after
    // positional arguments.
    args.push_back("--json");
    const ZdcRun run = RunZdc(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const json answers = json::parse(run.out);
    ASSERT_TRUE(answers.is_array());
    // There is one element per file argument, in argument order, so element i is compared with
    // paths[i].
    ASSERT_EQ(answers.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(answers[i]["file"], paths[i]);
        EXPECT_EQ(answers[i]["ok"], c.ok[i]) << paths[i];
        // A file that could not be used says why; the others carry the full answer.
        EXPECT_EQ(answers[i].contains("error"), !answers[i].contains("contents")) << paths[i];
    }
}

// Traced for OneMissing: missing is unusable (2), damaged is no (1) and good is yes (0), so the
// exit is the worst, 2. ok is false for both the unusable file and the damaged one.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyMany,
    ::testing::Values(VerifyCase{"AllGood", {"good.ZDC", "other.ZDC"}, 0, {true, true}},
                      VerifyCase{"OneDamaged", {"good.ZDC", "damaged.ZDC"}, 1, {true, false}},
                      VerifyCase{"OneMissing",
                                 {"missing.ZDC", "damaged.ZDC", "good.ZDC"},
                                 2,
                                 {false, false, true}},
                      VerifyCase{"OneNoFile", {"folder.ZDC", "good.ZDC"}, 2, {false, true}}),
    [](const auto& p) { return std::string(p.param.name); });

// With a single file, info and verify print one JSON object instead of an array holding one
// element.
TEST_F(ManyFiles, OneFileKeepsItsSingleObject) {
    for (const char* command : {"info", "verify"}) {
        const ZdcRun run = RunZdc({command, "--json", good.string()});
        ASSERT_EQ(run.exitCode, 0) << command << ": " << run.err;
        const json answer = json::parse(run.out);
        ASSERT_TRUE(answer.is_object()) << command;
        EXPECT_EQ(answer["file"], good.string()) << command;
    }
    // An unusable single file is an error line, as before, and no JSON.
    const ZdcRun run = RunZdc({"info", "--json", missing.string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
}

TEST_F(ManyFiles, InfoAnswersEachFileInOrder) {
    // The missing file sits in the middle, which shows that one unusable file neither stops the
    // files after it nor shifts their positions.
    const ZdcRun run = RunZdc({"info", "--json", good.string(), missing.string(), other.string()});
    EXPECT_EQ(run.exitCode, 2);
    // The unusable file is also reported on stderr, exactly once, and the message names its path.
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find(missing.string()), std::string::npos) << run.err;
    const json answers = json::parse(run.out);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["file"], good.string());
    // The expected object copies the element's own error value, so this checks that the element
    // has only the file and error keys, whatever the message says.
    EXPECT_EQ(answers[1], (json{{"file", missing.string()}, {"error", answers[1]["error"]}}));
    EXPECT_FALSE(answers[1]["error"].get<std::string>().empty());
    EXPECT_EQ(answers[2]["file"], other.string());
    // The syncRtc change alone is enough to give the two files different content ids.
    EXPECT_NE(answers[0]["contentId"], answers[2]["contentId"]);

    // As text: each file's report, one after the other.
    const ZdcRun text = RunZdc({"info", good.string(), other.string()});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find(good.string()), std::string::npos);
    EXPECT_NE(text.out.find(other.string()), std::string::npos);
}

// A detached signature belongs to one file, so --sig with two files gives exit 2 and no output,
// and the message names --sig.
TEST_F(ManyFiles, SignatureFileNamesOneFileOnly) {
    const ZdcRun run = RunZdc({"verify", good.string(), other.string(), "--pubkey",
                               (root / "k.pub").string(), "--sig", (root / "s").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--sig"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST_F(ManyFiles, MakeJsonAgreesWithInfo) {
    const fs::path out = root / "json.ZDC";
    const ZdcRun made = Make(out, {"--json"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const json answer = json::parse(made.out);
    const json info = json::parse(RunZdc({"info", "--json", out.string()}).out);
    // make --json prints exactly these four keys. fileSize and contentId must match what info
    // reports, and sha256 must match a hash of the bytes on disk computed here.
    EXPECT_EQ(answer, (json{{"file", out.string()},
                            {"fileSize", info["fileSize"]},
                            {"sha256", kvr::Sha256Hex(ReadBytes(out))},
                            {"contentId", info["contentId"]}}));

    // A batch writes its manifest instead.
    const ZdcRun units = Make(root / "batch", {"--units", (root / "u.csv").string(), "--json"});
    EXPECT_EQ(units.exitCode, 2);
    EXPECT_FALSE(fs::exists(root / "batch"));
}

TEST_F(ManyFiles, DiffJsonListsTheDifferingFields) {
    // good and other differ only in options.syncRtc (true in good, false in other), so diff exits
    // 1.
    const ZdcRun differ = RunZdc({"diff", "--json", good.string(), other.string()});
    EXPECT_EQ(differ.exitCode, 1) << differ.err;
    const json answer = json::parse(differ.out);
    EXPECT_EQ(answer["a"], good.string());
    EXPECT_EQ(answer["b"], other.string());
    EXPECT_EQ(answer["same"], false);
    // The option itself and what follows from it: the checksum and the content's hashes.
    const json expected = {{"field", "options.syncRtc"}, {"a", true}, {"b", false}};
    // The test searches for the entry instead of comparing the whole array, because the derived
    // fields that change with the option are listed too.
    EXPECT_NE(std::find(answer["differences"].begin(), answer["differences"].end(), expected),
              answer["differences"].end())
        << answer.dump(2);
    // Every listed entry must really differ between its two sides.
    for (const json& entry : answer["differences"])
        EXPECT_NE(entry["a"], entry["b"]) << entry.dump();

    // When a file is compared with itself, diff exits 0, same is true, and differences is an empty
    // array rather than a missing key.
    const ZdcRun same = RunZdc({"diff", "--json", good.string(), good.string()});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(json::parse(same.out)["same"], true);
    EXPECT_EQ(json::parse(same.out)["differences"], json::array());
}

TEST_F(ManyFiles, ExtractJsonNamesTheFolderAndEveryFileWritten) {
    const fs::path dir = root / "extracted";
    const ZdcRun run = RunZdc({"extract", "--json", good.string(), "-d", dir.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json answer = json::parse(run.out);
    EXPECT_EQ(answer["file"], good.string());
    EXPECT_EQ(answer["folder"], dir.string());
    // Sets make the comparison ignore order. Listed and on-disk paths must match exactly, with
    // none extra on either side.
    std::set<std::string> listed, onDisk;
    for (const json& path : answer["files"])
        listed.insert(path.get<std::string>());
    for (const auto& entry : fs::directory_iterator(dir))
        onDisk.insert(entry.path().string());
    EXPECT_EQ(listed, onDisk);
    // Each path is built from the folder exactly as it was given on the command line.
    EXPECT_TRUE(listed.contains((dir / "design.json").string()));
}

// Paths are carried as given, except bytes that are not UTF-8, so the output stays JSON.
TEST_F(ManyFiles, ForeignBytesInPathsKeepTheJsonValid) {
    // The folder name ends in the single byte 0xFF, which is not valid UTF-8.
    const fs::path odd = root / "odd\xff";
    fs::create_directory(odd);
    const ZdcRun made = Make(odd / "x.ZDC", {"--json"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // In the JSON, the byte shows as the four characters backslash, x, F, F. That is why the
    // expected text is written with an escaped backslash.
    const std::string shown = (root / "odd\\xFF" / "x.ZDC").string();
    EXPECT_EQ(json::parse(made.out)["file"], shown);

    const ZdcRun extracted =
        RunZdc({"extract", "--json", (odd / "x.ZDC").string(), "-d", (odd / "e").string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    const json answer = json::parse(extracted.out);
    EXPECT_EQ(answer["folder"], (root / "odd\\xFF" / "e").string());
    for (const json& path : answer["files"])
        EXPECT_EQ(path.get<std::string>().rfind(answer["folder"].get<std::string>(), 0), 0u);

    const ZdcRun diff = RunZdc({"diff", "--json", (odd / "x.ZDC").string(), good.string()});
    // diff escapes its a field the same way.
    EXPECT_EQ(json::parse(diff.out)["a"], shown);
    const ZdcRun info =
        RunZdc({"info", "--json", (odd / "x.ZDC").string(), (odd / "x.ZDC").string()});
    EXPECT_EQ(json::parse(info.out)[1]["file"], shown);
}

} // namespace
} // namespace kvr::test
