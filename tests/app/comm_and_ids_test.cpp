/*
 * Drives the designer window through its communication-settings checkbox and its allowed PLC ID
 * button. A fake settings dialog hands back the INI text and favourites text each test sets before
 * clicking. The communication tests check what the dialog is told, what the project record,
 * checkbox, label and messages show afterwards, and whether the hosted editor's serial-only slot
 * controls stay usable. The ID tests work inside the allowed-ID window through WhenModalShows and
 * follow the stored list through the lock picture, the modified flag, a made download file and a
 * fresh start.
 */
#include "../ui/modal_helper.h"
#include "../ui/qt_printers.h"
#include "allowed_ids/allowed_ids_window.h"
#include "comm/comm_settings_location.h"
#include "designer_fixture.h"
#include "dlfile/download_file.h"
#include "editors/serial_only_slots.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

std::string Ini(const std::string& body) {
    // Settings are read only from this section; keys under any other section leave the defaults,
    // as OtherSectionOnlyGivesDefaults expects.
    return "[KorComGui2]\n" + body;
}

// A header line followed by three tab-separated entries of name, address and port.
const char* kFavorites = "KorComGui2 Ethernet Favorites 1\nPress\t10.0.0.5\t20256\n"
                         "Oven\t10.0.0.6\t20256\nDock\t10.0.0.7\t20256\n";
const char* kListenRefusal = "Invalid Connection Type: 'TCP/IP (Listen)'";
const char* kFamilyRefusal =
    "Invalid Connection Type 'TCP/IP (Listen)' for K40 / Lark 10 PLC families";

// None stands for an editor that has no serial-only slot controls at all, as with the K40 family.
enum class Slots { Enabled, Disabled, None };

struct CommCase {
    const char* name;
    const char* keyword;
    std::string settings; // KorComGui2.ini as the dialog leaves it
    // nullopt means the dialog leaves no favourites file; an empty string means an empty file.
    // Neither forces an Ethernet choice.
    std::optional<std::string> favorites;
    bool forced;
    const char* description;
    const char* message; // nullptr: none
    int storedType;      // ConnectionType of the project's record afterwards
    Slots slots;         // the editor's serial-only slot controls afterwards
    bool k40, enhanced;  // what the dialog is told of the family
};

class CommSettingsTest : public DesignerTest, public ::testing::WithParamInterface<CommCase> {
protected:
    // Whether the hosted editor's serial-only slot controls are usable; all of them agree.
    Slots SerialOnlySlots() {
        // Each named control is looked up in the hosted editor; a mix of enabled and disabled
        // controls fails the check.
        const QStringList names = SerialOnlySlotControls(W().frnCurrentForm());
        if (names.isEmpty())
            return Slots::None;
        int enabled = 0;
        for (const QString& name : names) {
            auto* control = W().HostedEditor()->findChild<QWidget*>(name);
            EXPECT_NE(control, nullptr) << name.toStdString();
            enabled += control && control->isEnabled();
        }
        EXPECT_TRUE(enabled == 0 || enabled == names.size()) << "some slot controls differ";
        return enabled ? Slots::Enabled : Slots::Disabled;
    }
};

