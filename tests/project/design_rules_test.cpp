#include "project/design_rules.h"

#include <gtest/gtest.h>

using namespace kvr;

struct ResetCase {
    int family;
    const char* slot; // "os", "boot", "fpga", "app"
    int command;
    bool userPrompt;
    bool mayMake;
};

class ResetRequirementTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetRequirementTest, SystemFilesNeedResetOrInit) {
    const ResetCase& c = GetParam();
    clsProject p;
    p.SetPlcType(c.family);
    p.AfterDownloadPlcOp = c.command;
    p.UserPrompt = c.userPrompt;
    const std::string slot = c.slot;
    (slot == "os" ? p.OsFileName : slot == "boot" ? p.BootFileName
                                 : slot == "fpga" ? p.FpgaFileName
                                                  : p.AppFileName) = "/f/QCB12345_1.ZOS";
    EXPECT_EQ(CheckResetRequirement(p), c.mayMake);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, ResetRequirementTest,
    ::testing::Values(ResetCase{4, "app", 0, true, true}, ResetCase{4, "boot", 0, true, false},
                      ResetCase{4, "boot", 1, true, false}, ResetCase{4, "boot", 2, true, true},
                      ResetCase{4, "fpga", 3, true, true}, ResetCase{4, "fpga", 0, true, false},
                      ResetCase{5, "fpga", 0, true, true}, // the monochrome editor has no such slot
                      ResetCase{5, "boot", 0, true, false}, ResetCase{0, "os", 0, true, false},
                      ResetCase{0, "boot", 0, true, true}, ResetCase{3, "os", 3, true, true},
                      // without the user prompt the command shown is "Do Nothing"
                      ResetCase{4, "os", 2, false, false}));
