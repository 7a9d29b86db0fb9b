/*
 * Tests what each PLC family's editor offers: its file slots, which of those slots work only over
 * a direct serial link, and its backup/upload, data-table and allowed-ID options. OfferOfEditor
 * looks an offer up by editor name, and OfferOf looks it up by family value; an unknown family
 * falls back to application and O/S slots only. CanTakeSerialOnlySlots ties the serial-only slots
 * to the communication settings and is checked against the description clsProject shows.
 * CheckConnectionType refuses the connection types a family cannot be forced to.
 */
#include "project/family_offer.h"

#include "project/plc_family.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <string>

using namespace kvr;
using enum SlotKind;

// Expected offer of one editor, with slots in the order the offer lists them.
struct OfferCase {
    std::string_view editor;
    std::vector<SlotKind> slots;
    std::vector<SlotKind> serialOnly;
    bool backupAndUpload;
    bool dataTables;
    bool allowedIds;
};

TEST(FamilyOfferTest, EachEditorOffersItsSlotsAndOptions) {
    // Four editors are covered. The colour editor makes FPGA and Boot serial-only, the monochrome
    // one only Boot, and the classic Q6XX/21X editor makes O/S and Fonts serial-only.
    const OfferCase cases[] = {
        {"frmDluClr", {App, Os, Boot, Fpga}, {Fpga, Boot}, true, true, true},
        {"frmDluBW", {App, Os, Boot}, {Boot}, true, true, true},
        {"frmQ6XX_21X", {App, Os, Fonts}, {Os, Fonts}, false, true, true},
        {"frmK40_Lark", {App, Os}, {}, false, false, false},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(std::string(c.editor));
        const FamilyOffer* offer = OfferOfEditor(c.editor);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->slots, c.slots);
        EXPECT_EQ(offer->serialOnly, c.serialOnly);
        // The serial-only step flag must be set exactly when the editor has any serial-only slot.
        EXPECT_EQ(offer->serialOnlyStep, !c.serialOnly.empty());
        EXPECT_EQ(offer->backupAndUpload, c.backupAndUpload);
        EXPECT_EQ(offer->dataTables, c.dataTables);
        EXPECT_EQ(offer->allowedIds, c.allowedIds);
        // Only the classic editor marks O/S and Fonts as a pair, and only the monochrome editor
        // carries the fixed clock and backup flag. Even so, HasFixedClockAndBackup holds for
        // family 10 alone, as tested below.
        EXPECT_EQ(offer->marksOsFontsPair, c.editor == "frmQ6XX_21X");
        EXPECT_EQ(offer->fixedClockAndBackup, c.editor == "frmDluBW");
    }
    // Names that are not editors, including the empty name, give no offer.
    EXPECT_EQ(OfferOfEditor("frmMain"), nullptr);
    EXPECT_EQ(OfferOfEditor(""), nullptr);
}

TEST(FamilyOfferTest, FamilyGetsItsEditorsOffer) {
    // Every known family must get its own editor's offer, and every serial-only slot must also
    // appear among the offered slots.
    for (std::int32_t family = 0; family < kFamilyCount; ++family) {
        const FamilyOffer& offer = OfferOf(family);
        EXPECT_EQ(offer.editorName, EditorNameOf(family)) << family;
        for (SlotKind slot : offer.serialOnly)
            EXPECT_TRUE(Offers(offer, slot)) << family;
    }
    // Family 8 uses the colour editor, which offers FPGA; family 10 uses the monochrome editor,
    // which does not. Family 7 uses the classic editor, where O/S is serial-only, while family 4's
    // colour editor does not restrict O/S.
    EXPECT_TRUE(Offers(OfferOf(ePT_Q1150), Fpga));
    EXPECT_FALSE(Offers(OfferOf(ePT_NXF_RM15), Fpga));
    EXPECT_TRUE(IsSerialOnly(OfferOf(ePT_NXRM), Os));
    EXPECT_FALSE(IsSerialOnly(OfferOf(ePT_Q870), Os));
}

TEST(FamilyOfferTest, UnknownFamilyOffersApplicationAndOsOnly) {
    // Minus one, one past the last family and a far-off value all take the fallback offer, which
    // has no editor name.
    for (std::int32_t family : {-1, kFamilyCount, 1000}) {
        const FamilyOffer& offer = OfferOf(family);
        EXPECT_TRUE(offer.editorName.empty());
        EXPECT_EQ(offer.slots, (std::vector<SlotKind>{App, Os}));
        EXPECT_TRUE(offer.serialOnly.empty());
        EXPECT_FALSE(offer.backupAndUpload || offer.dataTables || offer.allowedIds);
    }
}