TEST_P(CommSettingsTest, TakesTheDialogsChoice) {
    const CommCase& c = GetParam();
    // The keyword after /t: picks the editor type, and with it the family flags the dialog is
    // told.
    Start(u"/t:"_s + QString::fromLatin1(c.keyword));
    commDialog.settingsText = c.settings;
    commDialog.favoritesText = c.favorites;
    // One click ticks the box, opens the dialog once and applies whatever settings it leaves.
    Click(u"chkCommSettings"_s);

    ASSERT_EQ(commDialog.requests.size(), 1u);
    const CommDialogRequest& request = commDialog.requests[0];
    EXPECT_EQ(request.settingsFolder, commFolder);
    EXPECT_TRUE(commDialog.settingsFileExistedAtShow); // created empty when missing
    // The dialog is handed the window's Winsock1 socket for its own connection tests.
    EXPECT_EQ(request.socket, W().findChild<QTcpSocket*>(u"Winsock1"_s));
    EXPECT_EQ(request.k40Family, c.k40);
    EXPECT_EQ(request.enhancedFamily, c.enhanced);

    EXPECT_EQ(W().Project().DoNotSetComm, c.forced);
    EXPECT_EQ(Checked(u"chkCommSettings"_s), c.forced);
    EXPECT_EQ(Label(u"lblCommSettings"_s)->text(), QString::fromLatin1(c.description));
    EXPECT_EQ(W().Project().GetCommSettings().ConnectionType, c.storedType);
    // A refused choice shows one exclamation message and leaves the box unticked.
    if (c.message) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    } else {
        EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text.toStdString();
    }
    EXPECT_EQ(SerialOnlySlots(), c.slots);
    // Every case, refused ones included, marks the design modified and takes the favourites.
    EXPECT_TRUE(W().IsModified());
    EXPECT_TRUE(W().FavoritesTaken());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CommSettingsTest,
    ::testing::Values(CommCase{"EmptyFileGivesDefaults",
                               "Q870",
                               "",
                               {},
                               true,
                               "COM 1, 9600, Direct Connection",
                               nullptr,
                               0,
                               Slots::Enabled,
                               false,
                               true},
                      CommCase{"OtherSectionOnlyGivesDefaults",
                               "Q870",
                               "[Other]\nBaudrate=1\n",
                               {},
                               true,
                               "COM 1, 9600, Direct Connection",
                               nullptr,
                               0,
                               Slots::Enabled,
                               false,
                               true},
                      CommCase{"SerialWithNetworkId",
                               "Q870",
                               Ini("Baudrate=57600\nNetworkID=12\n"),
                               {},
                               true,
                               "COM 1, 57600, Net ID = 12",
                               nullptr,
                               0,
                               Slots::Disabled,
                               false,
                               true},
                      CommCase{"SerialWithPortRateAndNetworkId",
                               "Q870",
                               Ini("ConnectionType=0\nCommPort=2\nBaudrate=19200\nNetworkID=12\n"),
                               {},
                               true,
                               "COM 2, 19200, Net ID = 12",
                               nullptr,
                               0,
                               Slots::Disabled,
                               false,
                               true},
                      CommCase{"EthernetWithFavorites", "Q870", Ini("ConnectionType=1\n"),
                               "fav list", true, "Ethernet connection, index in favorites: 1",
                               nullptr, 1, Slots::Disabled, false, true},
                      CommCase{"EthernetOnColourEditor", "Q870",
                               Ini("ConnectionType=1\nEthernetFavoritesID=3\n"), kFavorites, true,
                               "Ethernet connection, index in favorites: 2", nullptr, 1,
                               Slots::Disabled, false, true},
                      CommCase{"EthernetOnMonochromeEditor", "Q315", Ini("ConnectionType=1\n"),
                               kFavorites, true, "Ethernet connection, index in favorites: 1",
                               nullptr, 1, Slots::Disabled, false, true},
                      CommCase{"EthernetWithEmptyFavorites", "Q870", Ini("ConnectionType=1\n"), "",
                               false, "", nullptr, 1, Slots::Enabled, false, true},
                      CommCase{"EthernetWithoutFavoritesFile",
                               "Q6XX",
                               Ini("ConnectionType=1\n"),
                               {},
                               false,
                               "",
                               nullptr,
                               1,
                               Slots::Enabled,
                               false,
                               false},
                      CommCase{"EthernetForK40", "K40_LARK", Ini("ConnectionType=1\n"), kFavorites,
                               true, "Ethernet connection, index in favorites: 1", nullptr, 1,
                               Slots::None, true, false},
                      CommCase{"EthernetForQ210", "Q210", Ini("ConnectionType=1\n"), kFavorites,
                               false, "", kFamilyRefusal, 1, Slots::Enabled, false, false},
                      CommCase{"ListenOnColourEditor",
                               "Q870",
                               Ini("ConnectionType=2\n"),
                               {},
                               false,
                               "",
                               kListenRefusal,
                               0,
                               Slots::Enabled,
                               false,
                               true},
                      CommCase{"ListenOnQ6XX",
                               "Q6XX",
                               Ini("ConnectionType=2\n"),
                               {},
                               false,
                               "",
                               kListenRefusal,
                               0,
                               Slots::Enabled,
                               false,
                               false},
                      CommCase{"UnknownTypeForcedWithoutDescription",
                               "Q870",
                               Ini("ConnectionType=9\n"),
                               {},
                               true,
                               "",
                               nullptr,
                               9,
                               Slots::Disabled,
                               false,
                               true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CommSettingsTest, SerialOnlySlotsFollowEveryRefillAndClearingUnforces) {
    Start(u"/t:Q870"_s);
    commDialog.favoritesText = kFavorites;
    commDialog.settingsText = Ini("ConnectionType=1\n");
    Click(u"chkCommSettings"_s);
    // The favourites are taken as the file's bytes, unchanged.
    EXPECT_EQ(SerialOnlySlots(), Slots::Disabled);
    EXPECT_EQ(W().EthFavorites(), ToBytes(kFavorites));

    // Unticking opens no dialog, resets the record to its default value and makes the slots usable
    // again.
    Click(u"chkCommSettings"_s); // cleared
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));
    EXPECT_EQ(Label(u"lblCommSettings"_s)->text(), QString());
    EXPECT_EQ(W().Project().GetCommSettings(), CommSettings{});
    EXPECT_EQ(SerialOnlySlots(), Slots::Enabled);
    EXPECT_EQ(commDialog.requests.size(), 1u); // clearing opens no dialog

    commDialog.settingsText = Ini("ConnectionType=0\nNetworkID=5\n");
    Click(u"chkCommSettings"_s);
    // A serial line with a nonzero network ID is described by its Net ID and disables the slots.
    EXPECT_EQ(Label(u"lblCommSettings"_s)->text(), u"COM 1, 9600, Net ID = 5"_s);
    EXPECT_EQ(SerialOnlySlots(), Slots::Disabled);

    // The box is unticked first, so the next click opens the dialog again with the new text.
    Click(u"chkCommSettings"_s);
    commDialog.settingsText = Ini("ConnectionType=0\nNetworkID=0\n");
    Click(u"chkCommSettings"_s);
    // Network ID 0 counts as a direct connection, so the slots are usable again.
    EXPECT_EQ(Label(u"lblCommSettings"_s)->text(), u"COM 1, 9600, Direct Connection"_s);
    EXPECT_EQ(SerialOnlySlots(), Slots::Enabled);
}

