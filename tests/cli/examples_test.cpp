// The samples under examples/ that the README's first steps use: each makes a file that
// verifies, with every input the sample ships in it.

#include "cli_fixtures.h"
#include "zdc_process.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace kvr::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Sample {
    const char* folder;
    bool hasMiscFolder; // the enhanced families take fonts, ZPT and ZIL from MISC_*
    std::string keyword;
    std::set<std::string> filledSections;
};

class ExampleDesign : public ::testing::TestWithParam<Sample> {};

TEST_P(ExampleDesign, MakesAFileThatVerifies) {
    const Sample& sample = GetParam();
    const fs::path folder = fs::path(KVR_EXAMPLES_DIR) / sample.folder;
    TempDir out;
    const std::string file = (out / "first.ZDC").string();
    std::vector<std::string> make{"make", (folder / "design.json").string(), "-o", file};
    if (sample.hasMiscFolder)
        make.insert(make.end(), {"--program-dir", folder.string()});

    // No ZDC_PASSWORD: the sample's packed inputs open with the built-in password.
    const ZdcRun made = RunZdc(make);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ZdcRun verified = RunZdc({"verify", "--json", file});
    ASSERT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    const json verdict = json::parse(verified.out);
    EXPECT_TRUE(verdict["contents"]["ok"].get<bool>());
    EXPECT_EQ(verdict["contents"]["note"], "") << "zdc extract would not give a design to make";

    const ZdcRun info = RunZdc({"info", "--json", file});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const json report = json::parse(info.out);
    EXPECT_EQ(report["family"]["keyword"], sample.keyword);
    std::set<std::string> filled;
    for (const json& section : report["sections"])
        if (section["length"].get<std::uint64_t>() > 0)
            filled.insert(section["name"].get<std::string>());
    EXPECT_EQ(filled, sample.filledSections);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ExampleDesign,
    ::testing::Values(Sample{"enhanced-q870",
                             true,
                             "Q870",
                             {"application", "os", "boot", "binaryLibrary", "zpt", "fonts", "zil",
                              "allowedPlcIds"}},
                      Sample{"classic-q6xx", false, "Q6XX", {"application", "os", "fonts"}}),
    [](const auto& param) {
        std::string name = param.param.folder;
        std::erase(name, '-');
        return name;
    });

} // namespace
} // namespace kvr::test