TEST(FamilyOfferTest, OnlyFamily10HasItsClockAndBackupFixed) {
    for (std::int32_t family = -1; family <= kFamilyCount; ++family)
        EXPECT_EQ(HasFixedClockAndBackup(family), family == ePT_NXF_RM15) << family;
}

// Fixes the baud rate, port and favourites ID so that only the connection type and network ID vary
// between cases.
CommSettings Line(std::uint8_t connectionType, std::uint8_t networkId) {
    CommSettings settings{};
    settings.Baudrate = 9600;
    settings.CommPort = 1;
    settings.EthernetFavoritesID = 2;
    settings.ConnectionType = connectionType;
    settings.NetworkID = networkId;
    return settings;
}

struct LineCase {
    const char* name;
    bool forced;
    std::uint8_t connectionType;
    std::uint8_t networkId;
    bool canTake;
};

class SerialOnlySlotRuleTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SerialOnlySlotRuleTest, OnlyADirectSerialLinkKeepsTheSlots) {
    const LineCase& c = GetParam();
    const CommSettings settings = Line(c.connectionType, c.networkId);
    // As the cases show, unforced settings always keep the slots, while forced ones keep them only
    // for connection type 0 with network ID 0.
    EXPECT_EQ(CanTakeSerialOnlySlots(c.forced, settings), c.canTake);

    // The description the user reads tells the same: forced settings keep the slots exactly
    // when it says "Direct".
    clsProject project;
    project.DoNotSetComm = c.forced;
    project.SetCommSettings(settings);
    const bool saysDirect = project.GetCommDescription().find("Direct") != std::string::npos;
    // The expectation reads: not forced, or forced and described as Direct, exactly when the slots
    // can be taken.
    EXPECT_EQ(!c.forced || saysDirect, c.canTake) << project.GetCommDescription();
}

// Any non-zero network ID, up to 255, takes the slots away from a forced serial link, and so does
// every non-serial type.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerialOnlySlotRuleTest,
    ::testing::Values(LineCase{"NotForcedEthernet", false, 1, 0, true},
                      LineCase{"NotForcedNetId", false, 0, 7, true},
                      LineCase{"SerialDirect", true, 0, 0, true},
                      LineCase{"SerialNetId", true, 0, 12, false},
                      LineCase{"SerialNetId255", true, 0, 255, false},
                      LineCase{"Ethernet", true, 1, 0, false},
                      LineCase{"TcpListen", true, 2, 0, false},
                      // a type without meaning has an empty description: not direct
                      LineCase{"UnknownType", true, 3, 0, false},
                      LineCase{"UnknownType255", true, 255, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

struct RefusalCase {
    const char* name;
    std::int32_t family;
    std::uint8_t connectionType;
    const char* message; // nullptr: accepted
};

class ConnectionTypeTest : public ::testing::TestWithParam<RefusalCase> {};

// A case without a message must be accepted; otherwise the refusal must be InvalidArgument with
// exactly the given text.
TEST_P(ConnectionTypeTest, RefusesWhatTheFamilyCannotBeForcedTo) {
    const RefusalCase& c = GetParam();
    const Result<void> checked = CheckConnectionType(c.family, Line(c.connectionType, 0));
    if (c.message == nullptr) {
        EXPECT_TRUE(checked.ok()) << checked.error().message;
        return;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().code, ErrorCode::InvalidArgument);
    EXPECT_EQ(checked.error().message, c.message);
}

// Both refusal texts are compared in full, so any change of wording fails these cases.
constexpr const char* kListen = "Invalid Connection Type: 'TCP/IP (Listen)'";
constexpr const char* kEthernetQ210 =
    "Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10 PLC families";

// Connection type 2 (listen) is refused for families 0, 4 and 2, and type 1 is refused for
// families 1 and 2. Serial and the meaningless type 3 are accepted.
INSTANTIATE_TEST_SUITE_P(Families, ConnectionTypeTest,
                         ::testing::Values(RefusalCase{"ListenK40", ePT_K40_LARK, 2, kListen},
                                           RefusalCase{"ListenQ870", ePT_Q870, 2, kListen},
                                           RefusalCase{"ListenQ210", ePT_Q210, 2, kListen},
                                           RefusalCase{"EthernetQ210_12", ePT_Q210_12, 1,
                                                       kEthernetQ210},
                                           RefusalCase{"EthernetQ210", ePT_Q210, 1, kEthernetQ210},
                                           // despite its message, the K40 family takes Ethernet
                                           RefusalCase{"EthernetK40", ePT_K40_LARK, 1, nullptr},
                                           RefusalCase{"EthernetQ6XX", ePT_Q6XX, 1, nullptr},
                                           RefusalCase{"SerialQ210", ePT_Q210, 0, nullptr},
                                           RefusalCase{"UnknownTypeQ210", ePT_Q210, 3, nullptr}),
                         [](const auto& p) { return std::string(p.param.name); });
