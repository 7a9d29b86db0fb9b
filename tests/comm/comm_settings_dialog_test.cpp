/*
 * Drives the Qt communication settings dialog through its named child widgets, against a settings
 * INI file and an Ethernet favourites file in a temporary folder. Each test writes the files it
 * needs, opens the dialog with Open, changes widgets found by object name with Find, ChooseType
 * and Click, then reads the files back with ReadCommSettingsFile, ParseFavorites or ReadText. Ok
 * writes the files and hides the dialog; a refusal keeps it visible with lblProblem shown. The
 * last two tests go through QtCommDialogService: its dialog is modal, so a zero-delay timer finds
 * it as the active modal widget and acts on it while ShowDialog waits.
 */
#include "comm/comm_settings_file.h"
#include "comm/dialog/comm_settings_dialog.h"
#include "comm/dialog/qt_comm_dialog_service.h"
#include "comm/favorites_file.h"

#include "support/fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// Binary mode keeps line endings byte for byte, so the kept text can be found exactly.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CommSettingsDialogTest : public ::testing::Test {
protected:
    // Both file names sit in the per-test folder, so each test starts with neither file.
    std::filesystem::path SettingsPath() const { return dir_ / "KorComGui2.ini"; }
    std::filesystem::path FavoritesPath() const { return dir_ / "Eth_Favorites.nfv"; }

    // The request carries the folder, the socket and the two flags. The dialog is shown so
    // visibility checks mean something, and it has no parent, so the returned pointer owns it.
    std::unique_ptr<CommSettingsDialog> Open(bool k40 = false, bool enhanced = true) {
        CommDialogRequest request{dir_.path(), &socket_, k40, enhanced};
        auto dialog = std::make_unique<CommSettingsDialog>(request, nullptr);
        dialog->show();
        return dialog;
    }

    // A missing object name is reported by name, which points at a renamed widget rather than a
    // failed value.
    template <class T> static T* Find(QWidget* dialog, const char* name) {
        auto* widget = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Selects by item data, not position: the connection type number is stored as each item's
    // data. A value with no item gives findData -1, which clears the selection.
    static void ChooseType(QWidget* dialog, int type) {
        auto* combo = Find<QComboBox>(dialog, "cboConnectionType");
        combo->setCurrentIndex(combo->findData(type));
    }

    // A real mouse click, so the button's clicked signal runs the dialog's own handler as for a
    // user.
    static void Click(QWidget* dialog, const char* name) {
        QTest::mouseClick(Find<QPushButton>(dialog, name), Qt::LeftButton);
    }

    test::TempDir dir_;
    // Passed by address in every request; the tests never connect it.
    QTcpSocket socket_;
};

TEST_F(CommSettingsDialogTest, ShowsWhatTheFilesHold) {
    test::WriteFile(SettingsPath(), "[KorComGui2]\nConnectionType=1\nEthernetFavoritesID=3\n"
                                    "EthernetLocalPort=700\nTimeOut=4000\n");
    test::WriteFile(
        FavoritesPath(),
        FormatFavorites({{"A", "10.0.0.1", 1}, {"B", "10.0.0.2", 2}, {"C", "10.0.0.3", 3}}));
    auto dialog = Open(false, false);
    EXPECT_EQ(Find<QComboBox>(dialog.get(), "cboConnectionType")->currentData().toInt(), 1);
    auto* table = Find<QTableWidget>(dialog.get(), "tblFavorites");
    EXPECT_EQ(table->rowCount(), 3);
    // EthernetFavoritesID counts from 1 and rows from 0, so ID 3 selects row 2.
    EXPECT_EQ(table->currentRow(), 2);
    EXPECT_EQ(Find<QSpinBox>(dialog.get(), "spnLocalPort")->value(), 700);
    EXPECT_EQ(Find<QSpinBox>(dialog.get(), "spnTimeOut")->value(), 4000);
    // Type 1 from the file enables the Ethernet frame and disables the serial one.
    EXPECT_FALSE(Find<QWidget>(dialog.get(), "fraSerial")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(dialog.get(), "fraEthernet")->isEnabled());
    // Open(false, false) gives the note that applies when the enhanced flag is off.
    EXPECT_TRUE(Find<QLabel>(dialog.get(), "lblFamilyNote")
                    ->text()
                    .contains(QStringLiteral("serial connection only")));
    // A file that reads cleanly leaves the problem label hidden.
    EXPECT_TRUE(Find<QLabel>(dialog.get(), "lblProblem")->isHidden());
}