TEST_F(CommSettingsTest, RefusedChoicesLeaveTheEarlierRecord) {
    Start(u"/t:Q6XX"_s);
    commDialog.settingsText = Ini("CommPort=3\nBaudrate=38400\n");
    Click(u"chkCommSettings"_s);
    // The record forced here is the one the refused choices below must leave untouched.
    const CommSettings forced = W().Project().GetCommSettings();
    ASSERT_EQ(forced.CommPort, 3);

    // The editor asks again with the box ticked; TCP/IP (Listen) is refused.
    commDialog.settingsText = Ini("ConnectionType=2\nCommPort=4\n");
    std::int16_t value = -1;
    // When the editor asks, a refused choice sets value to 0, unticks the box and clears the
    // forced flag, but keeps the earlier record.
    W().EditCommSettings(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(W().Project().GetCommSettings(), forced);
    EXPECT_FALSE(W().Project().DoNotSetComm);
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));

    // A value the record cannot hold is refused with the key's name; nothing changes.
    messages.shown.clear();
    commDialog.settingsText = Ini("CommPort=4\nBaudrate=fast\n");
    value = -1;
    W().EditCommSettings(value);
    ASSERT_EQ(messages.shown.size(), 1u);
    // A key whose value cannot be parsed is named in quotes in the message.
    EXPECT_TRUE(messages.shown[0].text.contains(u"\"Baudrate\""_s))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(W().Project().GetCommSettings(), forced);
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));
}

TEST_F(CommSettingsTest, ListenKeepsTheEarlierRecordAndClearingStoresZeros) {
    Start();
    commDialog.settingsText = Ini("Baudrate=19200\nCommPort=3\n");
    Click(u"chkCommSettings"_s);
    ASSERT_EQ(W().Project().GetCommSettings().Baudrate, 19200);
    Click(u"chkCommSettings"_s); // cleared
    // Clearing stores the default record and unforces it.
    EXPECT_EQ(W().Project().GetCommSettings(), CommSettings{});
    EXPECT_FALSE(W().Project().DoNotSetComm);
    EXPECT_TRUE(Label(u"lblCommSettings"_s)->text().isEmpty());
    EXPECT_EQ(commDialog.requests.size(), 1u); // clearing asks nothing

    // The dialog text is still the serial one, so this tick stores 19200 on port 3 again before
    // the next clear.
    Click(u"chkCommSettings"_s);
    commDialog.settingsText = Ini("ConnectionType=2\nBaudrate=38400\n");
    Click(u"chkCommSettings"_s); // cleared again
    // The Listen choice is refused, so the zeros stored by the clear before it remain.
    Click(u"chkCommSettings"_s); // TCP/IP (Listen)
    EXPECT_EQ(W().Project().GetCommSettings(), CommSettings{});
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));
}

