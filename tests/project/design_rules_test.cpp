/*
 * Exercises three checks a design must pass before it is made. CheckResetRequirement weighs the
 * family, the slot that holds a system file, the after-download command and the user prompt.
 * CheckForcedEthernetFavorites refuses forced Ethernet settings that have no favourites bytes.
 * CheckStorableName limits a file name to Windows-1252 text of at most 256 bytes. Each check runs
 * as a value-parameterised suite, with one design per case.
 */
#include "project/design_rules.h"

#include <gtest/gtest.h>

using namespace kvr;

// One design: its family value, the slot that receives a file, the after-download command, whether
// the user is prompted, and whether the design may be made.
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
    // The conditional picks which file-name field of the project is assigned, so each case fills
    // exactly one slot and leaves the others empty.
    const std::string slot = c.slot;
    (slot == "os"     ? p.OsFileName
     : slot == "boot" ? p.BootFileName
     : slot == "fpga" ? p.FpgaFileName
                      : p.AppFileName) = "/f/QCB12345_1.ZOS";
    EXPECT_EQ(CheckResetRequirement(p), c.mayMake);
}

// As the cases show, the application file is allowed with command 0. Boot, FPGA or O/S files in
// slots the family offers need command 2 or 3, and commands 0 and 1 refuse them. A file in a slot
// the family does not offer, such as boot for family 0, does not block making.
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

struct FavoritesCase {
    const char* name;
    bool forced;
    int connectionType;
    std::size_t favoritesBytes;
    bool mayMake;
};

class ForcedEthernetTest : public ::testing::TestWithParam<FavoritesCase> {};

TEST_P(ForcedEthernetTest, NeedsTheFavouritesList) {
    const FavoritesCase& c = GetParam();
    clsProject p;
    p.DoNotSetComm = c.forced;
    CommSettings settings{};
    settings.ConnectionType = static_cast<std::uint8_t>(c.connectionType);
    p.SetCommSettings(settings);
    // Builds a favourites buffer of the case's length with every byte 0x41; the cases vary only
    // that length.
    p.LetEthFavorites(Bytes(c.favoritesBytes, 0x41));
    const Result<void> checked = CheckForcedEthernetFavorites(p);
    EXPECT_EQ(checked.ok(), c.mayMake);
    // A refusal must carry InvalidArgument and a message naming the missing favourites list.
    if (!checked.ok()) {
        EXPECT_EQ(checked.error().code, ErrorCode::InvalidArgument);
        EXPECT_NE(checked.error().message.find("without an Ethernet favourites list"),
                  std::string::npos);
    }
}

// Only forced settings with connection type 1 and an empty list are refused. A one-byte list
// already passes, and unforced or serial settings pass with no list at all.
INSTANTIATE_TEST_SUITE_P(Designs, ForcedEthernetTest,
                         ::testing::Values(FavoritesCase{"ForcedWithout", true, 1, 0, false},
                                           // the writer carries a single byte
                                           FavoritesCase{"ForcedWithOneByte", true, 1, 1, true},
                                           FavoritesCase{"NotForced", false, 1, 0, true},
                                           FavoritesCase{"ForcedSerial", true, 0, 0, true}),
                         [](const auto& p) { return std::string(p.param.name); });

struct NameCase {
    const char* name;
    std::string text;
    const char* refusal; // nullptr: stored
};

class StorableNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(StorableNameTest, Windows1252AndTheFieldLength) {
    const NameCase& c = GetParam();
    const Result<void> checked = CheckStorableName(c.text, "O/S file name");
    ASSERT_EQ(checked.ok(), c.refusal == nullptr);
    if (c.refusal) {
        // rfind with position 0 can match only at the start, so this asserts that the message
        // begins with the expected refusal text.
        EXPECT_EQ(checked.error().message.rfind(c.refusal, 0), 0u) << checked.error().message;
    }
}

// In FullField, 255 ASCII bytes plus é (two bytes in UTF-8 but one in Windows-1252) count as 256
// and fit. In OneByteOver, 257 bytes exceed the limit of 256, and the message reports both
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Names, StorableNameTest,
    ::testing::Values(
        NameCase{"Empty", "", nullptr}, NameCase{"Plain", "/f/QCO12345_1.ZOS", nullptr},
        // é and € have single bytes in Windows-1252; the length counts those bytes
        NameCase{"Windows1252", "/f/Caf\xC3\xA9\xE2\x82\xAC.ZOS", nullptr},
        NameCase{"FullField", std::string(255, 'a') + "\xC3\xA9", nullptr},
        NameCase{"OneByteOver", std::string(257, 'a'),
                 "O/S file name is too long to be stored: 257 characters, at most 256 fit"},
        NameCase{"OutsideWindows1252", "/f/\xE7\xA8\x8B.ZOS",
                 "O/S file name cannot be stored: it holds characters outside Windows-1252"}),
    [](const auto& p) { return std::string(p.param.name); });
