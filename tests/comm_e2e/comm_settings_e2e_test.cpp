/*
 * Exercises the designer's tick box for forced communication settings against a fake settings
 * dialog. Each click that ticks the box sends one request and reads the settings and favorites the
 * dialog leaves. It then either stores the record with a description and disables the serial-only
 * slot controls, or refuses the choice with a message. Clearing the box opens no dialog and resets
 * the record, and a refused choice keeps the record stored before it.
 */
#include "designer_fakes.h"

#include "editors/serial_only_slots.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

using test::DesignerTest;

// Three favorites. The description shows the favorites ID less one, so ID 3 reads as index 2 and
// the default ID 2 as index 1.
const char* kFavorites = "KorComGui2 Ethernet Favorites 1\nPress\t10.0.0.5\t20256\n"
                         "Oven\t10.0.0.6\t20256\nDock\t10.0.0.7\t20256\n";
const char* kListenRefusal = "Invalid Connection Type: 'TCP/IP (Listen)'";
const char* kFamilyRefusal =
    "Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10 PLC families";

// None means the editor has no serial-only slot controls at all.
enum class Slots { Enabled, Disabled, None };

// Counts the enabled slot controls and expects them all enabled or all disabled; a control that
// cannot be found is reported and counted as disabled.
Slots SerialOnlySlots(const DesignerTest& d) {
    const QStringList names = SerialOnlySlotControls(d.window->frnCurrentForm());
    if (names.isEmpty())
        return Slots::None;
    int enabled = 0;
    for (const QString& name : names) {
        auto* control = d.Editor()->findChild<QWidget*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        enabled += control && control->isEnabled();
    }
    EXPECT_TRUE(enabled == 0 || enabled == names.size()) << "some slot controls differ";
    return enabled ? Slots::Enabled : Slots::Disabled;
}

// One tick of the box. The command line picks the PLC family, settings and favorites are the texts
// the fake dialog leaves, and the remaining fields are what must follow.
struct ForceCase {
    const char* name;
    const char* commandLine;
    const char* settings; // the dialog's choice
    const char* favorites;
    bool checked;
    const char* description;
    const char* message; // nullptr: none
    std::uint8_t storedType;
    Slots slots;
    bool k40, enhanced;
};

void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}

class ForcedSettings : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForcedSettings, CheckBoxDescriptionRecordAndSlotsFollowTheChoice) {
    const ForceCase& c = GetParam();
    DesignerTest d(QLatin1String(c.commandLine));
    d.commDialog.settingsText = c.settings;
    // A null favorites text leaves the fake's own favorites as they are.
    if (c.favorites)
        d.commDialog.favoritesText = c.favorites;

    d.ClickCommBox();

    ASSERT_EQ(d.commDialog.requests.size(), 1u);
    const CommDialogRequest& request = d.commDialog.requests[0];
    EXPECT_EQ(request.k40Family, c.k40);
    EXPECT_EQ(request.enhancedFamily, c.enhanced);
    EXPECT_NE(request.socket, nullptr);
    // The dialog is pointed at the settings folder passed to the window.
    EXPECT_EQ(request.settingsFolder, d.root.path() / "KorComGui2");

