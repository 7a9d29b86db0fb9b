// The design file read in-process: what absent keys mean, how values map onto the design,
// and every refusal naming its key.

#include "design_json/design_json.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace kvr::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each test gets a fresh TempDir holding the inputs the designs name: an application image, three
// packed inputs named as boot, O/S and binary-library files, a classic O/S with its fonts, a
// 16-byte favourites file, an empty one and a one-byte file. The member dir is constructed before
// the constructor body runs, so the files can be written into it there.
class DesignJsonTest : public ::testing::Test {
protected:
    DesignJsonTest() {
        WriteFile(dir / "APP.QDF", MakeEnhancedAppImage());
        MakePackedInputFile(dir / "QCB102003_BT.ZOS", PatternBytes(64, 1), true);
        MakePackedInputFile(dir / "QCO302107_OS.ZOS", PatternBytes(64, 2), true);
        MakePackedInputFile(dir / "QCF200104_FP.ZOS", PatternBytes(64, 6), true);
        MakePackedInputFile(dir / "630_OS_v1_20315.ZOS", PatternBytes(64, 3), false);
        WriteFile(dir / "Fonts_630_20315.ZFT", PatternBytes(32, 4));
        WriteFile(dir / "fav.nfv", PatternBytes(16, 5));
        WriteFile(dir / "empty.nfv", Bytes{});
        WriteFile(dir / "one.bin", Bytes{7});
    }

    // json::parse throws on bad syntax, so every text given here must be valid JSON. Only
    // DesignFromJson's own refusals come back as a failed Result, read with the temp folder as the
    // design's folder.
    Result<clsProject> Read(const std::string& text) {
        return kvr::DesignFromJson(json::parse(text), dir.path());
    }

    TempDir dir;
};

TEST_F(DesignJsonTest, AbsentKeysTakeTheDefaultsOfANewProject) {
    // An empty object names nothing, so each field checked below must equal what a default-built
    // clsProject holds.
    auto made = Read("{}");
    ASSERT_TRUE(made.ok()) << made.error().message;
    clsProject fresh;
    const clsProject& p = *made;
    // A design without "family" is a Q870 one. Refusal cases below without a family are judged by
    // the Q870 rules for that reason.
    EXPECT_EQ(p.PlcType(), ePT_Q870);
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.UserPrompt, fresh.UserPrompt);
    EXPECT_FALSE(p.DoNotSetComm);
    EXPECT_EQ(p.GetCommSettings(), CommSettings{});
    EXPECT_EQ(p.AfterDownloadPlcOp, 0);
    EXPECT_TRUE(p.AllowedPlcIds().empty());
    EXPECT_TRUE(p.EthFavorites().empty());
    EXPECT_EQ(p.FileHeader(), fresh.FileHeader());
}

TEST_F(DesignJsonTest, FamilyIsAKeywordInAnyCaseOrAValue) {
    // Text is a keyword matched without regard to case, so "q870" gives 4 and "nxf_rm15" gives 10.
    // A number is the family value itself, so 0 and 16 are taken as they are.
    const std::pair<json, std::int32_t> kCases[] = {
        {"q870", 4}, {"LB72-OEM", 15}, {"nxf_rm15", 10}, {0, 0}, {16, 16}};
    for (const auto& [family, value] : kCases) {
        auto made = kvr::DesignFromJson(json{{"family", family}}, dir.path());
        ASSERT_TRUE(made.ok()) << family << ": " << made.error().message;
        EXPECT_EQ(made->PlcType(), value) << family;
    }
}

TEST_F(DesignJsonTest, RelativePathsStartAtTheDesignFolderAndAreStoredAsWritten) {
    // afterDownload is "PLC Reset" because an O/S input makes the designer's rules demand a
    // restart. Without it this read would be refused.
    auto made = Read(R"({"files": {"application": "sub/../APP.QDF",
                                    "os": ")" +
                     (dir / "QCO302107_OS.ZOS").string() + R"("},
                         "options": {"afterDownload": "PLC Reset"}})");
    ASSERT_TRUE(made.ok()) << made.error().message;
    // The text as written is what the project stores. Resolution against the folder happens only
    // when InputPath is asked.
    EXPECT_EQ(made->AppFileName, "sub/../APP.QDF");
    EXPECT_EQ(made->OsFileName, (dir / "QCO302107_OS.ZOS").string());
    // Read from the design's folder.
    EXPECT_EQ(made->InputPath(made->AppFileName), dir / "APP.QDF");
    EXPECT_EQ(made->InputPath(made->OsFileName), dir / "QCO302107_OS.ZOS");
}

