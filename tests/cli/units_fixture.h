#pragma once
// A design and a small table of units in a folder of their own, and zdc make --units run on
// them into root/out.

#include "cli_fixtures.h"
#include "zdc_process.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvr::test {

inline constexpr std::string_view kUnitTable = "unit,id,id\n"
                                               "Press-01,1001\n"
                                               "press-02 , 2002 , 4294967295,\n" // padding cell
                                               "\n"
                                               "Oven_3,0,3003\n";

class UnitsFixture : public ::testing::Test {
protected:
    std::vector<std::string> BatchArgs(const std::vector<std::string>& extra) const {
        std::vector<std::string> args = {
            "make", d.designFile.string(), "--units",       units.string(),
            "-o",   out.string(),          "--program-dir", d.full.programDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    ZdcRun Batch(const std::vector<std::string>& extra) { return RunZdc(BatchArgs(extra)); }

    // Hidden folders beside out that a batch into out makes its files in.
    std::vector<std::filesystem::path> StagingFolders() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(root.path()))
            if (entry.path().filename().string().starts_with(".out.partial-"))
                found.push_back(entry.path());
        return found;
    }

    // The folder holds nothing the batch left behind (the target or a half-made one).
    void ExpectNothingWritten() {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out)));
        EXPECT_TRUE(StagingFolders().empty());
    }

    TempDir root;
    CliDesign d = MakeCliDesign(4, root.path());
    std::filesystem::path units = WriteFile(root / "units.csv", kUnitTable);
    std::filesystem::path out = root / "out";
};

} // namespace kvr::test