TEST_F(CommSettingsTest, ForcedEthernetEmptiesSerialOnlySlotsUntilCleared) {
    const FullDesign full = MakeFullDesign(ePT_Q870, root / "made");
    programDir = full.programDir;
    Start();
    Browse(u"cmdBrowseBoot"_s, full.project.BootFileName);
    commDialog.settingsText = Ini("ConnectionType=1\n");
    commDialog.favoritesText = "favourites";
    Click(u"chkCommSettings"_s);
    // Forcing Ethernet empties the boot slot and disables its browse button.
    EXPECT_TRUE(W().Project().BootFileName.empty());
    EXPECT_TRUE(Label(u"lblBootFile"_s)->text().isEmpty());
    EXPECT_FALSE(Enabled(u"cmdBrowseBoot"_s));
    EXPECT_EQ(W().EthFavorites(), ToBytes("favourites"));

    // Unticking makes both the boot browse button and the FPGA clear button usable again.
    Click(u"chkCommSettings"_s);
    EXPECT_TRUE(Enabled(u"cmdBrowseBoot"_s));
    EXPECT_TRUE(Enabled(u"cmdClearFpga"_s));
}

struct RemovalCase {
    const char* name;
    bool boot, fpga;      // slots filled before the settings are forced
    std::string settings; // as the dialog leaves them
    const char* message;  // nullptr: nothing is said
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class SlotRemovalTest : public DesignerTest, public ::testing::WithParamInterface<RemovalCase> {};

// Forcing a line that cannot load the serial-only slots says which files went.
TEST_P(SlotRemovalTest, SaysWhichFilesWereRemoved) {
    const RemovalCase& c = GetParam();
    const FullDesign full = MakeFullDesign(ePT_Q870, root / "made");
    programDir = full.programDir;
    Start();
    if (c.boot)
        Browse(u"cmdBrowseBoot"_s, full.project.BootFileName);
    if (c.fpga)
        Browse(u"cmdBrowseFpga"_s, full.project.FpgaFileName);
    // Messages raised while filling the slots are dropped, so only those from forcing are counted.
    messages.shown.clear();
    commDialog.settingsText = Ini(c.settings);
    commDialog.favoritesText = kFavorites;
    Click(u"chkCommSettings"_s);

    // A message means both slots end empty. Without one, the boot slot stays as it was filled.
    if (c.message) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_TRUE(W().Project().BootFileName.empty());
        EXPECT_TRUE(W().Project().FpgaFileName.empty());
    } else {
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(W().Project().BootFileName.empty(), !c.boot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SlotRemovalTest,
    ::testing::Values(
        RemovalCase{"EthernetBoth", true, true, "ConnectionType=1\n",
                    "BOOT and Binary Library files are not downloaded over Ethernet and were "
                    "removed"},
        RemovalCase{"EthernetBinaryLibraryOnly", false, true, "ConnectionType=1\n",
                    "Binary Library files are not downloaded over Ethernet and were removed"},
        RemovalCase{"EthernetWithEmptySlots", false, false, "ConnectionType=1\n", nullptr},
        RemovalCase{"SerialNetwork", true, false, "ConnectionType=0\nNetworkID=5\n",
                    "BOOT files are not downloaded through a PLC network and were removed"},
        RemovalCase{"DirectSerialKeepsThem", true, false, "ConnectionType=0\n", nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// Without a favourites file nothing is said (the table above); one that is there but cannot
// be read is told, and nothing is forced without it.
TEST_F(CommSettingsTest, FavouritesThatCannotBeReadAreToldAndForceNothing) {
    Start();
    commDialog.settingsText = Ini("ConnectionType=1\n");
    const std::filesystem::path favourites = commFolder / CommSettingsLocation::FavoritesFileName();
    // A directory under the favourites file's name exists but cannot be read as a file.
    std::filesystem::create_directories(favourites); // the name is there, but no file
    Click(u"chkCommSettings"_s);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QString::fromStdString(favourites.string())))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    // Nothing is forced and no favourites are taken, but the record still takes Ethernet as its
    // type.
    EXPECT_FALSE(W().Project().DoNotSetComm);
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));
    EXPECT_TRUE(W().EthFavorites().empty());
    EXPECT_EQ(W().Project().GetCommSettings().ConnectionType, 1);
}

TEST_F(CommSettingsTest, ValueTheRecordCannotHoldIsRefusedAndChangesNothing) {
    Start();
    commDialog.settingsText = Ini("Baudrate=fast\n");
    Click(u"chkCommSettings"_s);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(u"Baudrate"_s))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(W().Project().DoNotSetComm);
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));
    // Unlike any choice the dialog leaves in the table, a refused value leaves the design
    // unmodified.
    EXPECT_FALSE(W().IsModified());
}