TEST_F(DesignJsonTest, CommunicationPresentIsForcedWithTheDialogDefaults) {
    // Giving the communication object at all forces the settings (DoNotSetComm), even with only
    // commPort and networkId. The keys left out take the dialog defaults checked below, such as
    // 9600 baud and 1000 ms.
    auto forced = Read(R"({"communication": {"commPort": 2, "networkId": 12}})");
    ASSERT_TRUE(forced.ok()) << forced.error().message;
    EXPECT_TRUE(forced->DoNotSetComm);
    const CommSettings& c = forced->GetCommSettings();
    EXPECT_EQ(c.Baudrate, 9600);
    EXPECT_EQ(c.TimeOut, 1000);
    EXPECT_EQ(c.EthernetLocalPort, 0);
    EXPECT_EQ(c.EthernetFavoritesID, 2);
    EXPECT_EQ(c.NumRetries, 3);
    EXPECT_EQ(c.CommPort, 2);
    EXPECT_EQ(c.ConnectionType, 0);
    EXPECT_EQ(c.NetworkID, 12);
    EXPECT_EQ(forced->GetCommDescription(), "COM 2, 9600, Net ID = 12");

    // null counts as an absent key: nothing is forced and the default settings stay.
    auto notForced = Read(R"({"communication": null})");
    ASSERT_TRUE(notForced.ok());
    EXPECT_FALSE(notForced->DoNotSetComm);
    EXPECT_EQ(notForced->GetCommSettings(), CommSettings{});
}

TEST_F(DesignJsonTest, EthernetTakesTheFavouritesFileWhole) {
    // Connection type 1 is Ethernet, which needs the favourites file. The file's 16 bytes are
    // stored byte for byte.
    auto made =
        Read(R"({"communication": {"connectionType": 1, "ethernetFavoritesFile": "fav.nfv"}})");
    ASSERT_TRUE(made.ok()) << made.error().message;
    EXPECT_EQ(made->EthFavorites(), PatternBytes(16, 5));
    EXPECT_EQ(made->GetCommDescription(), "Ethernet connection, index in favorites: 1");
}

TEST_F(DesignJsonTest, AllowedIdsAreStoredFourBytesEachLeastSignificantFirst) {
    // Traced: 305419896 is 0x12345678 and is stored as 78 56 34 12. 4294967295, the largest 32-bit
    // value, gives four 0xFF bytes.
    auto made = Read(R"({"allowedPlcIds": [1, 4294967295, 305419896]})");
    ASSERT_TRUE(made.ok()) << made.error().message;
    EXPECT_EQ(made->AllowedPlcIds(),
              (Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}));
}

TEST_F(DesignJsonTest, AfterDownloadTakesTheListTextOrTheValue) {
    // "PLC Run", its lower-case form and the value 1 all map to command 1, so the list text is
    // matched without regard to case.
    for (const char* value : {R"("PLC Run")", "1", R"("plc run")"}) {
        auto made = Read(std::string(R"({"options": {"afterDownload": )") + value + "}}");
        ASSERT_TRUE(made.ok()) << value << ": " << made.error().message;
        EXPECT_EQ(made->AfterDownloadPlcOp, 1) << value;
    }
}

TEST_F(DesignJsonTest, EmbeddedSectionsAndHeaderValuesFillTheDesignAsAnOpenedOne) {
    WriteFile(dir / "os.bin", PatternBytes(50, 6));
    // With an embedded os section, files.os is only the stored name and the bytes come from
    // os.bin. osPrefix is the four hex bytes 0A 0B 0C 0D in mixed case, placed at offset 20, so a
    // little-endian read gives 0x0d0c0b0a. osVersion fills three 16-bit fields at 70, 72 and 74.
    // reserved1880 is 20 bytes, covering offsets 1880 to 1899.
    auto made = Read(R"({"files": {"os": "C:\\old\\QCO302107_OS.ZOS"},
                         "options": {"afterDownload": "PLC Init"},
                         "embedded": {"sections": {"os": "os.bin"},
                                      "header": {"osPrefix": "0A0b0c0d", "osVersion": [3, 21, 7],
                                                 "reserved1880": "ff000000000000000000000000000000000000ee"}}})");
    ASSERT_TRUE(made.ok()) << made.error().message;
    // An embedded slot keeps its name as the file carried it: nothing is read from there.
    EXPECT_EQ(made->OsFileName, "C:\\old\\QCO302107_OS.ZOS");
    EXPECT_EQ(made->OsData(), PatternBytes(50, 6));
    ASSERT_TRUE(made->FileHeader());
    const FileHeaderBytes& h = *made->FileHeader();
    EXPECT_EQ(ReadU32(&h[20]), 0x0d0c0b0au);
    EXPECT_EQ(ReadI16(&h[70]), 3);
    EXPECT_EQ(ReadI16(&h[72]), 21);
    EXPECT_EQ(ReadI16(&h[74]), 7);
    EXPECT_EQ(h[1880], 0xFF);
    EXPECT_EQ(h[1899], 0xEE);
}

