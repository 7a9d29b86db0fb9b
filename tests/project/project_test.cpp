/*
 * Checks clsProject's rules on a fresh design, on emptiness, on the data it reports as held, on
 * Reset and Clear, on the OS/fonts pair each family needs, and on the text that describes a forced
 * comm record. It also checks the 16-byte little-endian layout of CommSettings. Each test builds
 * its own clsProject and sets public fields or calls setters directly. The parameter tables list
 * families and comm records with the result the project must give for each.
 */
#include "project/project.h"

#include <gtest/gtest.h>

using namespace kvr;

TEST(Project, NewProjectHasTheDefaults) {
    clsProject p;
    EXPECT_TRUE(p.IsEmpty());
    // A new project asks the user by default; Reset restores this, as the Reset test shows after
    // setting it false.
    EXPECT_TRUE(p.UserPrompt);
    EXPECT_FALSE(p.HasAppData() || p.HasOsData() || p.HasBootData() || p.HasFpgaData() ||
                 p.HasFontsData());
    EXPECT_FALSE(p.FileHeader()) << "a new design keeps no file's header";
    EXPECT_EQ(p.GetCommSettings(), CommSettings{});
}

TEST(Project, IsEmptyLooksAtNamesDataAndSyncOnly) {
    clsProject p;
    p.FontsFileName = "Fonts_630_x.ZFT";
    p.WithUpload = true;
    p.AfterDownloadPlcOp = 3;
    // FontsFileName, WithUpload and AfterDownloadPlcOp are all set, yet IsEmpty still holds.
    // SyncRTC, OprndsFileName and boot data are each tried alone, and each one is enough to make
    // the project non-empty.
    EXPECT_TRUE(p.IsEmpty());
    p.SyncRTC = true;
    EXPECT_FALSE(p.IsEmpty());
    p.SyncRTC = false;
    p.OprndsFileName = "x";
    EXPECT_FALSE(p.IsEmpty());
    p.OprndsFileName.clear();
    p.SetBootData({1, 2});
    EXPECT_FALSE(p.IsEmpty());
}

TEST(Project, OneByteContentCountsAsAbsent) {
    clsProject p;
    // A single byte of application data counts as no data for both HasAppData and IsEmpty. Two
    // bytes is the least that counts as present.
    p.SetAppData({7});
    EXPECT_FALSE(p.HasAppData());
    EXPECT_TRUE(p.IsEmpty());
    p.SetAppData({7, 8});
    EXPECT_TRUE(p.HasAppData());
}

TEST(Project, ResetKeepsFamilyTaskSelectionAndCommRecordButNoHeader) {
    clsProject p;
    CommSettings comm;
    comm.Baudrate = 115200;
    comm.ConnectionType = 1;
    p.SetPlcType(ePT_Q455);
    p.SetCommSettings(comm);
    p.AllowSelectTask = true;
    p.AppFileName = "/x/app.QDF";
    p.UserPrompt = false;
    p.SetOsData({1, 2, 3});
    p.LetAllowedPlcIds({1, 0, 0, 0});
    p.SetFileHeader(FileHeaderBytes{0x42});

    // Reset keeps the PLC type, the comm record and AllowSelectTask. It clears file names, held
    // data, allowed PLC ids and the file header, and sets UserPrompt back to true.
    p.Reset();

    EXPECT_TRUE(p.AllowSelectTask);
    EXPECT_EQ(p.PlcType(), ePT_Q455);
    EXPECT_EQ(p.GetCommSettings(), comm);
    EXPECT_TRUE(p.UserPrompt);
    EXPECT_TRUE(p.AppFileName.empty());
    EXPECT_FALSE(p.HasOsData());
    EXPECT_TRUE(p.AllowedPlcIds().empty());
    EXPECT_FALSE(p.FileHeader());
}

TEST(Project, ClearDropsNameAndContent) {
    clsProject p;
    p.BootFileName = "/a/QCB12345_1.ZOS";
    p.SetBootData({1, 2});
    p.ClearBootFile();
    EXPECT_TRUE(p.BootFileName.empty());
    EXPECT_FALSE(p.HasBootData());
}

struct PairCase {
    int family;
    bool os;
    bool fonts;
    bool valid;
};

class OsFontsPairTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(OsFontsPairTest, ClassicFamiliesNeedBothOrNeither) {
    const PairCase& c = GetParam();
    clsProject p;
    p.SetPlcType(c.family);
    if (c.os)
        p.OsFileName = "/x/OS.ZOS";
    if (c.fonts)
        p.FontsFileName = "/x/F.ZFT";
    EXPECT_EQ(p.IsOsFontsPairValid(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Families, OsFontsPairTest,
    ::testing::Values(PairCase{3, true, false, false}, PairCase{3, false, true, false},
                      PairCase{3, true, true, true}, PairCase{7, false, false, true},
                      PairCase{0, true, false, true}, PairCase{4, true, false, true},
                      PairCase{17, false, false, false}, PairCase{-1, false, false, false}));

struct DescriptionCase {
    bool forced;
    std::uint8_t type;
    std::uint8_t port;
    std::int32_t baud;
    std::uint8_t net;
    std::int16_t fav;
    const char* text;
};

class CommDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(CommDescriptionTest, DescribesTheForcedRecord) {
    const DescriptionCase& c = GetParam();
    clsProject p;
    CommSettings s;
    s.ConnectionType = c.type;
    s.CommPort = c.port;
    s.Baudrate = c.baud;
    s.NetworkID = c.net;
    s.EthernetFavoritesID = c.fav;
    s.TimeOut = 1000;
    s.NumRetries = 3;
    p.SetCommSettings(s);
    p.DoNotSetComm = c.forced;
    EXPECT_EQ(p.GetCommDescription(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Records, CommDescriptionTest,
    ::testing::Values(
        DescriptionCase{true, 0, 1, 9600, 0, 2, "COM 1, 9600, Direct Connection"},
        DescriptionCase{true, 0, 1, 9600, 5, 2, "COM 1, 9600, Net ID = 5"},
        DescriptionCase{true, 0, 12, 115200, 12, 2, "COM 12, 115200, Net ID = 12"},
        DescriptionCase{true, 1, 1, 9600, 0, 2, "Ethernet connection, index in favorites: 1"},
        DescriptionCase{true, 1, 1, 9600, 0, 0, "Ethernet connection, index in favorites: -1"},
        DescriptionCase{true, 2, 1, 9600, 0, 2, ""}, DescriptionCase{true, 9, 1, 9600, 0, 2, ""},
        DescriptionCase{false, 0, 1, 9600, 0, 2, ""}));

TEST(CommSettingsRecord, LaysOutSixteenLittleEndianBytes) {
    // The values fill two 4-byte fields, two 2-byte fields and four single bytes, in that order.
    // For example, 9600 is 0x2580 and is written as 80 25 00 00, 1000 becomes E8 03 00 00, and -2
    // as a 16-bit value becomes FE FF. FromBytes must read the same 16 bytes back into an equal
    // record.
    CommSettings s{9600, 1000, -2, 2, 3, 1, 0, 7};
    auto b = s.ToBytes();
    const std::array<std::uint8_t, 16> expected = {0x80, 0x25, 0, 0, 0xE8, 0x03, 0, 0,
                                                   0xFE, 0xFF, 2, 0, 3,    1,    0, 7};
    EXPECT_EQ(b, expected);
    EXPECT_EQ(CommSettings::FromBytes(b.data()), s);
}