TEST_F(CommSettingsDialogTest, SerialChoiceReachesTheFileAndKeepsOtherContent) {
    // The file also holds a comment, another section and a key the dialog does not use, and all of
    // them must survive the write.
    test::WriteFile(SettingsPath(), "; the dialog's file\n[Window]\nLeft=10\n\n[KorComGui2]\n"
                                    "ConnectionType=1\nLastUser=ops\n");
    auto dialog = Open();
    ChooseType(dialog.get(), 0);
    Find<QSpinBox>(dialog.get(), "spnCommPort")->setValue(4);
    auto* rate = Find<QComboBox>(dialog.get(), "cboBaudrate");
    rate->setCurrentIndex(rate->findData(57600));
    Find<QSpinBox>(dialog.get(), "spnNetworkID")->setValue(12);
    Find<QSpinBox>(dialog.get(), "spnRetries")->setValue(7);
    Click(dialog.get(), "cmdOk");
    EXPECT_FALSE(dialog->isVisible());

    auto read = ReadCommSettingsFile(SettingsPath());
    ASSERT_TRUE(read) << read.error().message;
    // Compared as a whole, so every field the test did not set must also keep its expected value.
    EXPECT_EQ(*read, (CommSettings{57600, 1000, 0, 2, 7, 4, 0, 12}));
    const std::string text = ReadText(SettingsPath());
    for (const char* kept : {"; the dialog's file\n", "[Window]\nLeft=10\n", "LastUser=ops\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in\n" << text;
    // A serial choice leaves the favourites list alone, so no favourites file is created.
    EXPECT_FALSE(std::filesystem::exists(FavoritesPath())); // the list was not touched
}

TEST_F(CommSettingsDialogTest, EthernetChoiceWritesTheFavouritesAndTheChosenEntry) {
    auto dialog = Open();
    ChooseType(dialog.get(), 1);
    // The second entry is a host name, not a dotted address, and both are accepted.
    for (const auto& [name, address] : {std::pair{"Press", "10.1.1.5"}, {"Oven", "oven.lan"}}) {
        QTest::keyClicks(Find<QLineEdit>(dialog.get(), "txtFavName"), QLatin1String(name));
        QTest::keyClicks(Find<QLineEdit>(dialog.get(), "txtFavAddress"), QLatin1String(address));
        Click(dialog.get(), "cmdFavAdd");
    }
    // Each Add selects the new row, so two adds leave row 1 current.
    EXPECT_EQ(Find<QTableWidget>(dialog.get(), "tblFavorites")->currentRow(), 1);
    Find<QSpinBox>(dialog.get(), "spnLocalPort")->setValue(1500);
    Click(dialog.get(), "cmdOk");

    auto favorites = ParseFavorites(ReadText(FavoritesPath()));
    ASSERT_TRUE(favorites) << favorites.error().message;
    ASSERT_EQ(favorites->size(), 2u);
    // No port was typed, so the entry gets 20256.
    EXPECT_EQ((*favorites)[1], (Favorite{"Oven", "oven.lan", 20256}));
    auto read = ReadCommSettingsFile(SettingsPath());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ConnectionType, 1);
    // The saved ID is the row plus one.
    EXPECT_EQ(read->EthernetFavoritesID, 2); // the second entry
    EXPECT_EQ(read->EthernetLocalPort, 1500);
}

// Typed addresses: characters no address holds never reach the field; a whole that is no
// address is refused by Add, naming it, and the field keeps it for correction.
TEST_F(CommSettingsDialogTest, AddressesThatAreNoAddressAreRefusedWhereTyped) {
    struct Case {
        const char* typed;
        const char* shown; // what the field holds
        bool added;
    };
    // Characters no address holds, such as the space and the underscore, are dropped as typed, so
    // those entries still add. Complete texts that are no address — an octet over 255, three parts
    // or a leading hyphen — stay in the field and are refused by Add.
    const Case cases[] = {
        {"999.1.1", "999.1.1", false},
        {"10.1.1.256", "10.1.1.256", false},
        {"10.1.1", "10.1.1", false},
        {"-plc.lan", "-plc.lan", false},
        {"10.1 .1.5", "10.1.1.5", true},
        {"plc_3.lan", "plc3.lan", true},
        {"192.168.0.10", "192.168.0.10", true},
        {"line-3.plant", "line-3.plant", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto dialog = Open();
        ChooseType(dialog.get(), 1);
        auto* address = Find<QLineEdit>(dialog.get(), "txtFavAddress");
        QTest::keyClicks(Find<QLineEdit>(dialog.get(), "txtFavName"), QStringLiteral("Line3"));
        QTest::keyClicks(address, QLatin1String(c.typed));
        // The field is checked before Add, so it shows what the typing filter let through.
        EXPECT_EQ(address->text(), QLatin1String(c.shown));
        Click(dialog.get(), "cmdFavAdd");
        auto* problem = Find<QLabel>(dialog.get(), "lblProblem");
        EXPECT_EQ(Find<QTableWidget>(dialog.get(), "tblFavorites")->rowCount(), c.added ? 1 : 0);
        if (!c.added) {
            EXPECT_FALSE(problem->isHidden());
            EXPECT_TRUE(problem->text().contains(u"address \""_s + QLatin1String(c.shown)))
                << problem->text().toStdString();
            EXPECT_EQ(address->text(), QLatin1String(c.shown));
        }
    }
}

TEST_F(CommSettingsDialogTest, ForcedEntryIsShownByNameAndAddress) {
    // The favourites file has a header line and then one tab-separated name, address and port per
    // entry. Settings ID 1 makes Press the forced entry.
    test::WriteFile(FavoritesPath(), "KorComGui2 Ethernet Favorites 1\nPress\t10.1.1.5\t20256\n"
                                     "Oven\toven.lan\t502\n");
    test::WriteFile(SettingsPath(), "[KorComGui2]\nConnectionType=1\nEthernetFavoritesID=1\n");
    auto dialog = Open();
    auto* forced = Find<QLabel>(dialog.get(), "lblForcedFavorite");
    EXPECT_EQ(forced->text(), u"Forced entry: Press at 10.1.1.5, port 20256"_s);
    // Selecting another row changes the forced entry shown without any Ok.
    Find<QTableWidget>(dialog.get(), "tblFavorites")->selectRow(1);
    EXPECT_EQ(forced->text(), u"Forced entry: Oven at oven.lan, port 502"_s);
    Click(dialog.get(), "cmdFavRemove");
    // Two removes empty the two-entry list, so no entry is left to force.
    Click(dialog.get(), "cmdFavRemove");
    EXPECT_EQ(forced->text(), u"Forced entry: none selected"_s);
}

TEST_F(CommSettingsDialogTest, EthernetWithoutAFavouriteIsNotAccepted) {
    auto dialog = Open();
    ChooseType(dialog.get(), 1);
    // With the name and address empty, Add is refused and the table stays empty.
    Click(dialog.get(), "cmdFavAdd"); // nothing typed: refused
    EXPECT_EQ(Find<QTableWidget>(dialog.get(), "tblFavorites")->rowCount(), 0);
    // Ethernet with no favourite is refused: the dialog stays open, the problem is shown and no
    // settings file is written.
    Click(dialog.get(), "cmdOk");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Find<QLabel>(dialog.get(), "lblProblem")->isHidden());
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(CommSettingsDialogTest, FileThatCannotBeWrittenKeepsTheDialogOpenAndNothingBehind) {
    // A folder where a file should go: no file can replace it.
    for (const bool blockFavorites : {false, true}) {
        SCOPED_TRACE(blockFavorites ? "favourites" : "settings");
        // remove_all clears either a file or a folder left by the previous pass.
        std::filesystem::remove_all(SettingsPath());
        std::filesystem::remove_all(FavoritesPath());
        const std::filesystem::path blocked = blockFavorites ? FavoritesPath() : SettingsPath();
        std::filesystem::create_directory(blocked);

        auto dialog = Open();
        ChooseType(dialog.get(), 1);
        QTest::keyClicks(Find<QLineEdit>(dialog.get(), "txtFavName"), QStringLiteral("Press"));
        QTest::keyClicks(Find<QLineEdit>(dialog.get(), "txtFavAddress"),
                         QStringLiteral("10.1.1.5"));
        Click(dialog.get(), "cmdFavAdd");
        Click(dialog.get(), "cmdOk");

        EXPECT_TRUE(dialog->isVisible());
        auto* problem = Find<QLabel>(dialog.get(), "lblProblem");
        EXPECT_FALSE(problem->isHidden());
        // The message names the file that could not be written.
        EXPECT_TRUE(problem->text().contains(QString::fromStdString(blocked.filename().string())))
            << problem->text().toStdString();
        // The favourites are written first, so a blocked settings file follows a written
        // list; no temporary file stays beside them.
        if (!blockFavorites) {
            EXPECT_TRUE(std::filesystem::is_regular_file(FavoritesPath()));
        }
        // Only the two expected names may remain, so a temporary file from a failed write would
        // fail here.
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            EXPECT_TRUE(entry.path() == SettingsPath() || entry.path() == FavoritesPath())
                << "left behind: " << entry.path();
        }
    }
}

TEST_F(CommSettingsDialogTest, CancelWritesNothing) {
    const std::string before = "[KorComGui2]\nConnectionType=0\n";
    test::WriteFile(SettingsPath(), before);
    auto dialog = Open();
    // The type is changed before Cancel, so a write on Cancel would show in the file.
    ChooseType(dialog.get(), 2);
    Click(dialog.get(), "cmdCancel");
    EXPECT_FALSE(dialog->isVisible());
    // The file stays byte-equal to what was written before.
    EXPECT_EQ(ReadText(SettingsPath()), before);
}

TEST_F(CommSettingsDialogTest, UnreadableValueIsNamedAndTheDefaultsOffered) {
    // CommPort holds text where a number is read. The Baudrate of 19200 is still replaced by the
    // default 9600, so the whole file falls back to defaults, not just the bad key.
    test::WriteFile(SettingsPath(), "[KorComGui2]\nCommPort=COM3\nBaudrate=19200\n");
    auto dialog = Open();
    auto* problem = Find<QLabel>(dialog.get(), "lblProblem");
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("\"CommPort\"")))
        << problem->text().toStdString();
    EXPECT_EQ(Find<QComboBox>(dialog.get(), "cboBaudrate")->currentData().toInt(), 9600);
    // Ok then saves the defaults offered, so the file reads back as DefaultCommSettings.
    Click(dialog.get(), "cmdOk");
    auto read = ReadCommSettingsFile(SettingsPath());
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, DefaultCommSettings());
}