TEST_F(DesignJsonTest, StoredNamesAreKeptAsTheyAreAndNeverLookedFor) {
    // Names under embedded.names are stored exactly as written, ".." and line feed included, with
    // their NameOnly flag set. The O/S given under files stays an ordinary input, found in the
    // design folder. afterDownload 2 satisfies the restart rule that the boot and O/S slots bring.
    auto made = Read(R"({"files": {"os": "QCO302107_OS.ZOS"}, "options": {"afterDownload": 2},
                         "embedded": {"names": {"application": "../../APP.QDF",
                                                "boot": "C:\\x\nQCB.ZOS", "fonts": "F.ZFT"}}})");
    ASSERT_TRUE(made.ok()) << made.error().message;
    EXPECT_EQ(made->AppFileName, "../../APP.QDF"); // not resolved against the folder
    EXPECT_EQ(made->BootFileName, "C:\\x\nQCB.ZOS");
    EXPECT_EQ(made->FontsFileName, "F.ZFT"); // in place of the MISC folder's name
    EXPECT_TRUE(made->NameOnly.app && made->NameOnly.boot && made->NameOnly.fonts);
    EXPECT_FALSE(made->NameOnly.os);
    EXPECT_EQ(made->OsFileName, "QCO302107_OS.ZOS");
    EXPECT_EQ(made->InputPath(made->OsFileName), dir / "QCO302107_OS.ZOS");
}

struct RefusedCase {
    const char* name;
    const char* design;
    const char* messageStart;        // the key, then what is wrong
    const char* nextFault = nullptr; // the start of a second line, when there is a second fault
};

// Combines the fixture's inputs with a RefusedCase, so refusals that depend on a file's content or
// absence can be tested.
class DesignJsonRefusal : public DesignJsonTest,
                          public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DesignJsonRefusal, NamesTheKey) {
    auto made = Read(GetParam().design);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().code, ErrorCode::InvalidArgument);
    const std::string& message = made.error().message;
    // rfind with a start position of 0 can only match at 0, so this checks that the message starts
    // with messageStart.
    EXPECT_EQ(message.rfind(GetParam().messageStart, 0), 0u) << message;
    // Every fault is found, each on a line of its own.
    const std::size_t lineEnd = message.find('\n');
    if (GetParam().nextFault == nullptr) {
        EXPECT_EQ(lineEnd, std::string::npos) << message;
    } else {
        ASSERT_NE(lineEnd, std::string::npos) << message;
        // The second line must start right after the first line feed, and no third line may
        // follow.
        EXPECT_EQ(message.rfind(GetParam().nextFault, lineEnd + 1), lineEnd + 1) << message;
        EXPECT_EQ(message.find('\n', lineEnd + 1), std::string::npos) << message;
    }
}

