// The same design made in two folders gives the same file: names are stored as the design
// file writes them, and read from the design's folder.

#include "cli_fixtures.h"
#include "project/plc_family.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Reproducible : public ::testing::TestWithParam<std::int32_t> {
protected:
    // The design with its inputs and program folder in a, copied whole to b.
    Reproducible() {
        fs::copy(a, b, fs::copy_options::recursive);
        for (const fs::path& folder : {a, b})
            WriteFile(folder / "units.csv", "unit,id\nPress-01,305419896\nPress-02,7,8\n");
    }

    static ZdcRun Make(const fs::path& folder, std::vector<std::string> extra) {
        std::vector<std::string> args = {"make", (folder / "design.json").string(), "--program-dir",
                                         (folder / "program").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunZdc(args);
    }

    TempDir root;
    fs::path a = root / "a";
    CliDesign d = MakeCliDesign(GetParam(), a);
    fs::path b = root / "b";
};

TEST_P(Reproducible, TwoFoldersMakeTheSameFile) {
    for (const fs::path& folder : {a, b}) {
        const ZdcRun made = Make(folder, {"-o", (folder / "out.ZDC").string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    EXPECT_EQ(ReadBytes(a / "out.ZDC"), ReadBytes(b / "out.ZDC"));

    // The header holds the names as the design writes them, relative to its folder.
    const ZdcRun info = RunZdc({"info", "--json", (b / "out.ZDC").string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const json names = json::parse(info.out)["names"];
    for (const auto& [slot, name] : d.doc["files"].items()) {
        EXPECT_EQ(names[slot], name) << slot;
        EXPECT_TRUE(fs::path(name.get<std::string>()).is_relative()) << slot;
    }
}

TEST_P(Reproducible, TwoFoldersMakeTheSameUnitFiles) {
    for (const fs::path& folder : {a, b}) {
        const ZdcRun made = Make(folder, {"--units", (folder / "units.csv").string(), "-o",
                                          (folder / "batch").string(), "--quiet"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    for (const char* unit : {"Press-01.ZDC", "Press-02.ZDC"})
        EXPECT_EQ(ReadBytes(a / "batch" / unit), ReadBytes(b / "batch" / unit)) << unit;
}

// Inputs come from the design's folder: another folder's files of the same names are not
// read, and a missing one is reported where it was looked for.
TEST_P(Reproducible, InputsAreReadFromTheDesignsFolder) {
    ASSERT_EQ(Make(a, {"-o", (a / "out.ZDC").string()}).exitCode, 0);
    const std::string app = d.doc["files"]["application"];
    fs::remove(b / app);
    const ZdcRun made = Make(b, {"-o", (b / "out.ZDC").string()});
    EXPECT_EQ(made.exitCode, 2);
    EXPECT_NE(made.err.find((b / app).lexically_normal().string()), std::string::npos) << made.err;
    EXPECT_FALSE(fs::exists(b / "out.ZDC"));
}

INSTANTIATE_TEST_SUITE_P(Families, Reproducible,
                         ::testing::Values(ePT_Q870, ePT_Q6XX, ePT_K40_LARK),
                         [](const auto& p) { return std::to_string(p.param); });

} // namespace
} // namespace kvr::test