TEST_F(CommSettingsDialogTest, ServiceReturnsOnceTheFileHoldsTheChoice) {
    QtCommDialogService service;
    // The zero-delay timer fires only once ShowDialog's modal dialog is running, so the lambda
    // finds it through activeModalWidget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CommSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ChooseType(dialog, 2);
        Click(dialog, "cmdOk");
    });
    // true means the choice was saved. This run has the k40 flag on and enhanced off, and type 2
    // reaches the file.
    EXPECT_TRUE(service.ShowDialog(nullptr, CommDialogRequest{dir_.path(), &socket_, true, false}));
    auto read = ReadCommSettingsFile(SettingsPath());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ConnectionType, 2);
}

// Cancel and closing the window both make ShowDialog return false, and neither writes the settings
// file.
TEST_F(CommSettingsDialogTest, ServiceTellsACancelOrACloseFromAChoice) {
    QtCommDialogService service;
    for (const char* how : {"cmdCancel", "close"}) {
        // how is captured by value because the lambda runs later, inside ShowDialog.
        QTimer::singleShot(0, [how] {
            auto* dialog = qobject_cast<CommSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ChooseType(dialog, 1);
            if (std::string_view(how) == "close")
                dialog->close();
            else
                Click(dialog, how);
        });
        EXPECT_FALSE(
            service.ShowDialog(nullptr, CommDialogRequest{dir_.path(), &socket_, false, true}))
            << how;
    }
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

} // namespace
} // namespace kvr