    EXPECT_EQ(d.CommBoxChecked(), c.checked);
    EXPECT_EQ(d.window->Project().DoNotSetComm, c.checked);
    EXPECT_EQ(d.Description(), QLatin1String(c.description));
    EXPECT_EQ(d.window->Project().GetCommSettings().ConnectionType, c.storedType);
    EXPECT_EQ(SerialOnlySlots(d), c.slots);
    EXPECT_TRUE(d.window->IsModified());
    EXPECT_TRUE(d.window->FavoritesTaken());
    if (c.message) {
        ASSERT_EQ(d.messages.shown.size(), 1u);
        EXPECT_EQ(d.messages.shown[0].text, QLatin1String(c.message));
        EXPECT_EQ(d.messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    } else {
        // The streamed text is built only when the expectation fails, which is when a message was
        // shown, so the index is in range.
        EXPECT_TRUE(d.messages.shown.empty()) << d.messages.shown[0].text.toStdString();
    }
}

// A serial choice disables the slots only with a nonzero network ID. Ethernet needs a nonempty
// favorites file; otherwise the box stays clear while type 1 is still stored. Q210 refuses
// Ethernet with the family message, Listen is refused in both of its cases and leaves type 0, and
// an unknown type 9 is forced with no description.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForcedSettings,
    ::testing::Values(
        ForceCase{"noSectionGivesTheDefaults", "/t:Q870", "[Other]\nBaudrate=1\n", nullptr, true,
                  "COM 1, 9600, Direct Connection", nullptr, 0, Slots::Enabled, false, true},
        ForceCase{"serialWithNetworkId", "/t:Q870",
                  "[KorComGui2]\nConnectionType=0\nCommPort=2\nBaudrate=19200\nNetworkID=12\n",
                  nullptr, true, "COM 2, 19200, Net ID = 12", nullptr, 0, Slots::Disabled, false,
                  true},
        ForceCase{"ethernetOnColourEditor", "/t:Q870",
                  "[KorComGui2]\nConnectionType=1\nEthernetFavoritesID=3\n", kFavorites, true,
                  "Ethernet connection, index in favorites: 2", nullptr, 1, Slots::Disabled, false,
                  true},
        ForceCase{"ethernetOnMonochromeEditor", "/t:Q315", "[KorComGui2]\nConnectionType=1\n",
                  kFavorites, true, "Ethernet connection, index in favorites: 1", nullptr, 1,
                  Slots::Disabled, false, true},
        ForceCase{"ethernetWithEmptyFavourites", "/t:Q870", "[KorComGui2]\nConnectionType=1\n", "",
                  false, "", nullptr, 1, Slots::Enabled, false, true},
        ForceCase{"ethernetWithoutFavouritesFile", "/t:Q6XX", "[KorComGui2]\nConnectionType=1\n",
                  nullptr, false, "", nullptr, 1, Slots::Enabled, false, false},
        ForceCase{"ethernetAcceptedForK40", "/t:K40_LARK", "[KorComGui2]\nConnectionType=1\n",
                  kFavorites, true, "Ethernet connection, index in favorites: 1", nullptr, 1,
                  Slots::None, true, false},
        ForceCase{"ethernetRefusedForQ210", "/t:Q210", "[KorComGui2]\nConnectionType=1\n",
                  kFavorites, false, "", kFamilyRefusal, 1, Slots::Enabled, false, false},
        ForceCase{"listenRefused", "/t:Q6XX", "[KorComGui2]\nConnectionType=2\n", nullptr, false,
                  "", kListenRefusal, 0, Slots::Enabled, false, false},
        ForceCase{"unknownTypeForcedWithoutDescription", "/t:Q870",
                  "[KorComGui2]\nConnectionType=9\n", nullptr, true, "", nullptr, 9,
                  Slots::Disabled, false, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ForcedSettingsSequence, SlotsFollowEveryRefillAndClearingUnforces) {
    DesignerTest d(QStringLiteral("/t:Q870"));
    d.commDialog.favoritesText = kFavorites;
    d.commDialog.settingsText = "[KorComGui2]\nConnectionType=1\n";
    d.ClickCommBox();
    EXPECT_EQ(SerialOnlySlots(d), Slots::Disabled);
    EXPECT_EQ(d.window->EthFavorites(), test::ToBytes(kFavorites));

    d.ClickCommBox(); // cleared
    EXPECT_FALSE(d.CommBoxChecked());
    EXPECT_EQ(d.Description(), QString());
    // Clearing puts back the empty record, not the defaults.
    EXPECT_EQ(d.window->Project().GetCommSettings(), CommSettings{});
    EXPECT_EQ(SerialOnlySlots(d), Slots::Enabled);
    EXPECT_EQ(d.commDialog.requests.size(), 1u); // clearing opens no dialog

    d.commDialog.settingsText = "[KorComGui2]\nConnectionType=0\nNetworkID=5\n";
    d.ClickCommBox();
    EXPECT_EQ(d.Description(), QStringLiteral("COM 1, 9600, Net ID = 5"));
    EXPECT_EQ(SerialOnlySlots(d), Slots::Disabled);

    // The box is cleared first, so the next click ticks it and asks the dialog again.
    d.ClickCommBox();
    d.commDialog.settingsText = "[KorComGui2]\nConnectionType=0\nNetworkID=0\n";
    d.ClickCommBox();
    EXPECT_EQ(d.Description(), QStringLiteral("COM 1, 9600, Direct Connection"));
    EXPECT_EQ(SerialOnlySlots(d), Slots::Enabled);
}

TEST(ForcedSettingsSequence, RefusedChoicesLeaveTheEarlierRecord) {
    DesignerTest d(QStringLiteral("/t:Q6XX"));
    d.commDialog.settingsText = "[KorComGui2]\nCommPort=3\nBaudrate=38400\n";
    d.ClickCommBox();
    const CommSettings forced = d.window->Project().GetCommSettings();
    ASSERT_EQ(forced.CommPort, 3);

    // The editor asks again with the box ticked; TCP/IP (Listen) is refused.
    d.commDialog.settingsText = "[KorComGui2]\nConnectionType=2\nCommPort=4\n";
    // Starts at -1 so the test can see the call write 0 back.
    std::int16_t value = -1;
    d.window->EditCommSettings(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(d.window->Project().GetCommSettings(), forced);
    EXPECT_FALSE(d.window->Project().DoNotSetComm);
    EXPECT_FALSE(d.CommBoxChecked());

    // A value the record cannot hold is refused with the key's name; nothing changes.
    d.messages.shown.clear();
    d.commDialog.settingsText = "[KorComGui2]\nCommPort=4\nBaudrate=fast\n";
    value = -1;
    d.window->EditCommSettings(value);
    ASSERT_EQ(d.messages.shown.size(), 1u);
    EXPECT_TRUE(d.messages.shown[0].text.contains(QStringLiteral("\"Baudrate\"")))
        << d.messages.shown[0].text.toStdString();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(d.window->Project().GetCommSettings(), forced);
    EXPECT_FALSE(d.CommBoxChecked());
}

} // namespace
} // namespace kvr