// Each message starts with the dotted path of the key at fault, with array items given by index.
// For example, [7, 8, 7] is refused at index 2, where 7 repeats, 4294967296 is one past the 32-bit
// field, and 32768 is one past the largest signed 16-bit value. Cases that check only a key and
// colon leave the rest of the message to the failed file read. A family written as list text,
// "NXF-RM15", is refused, while the underscore keyword is accepted.
const RefusedCase kRefused[] = {
    // Shape and types.
    {"UnknownKey", R"({"bogus": 1})", "bogus: unknown key"},
    {"UnknownNestedKey", R"({"options": {"sync": true}})", "options.sync: unknown key"},
    {"NotAnObject", R"({"files": []})", "files: must be an object"},
    {"BooleanAsText", R"({"options": {"syncRtc": "yes"}})",
     "options.syncRtc: must be true or false"},
    {"PathAsNumber", R"({"files": {"application": 5}})", "files.application: must be a text"},
    {"IdAsFraction", R"({"allowedPlcIds": [1.5]})", "allowedPlcIds[0]: must be a whole number"},
    // Ranges.
    {"IdAboveItsField", R"({"allowedPlcIds": [1, 4294967296]})",
     "allowedPlcIds[1]: 4294967296 is out of range"},
    {"NegativeId", R"({"allowedPlcIds": [-1]})", "allowedPlcIds[0]: -1 is out of range"},
    {"IdTwice", R"({"allowedPlcIds": [7, 8, 7]})", "allowedPlcIds[2]: 7 is already in the list"},
    {"HugeId", R"({"allowedPlcIds": [18446744073709551615]})",
     "allowedPlcIds[0]: 18446744073709551615 is out of range"},
    {"PortBeyondSixteenBitsSigned", R"({"communication": {"ethernetLocalPort": 32768}})",
     "communication.ethernetLocalPort: 32768 is out of range"},
    {"CommPortBeyondItsByte", R"({"communication": {"commPort": 256}})",
     "communication.commPort: 256 is out of range"},
    {"CommandBeyondTheList", R"({"options": {"afterDownload": 4}})",
     "options.afterDownload: 4 is out of range"},
    {"CommandNotInTheList", R"({"options": {"afterDownload": "Reboot"}})",
     "options.afterDownload: \"Reboot\" is not a command"},
    // Families.
    {"ListTextIsNoKeyword", R"({"family": "NXF-RM15"})",
     "family: \"NXF-RM15\" is not a family keyword"},
    {"ValueOutsideTheTable", R"({"family": 17})", "family: 17 is not a family value"},
    {"FamilyThatCannotBeOpened", R"({"family": 1})",
     "family: Projects for Q210-12 PLC type are not supported."},
    // Inputs.
    {"MissingInputFile", R"({"files": {"application": "missing.QDF"}})", "files.application: "},
    {"EmptyFavouritesFile",
     R"({"communication": {"connectionType": 1, "ethernetFavoritesFile": "empty.nfv"}})",
     "communication.ethernetFavoritesFile: "},
    {"OneByteSectionCountsAsAbsent", R"({"embedded": {"sections": {"application": "one.bin"}}})",
     "embedded.sections.application: "},
    {"IdsGivenTwice",
     R"({"allowedPlcIds": [1], "embedded": {"sections": {"allowedPlcIds": "fav.nfv"}}})",
     "allowedPlcIds: given twice"},
    {"StoredNameAlsoAnInput",
     R"({"files": {"application": "APP.QDF"}, "embedded": {"names": {"application": "A.QDF"}}})",
     "files.application: given twice (also as embedded.names.application)"},
    {"StoredNameOfAnEmbeddedSection",
     R"({"embedded": {"sections": {"os": "fav.nfv"}, "names": {"os": "QCO302107_OS.ZOS"}}})",
     "embedded.names.os: only for a slot without a section"},
    {"StoredNameOfNoSlot", R"({"embedded": {"names": {"zpt": "a.zpt"}}})",
     "embedded.names.zpt: unknown key"},
    {"StoredNameAsNumber", R"({"embedded": {"names": {"os": 1}}})",
     "embedded.names.os: must be a text"},
    {"PrefixNotHex", R"({"embedded": {"header": {"osPrefix": "0a0b0c0"}}})",
     "embedded.header.osPrefix: must be 8 hex digits"},
    // The designer's rules.
    {"ResetRequirement", R"({"files": {"boot": "QCB102003_BT.ZOS"}})",
     "options.afterDownload: set options.afterDownload to \"PLC Reset\" or \"PLC Init\": the "
     "PLC must restart"},
    {"OsWithoutFontsInAClassicFamily",
     R"({"family": "Q6XX", "files": {"os": "630_OS_v1_20315.ZOS"}, "options": {"afterDownload": 2}})",
     "files.fonts: the Q6XX family needs a fonts file"},
    {"FontsWithoutOsInAClassicFamily",
     R"({"family": "Q6XX", "files": {"fonts": "Fonts_630_20315.ZFT"}})",
     "files.os: the Q6XX family needs an O/S file"},
    {"SlotTheFamilyLacks",
     R"({"family": "Q6XX", "files": {"boot": "QCB102003_BT.ZOS"}, "options": {"afterDownload": 2}})",
     "files.boot: the Q6XX family has no boot file"},
    {"FontsOfAnEnhancedFamily", R"({"files": {"fonts": "Fonts_630_20315.ZFT"}})",
     "files.fonts: the Q870 family takes its fonts from its MISC folder"},
    {"StoredNameOfASlotTheFamilyLacks",
     R"({"family": "Q6XX", "embedded": {"names": {"boot": "QCB102003_BT.ZOS"}},
         "options": {"afterDownload": 2}})",
     "embedded.names.boot: the Q6XX family has no boot file"},
    {"StoredOsNameWithoutFontsInAClassicFamily",
     R"({"family": "Q6XX", "embedded": {"names": {"os": "630_OS_v1_20315.ZOS"}},
         "options": {"afterDownload": 2}})",
     "files.fonts: the Q6XX family needs a fonts file"},
    {"OptionTheFamilyLacks", R"({"family": "K40_LARK", "options": {"backupDlus": true}})",
     "options.backupDlus: the K40_LARK family has no such option"},
    {"UploadWithoutBackup", R"({"options": {"withUpload": true}})",
     "options.backupDlus: must be true while options.withUpload is true"},
    {"CommandWithoutUserPrompt",
     R"({"options": {"userPrompt": false, "afterDownload": "PLC Reset"}})",
     "options.afterDownload: must be \"Do Nothing\""},
    {"ListenConnection", R"({"communication": {"connectionType": 2}})",
     "communication.connectionType: Invalid Connection Type: 'TCP/IP (Listen)'"},
    {"EthernetForQ210",
     R"({"family": "Q210", "communication": {"connectionType": 1, "ethernetFavoritesFile": "fav.nfv"}})",
     "communication.connectionType: Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10"},
    {"EthernetWithoutFavourites", R"({"communication": {"connectionType": 1}})",
     "communication.ethernetFavoritesFile: Ethernet connection (connection type 1) forced "
     "without an Ethernet favourites list"},
    {"BootOverANetwork",
     R"({"files": {"boot": "QCB102003_BT.ZOS"}, "options": {"afterDownload": 2},
         "communication": {"networkId": 5}})",
     "files.boot: cannot be loaded while the forced communication settings are not a direct"},
    // Every serial-only slot is named, in the editor's order, a line each.
    {"BootAndBinaryLibraryOverEthernet",
     R"({"files": {"boot": "QCB102003_BT.ZOS", "binaryLibrary": "QCF200104_FP.ZOS"},
         "options": {"afterDownload": 2},
         "communication": {"connectionType": 1, "ethernetFavoritesFile": "fav.nfv"}})",
     "files.boot: cannot be loaded while the forced communication settings are not a direct",
     "files.binaryLibrary: cannot be loaded while"},
    {"BinaryLibraryOverEthernet",
     R"({"files": {"binaryLibrary": "QCF200104_FP.ZOS"}, "options": {"afterDownload": 2},
         "communication": {"connectionType": 1, "ethernetFavoritesFile": "fav.nfv"}})",
     "files.binaryLibrary: cannot be loaded while the forced communication settings are not"},
    {"ClassicOsOverANetwork",
     R"({"family": "Q6XX", "files": {"os": "630_OS_v1_20315.ZOS", "fonts": "Fonts_630_20315.ZFT"},
         "options": {"afterDownload": 2}, "communication": {"networkId": 5}})",
     "files.os: cannot be loaded while the forced communication settings are not a direct",
     "files.fonts: cannot be loaded while"},
};

// The case name becomes the test's name. gtest needs these to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Design, DesignJsonRefusal, ::testing::ValuesIn(kRefused),
                         [](const auto& param) { return std::string(param.param.name); });

// The text stops after a line feed, so parsing fails on its second line. LoadDesignFile reports
// that place together with the file's name, as a failed result rather than a throw.
TEST(DesignFile, SyntaxErrorsNameTheFileAndThePlace) {
    TempDir dir;
    const auto path = WriteFile(dir / "broken.json", std::string_view("{\"family\":\n"));
    auto made = kvr::LoadDesignFile(path);
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.error().message.find("broken.json: not valid JSON"), std::string::npos);
    EXPECT_NE(made.error().message.find("line 2"), std::string::npos) << made.error().message;
}

} // namespace
} // namespace kvr::test
