// zdc make and extract end to end: what a made file holds, reproducible output, the round
// trip through extract, and failures that leave the disk as it was.

#include "base/hex.h"
#include "cli_fixtures.h"
#include "dlfile/content_hasher.h"
#include "project/plc_family.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs zdc info --json and parses its stdout; a failed run is recorded with EXPECT so the helper
// can still return a value.
json InfoJson(const fs::path& file) {
    const ZdcRun run = RunZdc({"info", "--json", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
}

// Returns the first entry of info["sections"] whose name matches; when none does, it records a
// failure and returns an empty json, so the caller's comparison fails instead of the test
// stopping.
json SectionOf(const json& info, const std::string& name) {
    for (const auto& s : info["sections"])
        if (s["name"] == name)
            return s;
    ADD_FAILURE() << "no section " << name;
    return {};
}

// Parameterised on a family value; each test gets a new folder and a design for that family, with
// root declared before d because d is built from root.path().
class MakeFamily : public ::testing::TestWithParam<std::int32_t> {
protected:
    ZdcRun Make(const fs::path& design, const fs::path& out) {
        return RunZdc({"make", design.string(), "-o", out.string(), "--program-dir",
                       d.full.programDir.string()});
    }

    TempDir root;
    CliDesign d = MakeCliDesign(GetParam(), root.path());
};

TEST_P(MakeFamily, MadeFileHoldsTheDesign) {
    const fs::path out = root / "made.ZDC";
    const ZdcRun made = Make(d.designFile, out);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A successful make writes nothing to stderr.
    EXPECT_TRUE(made.err.empty());
    EXPECT_EQ(RunZdc({"verify", out.string()}).exitCode, 0);

    const json info = InfoJson(out);
    const clsProject& p = d.full.project;
    EXPECT_EQ(info["family"]["value"], GetParam());
    EXPECT_EQ(info["header"]["version"], "f");
    EXPECT_EQ(info["header"]["checksumHolds"], true);
    // The header keeps the names as the design file writes them.
    EXPECT_EQ(info["names"]["application"], d.doc["files"]["application"]);
    EXPECT_EQ(info["names"]["os"], d.doc["files"]["os"]);
    EXPECT_EQ(info["names"]["dtFileName"], p.DT_FileName);
    EXPECT_EQ(info["options"]["afterDownload"]["text"], "PLC Init");
    EXPECT_EQ(info["options"]["allowTaskSelection"], true);
    EXPECT_EQ(info["communication"]["forced"], true);
    EXPECT_EQ(info["communication"]["description"], "COM 4, 115200, Direct Connection");
    // The fixture's two allowed PLC IDs must come back as JSON numbers in this order.
    EXPECT_EQ(info["allowedPlcIds"], json::array({0x12345678u, 0x80000001u}));
    EXPECT_EQ(SectionOf(info, "ethernetFavorites")["sha256"], kvr::Sha256Hex(d.favorites));

    // The O/S section is the unpacked file; the enhanced families split off its prefix.
    const bool enhanced = IsEnhancedFamily(GetParam());
    // For enhanced families the os section holds the O/S file without its first 4 bytes, so a
    // 1000-byte file gives a 996-byte section, and prefixes.os is those 4 bytes in hex; other
    // families keep the whole file.
    const Bytes os = enhanced ? Bytes(d.full.os.begin() + 4, d.full.os.end()) : d.full.os;
    EXPECT_EQ(SectionOf(info, "os")["sha256"], kvr::Sha256Hex(os));
    if (enhanced) {
        EXPECT_EQ(info["prefixes"]["os"], kvr::ToHex(ByteView(d.full.os).first(4)));
    }
    EXPECT_EQ(SectionOf(info, "zil")["length"], d.full.zil.size());
}

// Two makes of the same design must compare equal byte for byte, so the output is reproducible.
TEST_P(MakeFamily, TwoMakesAreByteIdentical) {
    ASSERT_EQ(Make(d.designFile, root / "one.ZDC").exitCode, 0);
    ASSERT_EQ(Make(d.designFile, root / "two.ZDC").exitCode, 0);
    EXPECT_EQ(ReadBytes(root / "one.ZDC"), ReadBytes(root / "two.ZDC"));
}

TEST_P(MakeFamily, ExtractedDesignMakesTheSameInnerStream) {
    const fs::path first = root / "first.ZDC";
    ASSERT_EQ(Make(d.designFile, first).exitCode, 0);
    const ZdcRun extracted = RunZdc({"extract", first.string(), "-d", (root / "x").string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    ASSERT_TRUE(fs::exists(root / "x" / "design.json"));
    EXPECT_TRUE(fs::exists(root / "x" / "application.bin"));

    // The inputs are gone: the extracted design carries everything itself.
    fs::remove_all(root / "inputs");
    const fs::path second = root / "second.ZDC";
    const ZdcRun remade = Make(root / "x" / "design.json", second);
    ASSERT_EQ(remade.exitCode, 0) << remade.err;
    // The remade file must match the first by contentId, in every byte, and by diff's exit 0.
    EXPECT_EQ(InfoJson(second)["contentId"], InfoJson(first)["contentId"]);
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    EXPECT_EQ(RunZdc({"diff", first.string(), second.string()}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, MakeFamily,
                         ::testing::Values(ePT_K40_LARK, ePT_Q210, ePT_Q6XX, ePT_Q870, ePT_Q315,
                                           ePT_NXF_RM15, ePT_LB72_OEM, ePT_Q900),
                         [](const auto& param) {
                             // Each instance is named after its family's member name from
                             // FindFamily.
                             return std::string(FindFamily(param.param)->member);
                         });

class MakeFailure : public ::testing::Test {
protected:
    // An older file at the target: a failed make must leave it as it was.
    void SetUp() override { WriteFile(out, std::string_view("the previous file")); }

    // Checks a refused make: exit 2, one stderr line containing mentions, nothing on stdout, the
    // earlier out.ZDC untouched, and the count of regular files in root equal to expectedFiles, so
    // a leftover temporary file raises the count and fails.
    void ExpectRefusedAndOldFileKept(const ZdcRun& run, const std::string& mentions) {
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(mentions), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(ReadBytes(out), ToBytes("the previous file"));
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(root.path()))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, expectedFiles) << "a temporary file stayed behind";
    }

    TempDir root;
    fs::path out = root / "out.ZDC";
    // Tests that leave more or fewer files in root set this before calling the check.
    std::size_t expectedFiles = 2; // out.ZDC and the design
};

TEST_F(MakeFailure, BadDesignNamesTheKey) {
    // 4294967296 is 2^32, one more than the largest 32-bit value, so the first ID is out of range
    // and the error names it as allowedPlcIds[0].
    WriteJson(root / "design.json", json{{"allowedPlcIds", {4294967296}}});
    ExpectRefusedAndOldFileKept(
        RunZdc({"make", (root / "design.json").string(), "-o", out.string()}), "allowedPlcIds[0]");
}

TEST_F(MakeFailure, InputThatContributesNothingIsNamed) {
    // A boot file that is not a packed input file.
    WriteFile(root / "QCB102003_BT.ZOS", std::string_view("not packed"));
    WriteJson(root / "design.json", json{{"files", {{"boot", "QCB102003_BT.ZOS"}}},
                                         {"options", {{"afterDownload", "PLC Reset"}}}});
    // Three regular files: out.ZDC, design.json and the boot file.
    expectedFiles = 3;
    ExpectRefusedAndOldFileKept(RunZdc({"make", (root / "design.json").string(), "-o", out.string(),
                                        "--program-dir", root.path().string()}),
                                "QCB102003_BT.ZOS");
}

TEST_F(MakeFailure, MissingDesignFile) {
    // Only out.ZDC exists, since no design file was written.
    expectedFiles = 1;
    ExpectRefusedAndOldFileKept(
        RunZdc({"make", (root / "absent.json").string(), "-o", out.string()}), "absent.json");
}

TEST(MakeOutput, FolderThatDoesNotExistIsRefused) {
    TempDir root;
    WriteJson(root / "design.json", json::object());
    const ZdcRun run = RunZdc({"make", (root / "design.json").string(), "-o",
                               (root / "no" / "such" / "out.ZDC").string(), "--program-dir",
                               root.path().string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    // make must not create the missing folders on the way.
    EXPECT_FALSE(fs::exists(root / "no"));
}

TEST(Extract, IdListADesignCannotStateTravelsAsASection) {
    // One ID twice, and a whole ID with two bytes after it: both come from other tools.
    for (const Bytes& ids : {Bytes{1, 0, 0, 0, 1, 0, 0, 0}, Bytes{1, 0, 0, 0, 2, 0}}) {
        TempDir root;
        WriteFile(root / "ids.bin", ids);
        WriteJson(root / "design.json",
                  json{{"embedded", {{"sections", {{"allowedPlcIds", "ids.bin"}}}}}});
        const std::string programDir = root.path().string();
        ASSERT_EQ(RunZdc({"make", (root / "design.json").string(), "-o", (root / "a.ZDC").string(),
                          "--program-dir", programDir})
                      .exitCode,
                  0);
        ASSERT_EQ(
            RunZdc({"extract", (root / "a.ZDC").string(), "-d", (root / "x").string()}).exitCode,
            0);
        const json design = ReadJson(root / "x" / "design.json");
        // The list does not come back as allowedPlcIds in the extracted design, yet making from
        // that design gives a file equal to a.ZDC byte for byte, so the list still reaches b.ZDC
        // unchanged.
        EXPECT_FALSE(design.contains("allowedPlcIds")) << design.dump();
        const ZdcRun again = RunZdc({"make", (root / "x" / "design.json").string(), "-o",
                                     (root / "b.ZDC").string(), "--program-dir", programDir});
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(ReadBytes(root / "b.ZDC"), ReadBytes(root / "a.ZDC"));
    }
}

TEST(Extract, UnreadableFileCreatesNothing) {
    TempDir root;
    WriteFile(root / "junk.ZDC", std::string_view("not a download file"));
    const ZdcRun run =
        RunZdc({"extract", (root / "junk.ZDC").string(), "-d", (root / "x").string()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.err;
    // root holds only junk.ZDC, a count of 1, so neither the target folder nor any scratch folder
    // was left.
    EXPECT_FALSE(fs::exists(root / "x"));
    // No scratch folder stays behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace kvr::test
