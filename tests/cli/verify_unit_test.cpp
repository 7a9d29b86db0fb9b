// zdc verify --unit-id: whether the unit may take the file (its allowed-ID list is empty or
// holds the ID), answered with the contents and the signature in one run, with the exit
// code and the JSON fields plant scripts read.

#include "cli_fixtures.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// SetUp builds two files from one design: listed keeps the fixture's allowed IDs, and anyUnit has
// an empty list.
class VerifyUnit : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's design allows 305419896 and 2147483649.
        ASSERT_EQ(Make(d.designFile, listed), 0);
        json open = d.doc;
        // An empty array means the file is for any unit.
        open["allowedPlcIds"] = json::array();
        const fs::path openDesign = root / "open.json";
        WriteJson(openDesign, open);
        ASSERT_EQ(Make(openDesign, anyUnit), 0);
    }

    // Returns the exit code so SetUp can ASSERT on it, while the EXPECT prints zdc's standard
    // error.
    int Make(const fs::path& design, const fs::path& file) {
        const ZdcRun run = RunZdc({"make", design.string(), "-o", file.string(), "--program-dir",
                                   d.full.programDir.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.exitCode;
    }

    // Members initialise in declaration order: root must come first because d and both paths are
    // built from it.
    TempDir root;
    CliDesign d = MakeCliDesign(4, root.path());
    fs::path listed = root / "Listed.ZDC";
    fs::path anyUnit = root / "Any.ZDC";
};

TEST_F(VerifyUnit, UnitIdIsReadAsTheIdFieldReadsIt) {
    struct Case {
        const char* name;
        fs::path file;
        std::string id;
        int exitCode;
    };
    // 2147483649 is 0x80000001, with the top bit of 32 set. 4294967295 is the largest ID accepted
    // and 4294967296 is a usage error, exit 2. Leading zeros still read as the listed ID.
    const std::vector<Case> cases = {
        {"listed", listed, "305419896", 0},
        {"listed, the largest bit set", listed, "2147483649", 0},
        {"leading zeros dropped", listed, "000305419896", 0},
        {"not listed", listed, "305419897", 1},
        {"empty list takes any unit", anyUnit, "7", 0},
        {"largest ID, empty list", anyUnit, "4294967295", 0},
        {"above the largest ID", anyUnit, "4294967296", 2},
        {"a sign", anyUnit, "-7", 2},
        {"text after the digits", anyUnit, "7 units", 2},
        {"no digit", anyUnit, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZdcRun run = RunZdc({"verify", c.file.string(), "--unit-id", c.id});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        // A yes on standard output; a no or a usage error on standard error.
        const std::string& said = c.exitCode == 0 ? run.out : run.err;
        // Exit 0 means yes, exit 1 means not listed, and exit 2 means the text was no ID, so each
        // expects its own wording.
        const char* expected = c.exitCode == 0   ? "may take it"
                               : c.exitCode == 1 ? "not in the file's allowed-ID list"
                                                 : "not a unit ID";
        EXPECT_NE(said.find(expected), std::string::npos) << said;
    }
}

TEST_F(VerifyUnit, JsonGivesEachAnswerInItsOwnField) {
    // 1001 is not listed and no -p is given, so the signature field is null. The contents check
    // passes, but the overall answer is no.
    const ZdcRun no = RunZdc({"verify", "--json", listed.string(), "--unit-id", "1001"});
    EXPECT_EQ(no.exitCode, 1);
    const json answer = json::parse(no.out);
    EXPECT_FALSE(answer["ok"]);
    EXPECT_TRUE(answer["contents"]["ok"]);
    EXPECT_TRUE(answer["signature"].is_null());
    EXPECT_EQ(answer["unit"]["id"], 1001);
    EXPECT_FALSE(answer["unit"]["ok"]);
    // The allowed IDs are reported in the order the design lists them.
    EXPECT_EQ(answer["unit"]["allowedIds"], json::array({305419896u, 2147483649u}));
    EXPECT_NE(answer["unit"]["reason"].get<std::string>().find("1001"), std::string::npos);

    // The unit may take it, but no key signed it: no, and the signature field says why.
    const fs::path pub = root / "k.pub";
    ASSERT_EQ(
        RunZdc({"keygen", "-p", pub.string(), "-s", (root / "k.key").string(), "--no-passphrase"})
            .exitCode,
        0);
    // With -p but no signature, the unit check passes and the overall answer is still no, with
    // exit 1.
    const ZdcRun unsignedFile =
        RunZdc({"verify", "--json", listed.string(), "--unit-id", "305419896", "-p", pub.string()});
    EXPECT_EQ(unsignedFile.exitCode, 1);
    const json unsignedAnswer = json::parse(unsignedFile.out);
    EXPECT_FALSE(unsignedAnswer["ok"]);
    EXPECT_TRUE(unsignedAnswer["unit"]["ok"]);
    EXPECT_EQ(unsignedAnswer["signature"]["outcome"], "none");

    // Signed, and the unit listed: yes on all three.
    ASSERT_EQ(RunZdc({"sign", listed.string(), "-s", (root / "k.key").string()}).exitCode, 0);
    const ZdcRun yes =
        RunZdc({"verify", "--json", listed.string(), "--unit-id", "305419896", "-p", pub.string()});
    EXPECT_EQ(yes.exitCode, 0) << yes.err;
    EXPECT_TRUE(json::parse(yes.out)["ok"]);
}

TEST_F(VerifyUnit, DamagedFileIsForNoUnitAndEachOfSeveralFilesIsAnswered) {
    Bytes damaged = ReadBytes(listed);
    // Cutting the file in half leaves contents that cannot be read.
    damaged.resize(damaged.size() / 2);
    const fs::path broken = WriteFile(root / "Broken.ZDC", damaged);
    // With unit 7, anyUnit passes, listed fails because 7 is not listed, and broken fails on its
    // contents. One failure gives exit 1, and the JSON is an array in argument order.
    const ZdcRun run = RunZdc(
        {"verify", "--json", anyUnit.string(), listed.string(), broken.string(), "--unit-id", "7"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const json answers = json::parse(run.out);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0]["ok"]);
    EXPECT_TRUE(answers[0]["unit"]["ok"]);
    EXPECT_FALSE(answers[1]["unit"]["ok"]);
    EXPECT_FALSE(answers[2]["contents"]["ok"]);
    EXPECT_FALSE(answers[2]["unit"]["ok"]);
    // No list could be read from the damaged file, so allowedIds is null rather than empty, which
    // would mean any unit.
    EXPECT_TRUE(answers[2]["unit"]["allowedIds"].is_null());
}

} // namespace
} // namespace kvr::test