class AllowedIdsTest : public DesignerTest {
protected:
    // Opens the allowed-IDs window, types and adds each ID, then presses finish; returns
    // the rows the window showed when it opened.
    QStringList EditIds(const QStringList& ids, const QString& finish) {
        QStringList shown;
        // ids and finish are captured by value for a callback that runs once the modal shows.
        // shown is filled while Click runs, before EditIds returns it.
        WhenModalShows([ids, finish, &shown](QWidget* modal) {
            auto* grid = modal->findChild<QTableWidget*>(u"VLTGrid"_s);
            auto* entry = modal->findChild<QLineEdit*>(u"txtPlcID"_s);
            auto* add = modal->findChild<QPushButton*>(u"cmdAdd"_s);
            // A failed ASSERT here returns only from the callback, not from the test.
            ASSERT_TRUE(grid && entry && add);
            for (int row = 0; row < grid->rowCount(); ++row)
                shown << grid->item(row, 0)->text();
            for (const QString& id : ids) {
                QTest::keyClicks(entry, id);
                QTest::mouseClick(add, Qt::LeftButton);
            }
            // Escape goes to the ID field; any other finish names the button to click.
            if (finish == u"Escape"_s)
                QTest::keyClick(entry, Qt::Key_Escape);
            else
                QTest::mouseClick(modal->findChild<QPushButton*>(finish), Qt::LeftButton);
        });
        Click(u"cmdSetPlcIds"_s);
        return shown;
    }
    // The button's picture reads locked while a list is stored and unlocked while none is.
    QString Picture() { return Control(u"cmdSetPlcIds"_s)->property("picture").toString(); }
};

// IDs 1 and 4294967295 as four little-endian bytes each.
const Bytes kTwoIds = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(AllowedIdsTest, OkStoresTheListAndLocks) {
    Start();
    EXPECT_EQ(Picture(), u"unlocked"_s);
    EditIds({u"1"_s, u"4294967295"_s}, u"cmdOk"_s);
    EXPECT_EQ(W().AllowedPlcIds(), kTwoIds);
    EXPECT_EQ(Picture(), u"locked"_s);
    // A refill keeps showing the list the next file will carry.
    Click(u"chkSyncRTC"_s);
    EXPECT_EQ(Picture(), u"locked"_s);
}

TEST_F(AllowedIdsTest, CancelDropsTheRowsAndEscapeKeepsThemInTheWindow) {
    Start();
    EXPECT_TRUE(EditIds({u"5"_s, u"6"_s}, u"cmdCancel"_s).isEmpty());
    EXPECT_TRUE(W().AllowedPlcIds().empty());
    EXPECT_EQ(Picture(), u"unlocked"_s);

    // Cancel left no rows behind; Escape stores nothing but keeps its rows.
    EXPECT_TRUE(EditIds({u"8"_s}, u"Escape"_s).isEmpty());
    EXPECT_TRUE(W().AllowedPlcIds().empty());
    EXPECT_EQ(Picture(), u"unlocked"_s);

    // Reopened: the row typed before Escape is still there; OK stores it.
    EXPECT_EQ(EditIds({}, u"cmdOk"_s), QStringList{u"8"_s});
    EXPECT_EQ(W().AllowedPlcIds(), (Bytes{8, 0, 0, 0}));
    EXPECT_EQ(Picture(), u"locked"_s);
}

TEST_F(AllowedIdsTest, ListReachesTheFileAndComesBackOnOpen) {
    Start(u"/t:Q6XX"_s);
    EXPECT_EQ(Picture(), u"unlocked"_s);
    EXPECT_FALSE(W().IsModified());
    EditIds({u"1"_s, u"4294967295"_s}, u"cmdOk"_s);
    EXPECT_EQ(W().AllowedPlcIds(), kTwoIds);
    EXPECT_EQ(Picture(), u"locked"_s);
    EXPECT_TRUE(W().IsModified()); // a changed list is work to save

    const auto target = root / "restricted.ZDC";
    // The save dialog's answer is queued before MakeFile asks for a target.
    files.saveAnswers.push_back(Q(target));
    ASSERT_EQ(W().MakeFile(false), MakeOutcome::Made);
    clsProject written;
    ASSERT_TRUE(OpenDownloadFile(target, written).ok());
    EXPECT_EQ(written.AllowedPlcIds(), kTwoIds);

    // A window started afresh has no list; opening the file brings it back.
    window.reset();
    Start(u"/t:Q6XX"_s);
    EXPECT_TRUE(W().AllowedPlcIds().empty());
    files.openAnswers.push_back(Q(target));
    W().OpenDesign();
    EXPECT_EQ(W().AllowedPlcIds(), kTwoIds);
    EXPECT_EQ(Picture(), u"locked"_s);
    EXPECT_EQ(EditIds({}, u"cmdCancel"_s), (QStringList{u"1"_s, u"4294967295"_s}));
}

TEST_F(AllowedIdsTest, ImportedListIsWorkToSaveAndARefusedOneIsNot) {
    Start();
    const auto good = WriteFile(root / "ids" / "plcs.txt", "1\n4294967295\n");
    const auto bad = WriteFile(root / "ids" / "typo.txt", "2\n2x\n");
    // The bad file is imported first. Its refusal raises one message and leaves the list empty,
    // and the design unmodified even though OK is pressed.
    for (const auto& path : {bad, good}) {
        // One open answer is queued per import, for the dialog the import button opens.
        files.openAnswers.push_back(Q(path));
        WhenModalShows([](QWidget* modal) {
            QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdImportIds"_s), Qt::LeftButton);
            QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdOk"_s), Qt::LeftButton);
        });
        Click(u"cmdSetPlcIds"_s);
        if (path == bad) {
            EXPECT_EQ(TakeMessages().size(), 1);
            EXPECT_TRUE(W().AllowedPlcIds().empty());
            EXPECT_FALSE(W().IsModified());
        }
    }
    // The good import raises no message and stores both IDs.
    EXPECT_TRUE(TakeMessages().isEmpty());
    EXPECT_EQ(W().AllowedPlcIds(), kTwoIds);
    EXPECT_EQ(Picture(), u"locked"_s);
    EXPECT_TRUE(W().IsModified());
}

TEST_F(AllowedIdsTest, NewKeepsTheListForTheNextFileAndDropsTheFavourites) {
    Start();
    // 305419896 is 0x12345678, so it is stored as 78 56 34 12.
    EditIds({u"305419896"_s}, u"cmdOk"_s); // 0x12345678
    commDialog.settingsText = Ini("ConnectionType=1\n");
    commDialog.favoritesText = "favourites";
    Click(u"chkCommSettings"_s);
    ASSERT_FALSE(W().EthFavorites().empty());

    // New drops the favourites but keeps the ID list for the next file.
    Trigger(u"ID_New"_s);
    EXPECT_TRUE(W().EthFavorites().empty());
    EXPECT_EQ(W().AllowedPlcIds(), (Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(Picture(), u"locked"_s);

    Browse(u"cmdAppBrowse"_s, WriteFile(root / "APP.QDF", MakeEnhancedAppImage()));
    ASSERT_EQ(MakeFileAs(root / "ids.ZDC"), MakeOutcome::Made);
    clsProject made;
    ASSERT_TRUE(OpenDownloadFile(root / "ids.ZDC", made).ok());
    // The list carried by the made file is the one kept across New.
    EXPECT_EQ(made.AllowedPlcIds(), (Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_TRUE(made.EthFavorites().size() < 2);
}

} // namespace
} // namespace kvr::test
