// Whole sequences of use, each ending in a made file: what the file carries is what the
// window showed when it was made, and nothing of an earlier design.

#include "../ui/modal_helper.h"
#include "designer_fixture.h"
#include "dlfile/download_file.h"
#include "dlfile/file_io.h"
#include "dlfile/header_checksum.h"
#include "dlfile/stream_layout.h"
#include "dlfile/stream_reader.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "project/allowed_id_list.h"
#include "support/whole_stream.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

const QString kQ870 = u"Q870, Q860, Q690-Color"_s;
const QString kK40 = u"K40, K41, Lark"_s;
const std::string kDialogFavorites = "favourites chosen in the dialog";
const std::string kOpenedFavorites = "favourites of the opened design";

// Each value is one user action that Run performs on the window.
enum class Act {
    TickEthernet, // the settings dialog answers an Ethernet connection with its favourites
    TickSerial,   // ... a direct serial connection
    TickCancelled,
    Untick,
    New,
    Open, // a Q870 design forcing Ethernet, with its favourites and the IDs {5}
    OpenMissing,
    OpenBroken, // not a download file: a blank design follows
    Family,     // arg: the family list entry
    IdsOk,      // arg: IDs to add before OK, comma separated
    IdsEscape,
    IdsCancel,
    App, // an application file of the family
};

// arg is left empty for actions that take none.
struct Step {
    Act act;
    const char* arg = "";
};

// A sequence names its steps and then what the made file must carry: allowed IDs, forced settings,
// connection type and favourites.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::uint32_t> ids; // what the made file must carry
    bool forced;
    int connectionType;
    std::string favorites;
};

void PrintTo(const Sequence& s, std::ostream* os) {
    *os << s.name;
}

class SequenceTest : public DesignerTest, public ::testing::WithParamInterface<Sequence> {
protected:
    // Before the window starts, two designs are written. One is a Q870 design with forced
    // Ethernet, favourites ID 3, its own favourites and the allowed IDs {5}. The other is a file
    // that is not a download file at all. Open and OpenBroken choose these.
    void SetUp() override {
        clsProject opened;
        opened.SetPlcType(ePT_Q870);
        opened.AppFileName = AppFile(ePT_Q870).string();
        opened.DoNotSetComm = true;
        CommSettings ethernet{};
        ethernet.ConnectionType = 1;
        ethernet.EthernetFavoritesID = 3;
        opened.SetCommSettings(ethernet);
        opened.LetEthFavorites(ToBytes(kOpenedFavorites));
        opened.LetAllowedPlcIds(AllowedIdsToBytes({5}));
        MakeDesignFile(opened, programDir, ethernetDesign);
        WriteFile(brokenDesign, "not a download file");
        Start();
    }

    // The K40/Lark family gets a text application file (.D40). Every other family gets an image
    // file (.QDF). Each call writes its file again.
    std::filesystem::path AppFile(std::int32_t family) {
        if (family == ePT_K40_LARK)
            return WriteFile(root / "files" / "PROGRAM.D40", MakeK40AppText({"RUN"}));
        return WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage());
    }

    // Fills in the dialog's answer (settings text, optional favourites, cancel) before the click
    // that opens it.
    void Tick(const std::string& settings, std::optional<std::string> favorites, bool cancel) {
        // Ticking must start from an unticked box; otherwise the click would untick instead of
        // opening the dialog.
        ASSERT_FALSE(Checked(u"chkCommSettings"_s));
        commDialog.settingsText = settings;
        commDialog.favoritesText = std::move(favorites);
        commDialog.cancel = cancel;
        Click(u"chkCommSettings"_s);
        // Reset so that no later click is cancelled by mistake.
        commDialog.cancel = false;
    }

    void EditIds(const QString& ids, const QString& finish) {
        // The allowed-IDs window is modal and blocks the click that opens it, so its handler must
        // be registered before the click below.
        WhenModalShows([ids, finish](QWidget* modal) {
            auto* entry = modal->findChild<QLineEdit*>(u"txtPlcID"_s);
            // SkipEmptyParts means an empty arg adds nothing, so {A::IdsOk} with no arg just
            // confirms the list the window shows.
            for (const QString& id : ids.split(u',', Qt::SkipEmptyParts)) {
                QTest::keyClicks(entry, id);
                QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
            }
            // Escape is sent to the entry field, not to a button, so the window's own handling of
            // that key is what is tested.
            if (finish == u"Escape"_s)
                QTest::keyClick(entry, Qt::Key_Escape);
            else
                QTest::mouseClick(modal->findChild<QPushButton*>(finish), Qt::LeftButton);
        });
        Click(u"cmdSetPlcIds"_s);
    }

    void Run(const Step& step) {
        const QString arg = QString::fromLatin1(step.arg);
        // Leaving a modified design is answered "discard", as the sequence means it.
        messages.answers = {step.act == Act::Family ? IDYES : IDDONTSAVE};
        switch (step.act) {
        case Act::TickEthernet:
            Tick("[KorComGui2]\nConnectionType=1\n", kDialogFavorites, false);
            break;
        case Act::TickSerial:
            Tick("[KorComGui2]\nConnectionType=0\n", std::nullopt, false);
            break;
        case Act::TickCancelled:
            Tick("[KorComGui2]\nConnectionType=1\n", kDialogFavorites, true);
            break;
        case Act::Untick:
            ASSERT_TRUE(Checked(u"chkCommSettings"_s));
            Click(u"chkCommSettings"_s);
            break;
        case Act::New:
            Trigger(u"ID_New"_s);
            break;
        case Act::Open:
            files.openAnswers.push_back(Q(ethernetDesign));
            Trigger(u"ID_Open"_s);
            break;
        case Act::OpenMissing:
            files.openAnswers.push_back(Q(root / "designs" / "missing.ZDC"));
            Trigger(u"ID_Open"_s);
            break;
        case Act::OpenBroken:
            files.openAnswers.push_back(Q(brokenDesign));
            Trigger(u"ID_Open"_s);
            break;
        case Act::Family:
            PickFamily(arg);
            break;
        case Act::IdsOk:
            EditIds(arg, u"cmdOk"_s);
            break;
        case Act::IdsEscape:
            EditIds(arg, u"Escape"_s);
            break;
        case Act::IdsCancel:
            EditIds(arg, u"cmdCancel"_s);
            break;
        case Act::App:
            // The application file matches the family shown now, so it works after a family change
            // too.
            Browse(u"cmdAppBrowse"_s, AppFile(W().Project().PlcType()));
            break;
        }
        messages.answers.clear();
    }

    // The IDs the allowed-IDs window shows when it is opened now; none without its button.
    std::vector<std::uint32_t> IdsShown() {
        // With no button there is nothing to show, which matches a made file that carries no list.
        if (!W().HostedEditor()->findChild<QWidget*>(u"cmdSetPlcIds"_s))
            return {};
        std::vector<std::uint32_t> shown;
        WhenModalShows([&shown](QWidget* modal) {
            auto* grid = modal->findChild<QTableWidget*>(u"VLTGrid"_s);
            for (int row = 0; row < grid->rowCount(); ++row)
                shown.push_back(grid->item(row, 0)->text().toUInt());
            // Cancelled, so that looking at the list does not change what is stored.
            QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
        });
        Click(u"cmdSetPlcIds"_s);
        return shown;
    }

    // root belongs to the fixture base, which is built before these members.
    const std::filesystem::path ethernetDesign = root / "designs" / "ethernet.ZDC";
    const std::filesystem::path brokenDesign = root / "designs" / "broken.ZDC";
};

TEST_P(SequenceTest, MadeFileCarriesWhatTheWindowShows) {
    const Sequence& s = GetParam();
    for (const Step& step : s.steps) {
        Run(step);
        // An ASSERT inside Run returns only from Run; this check stops the sequence at the first
        // fatal failure.
        if (HasFatalFailure())
            return;
    }
    // What the window shows is read before the make, so the file is compared with the window as it
    // was when the file was made.
    const bool forcedShown = Checked(u"chkCommSettings"_s);
    const QString descriptionShown = Label(u"lblCommSettings"_s)->text();
    const std::int32_t familyShown = FamilyList()->currentData().toInt();
    // The picture property is read only when the editor has the IDs button. Otherwise it stays
    // empty and its check is skipped below.
    const QString pictureShown = W().HostedEditor()->findChild<QWidget*>(u"cmdSetPlcIds"_s)
                                     ? Control(u"cmdSetPlcIds"_s)->property("picture").toString()
                                     : QString();

    const auto target = root / "out" / "made.ZDC";
    std::filesystem::create_directories(target.parent_path());
    // When the make fails, the messages it showed are printed with the failure.
    ASSERT_EQ(MakeFileAs(target), MakeOutcome::Made) << TakeMessages().join(u'\n').toStdString();
    Result<Bytes> stream = test::ReadWholeStream(target);
    ASSERT_TRUE(stream.ok());
    clsProject made;
    ASSERT_TRUE(test::DecodeWholeStream(made, *stream).ok());

    // The file against the window ...
    EXPECT_EQ(AllowedIdsFromBytes(made.AllowedPlcIds()), IdsShown());
    if (!pictureShown.isEmpty()) {
        // The button shows "locked" exactly when the file carries allowed IDs, for example {5}
        // after Open, and "unlocked" when it carries none.
        EXPECT_EQ(pictureShown, made.AllowedPlcIds().empty() ? u"unlocked"_s : u"locked"_s);
    }
    EXPECT_EQ(made.DoNotSetComm, forcedShown);
    EXPECT_EQ(QString::fromStdString(made.GetCommDescription()), descriptionShown);
    EXPECT_EQ(made.PlcType(), familyShown);
    // ... and against what the sequence means.
    EXPECT_EQ(AllowedIdsFromBytes(made.AllowedPlcIds()), s.ids);
    EXPECT_EQ(made.DoNotSetComm, s.forced);
    // The connection type is compared only when settings are forced. Unforced sequences record 0
    // there, and that value goes unchecked.
    if (s.forced) {
        EXPECT_EQ(made.GetCommSettings().ConnectionType, s.connectionType);
    }
    // Favourites are compared byte for byte. Unforced or serial sequences expect none at all.
    EXPECT_EQ(made.EthFavorites(), ToBytes(s.favorites));
}

using A = Act;

// Example: FamilyChangeDropsTheDialogsFavourites ticks Ethernet on the starting design, switches
// to Q315-33 (answered IDYES by Run) and picks an application file. The made file must carry no
// IDs, no forced settings and no favourites.
INSTANTIATE_TEST_SUITE_P(
    Designer, SequenceTest,
    ::testing::Values(
        // Favourites: the file's are the design's own.
        Sequence{"DialogFavouritesGoIntoTheFile",
                 {{A::App}, {A::TickEthernet}},
                 {},
                 true,
                 1,
                 kDialogFavorites},
        Sequence{"TickUntickNewThenOpenKeepsTheOpenedFavourites",
                 {{A::TickEthernet}, {A::Untick}, {A::New}, {A::Open}},
                 {5},
                 true,
                 1,
                 kOpenedFavorites},
        Sequence{"FavouritesOfADialogBeforeOpenDoNotReplaceTheOpenedOnes",
                 {{A::App}, {A::TickEthernet}, {A::Open}},
                 {5},
                 true,
                 1,
                 kOpenedFavorites},
        Sequence{"OpenedDesignTickedAgainTakesTheDialogsFavourites",
                 {{A::Open}, {A::Untick}, {A::TickEthernet}},
                 {5},
                 true,
                 1,
                 kDialogFavorites},
        Sequence{"OpenedEthernetMadeSerialCarriesNoFavourites",
                 {{A::Open}, {A::Untick}, {A::TickSerial}},
                 {5},
                 true,
                 0,
                 ""},
        Sequence{
            "UntickedOpenedDesignCarriesNoFavourites", {{A::Open}, {A::Untick}}, {5}, false, 0, ""},
        Sequence{"CancelledDialogChangesNothing",
                 {{A::Open}, {A::Untick}, {A::TickCancelled}},
                 {5},
                 false,
                 0,
                 ""},
        Sequence{"FailedOpenOfAMissingFileKeepsTheDesign",
                 {{A::Open}, {A::OpenMissing}},
                 {5},
                 true,
                 1,
                 kOpenedFavorites},
        Sequence{"FamilyChangeDropsTheDialogsFavourites",
                 {{A::TickEthernet}, {A::Family, "Q315-33"}, {A::App}},
                 {},
                 false,
                 0,
                 ""},
        // Allowed IDs: the window follows the design.
        Sequence{"EscapedRowsThenOpenShowTheOpenedList",
                 {{A::App}, {A::IdsEscape, "9"}, {A::Open}, {A::IdsOk}},
                 {5},
                 true,
                 1,
                 kOpenedFavorites},
        Sequence{"EscapedRowsThenNewShowTheStoredList",
                 {{A::IdsOk, "3"}, {A::IdsEscape, "9"}, {A::New}, {A::IdsOk}, {A::App}},
                 {3},
                 false,
                 0,
                 ""},
        Sequence{"EscapedRowsThenFailedOpenShowAnEmptyList",
                 {{A::App}, {A::IdsEscape, "9"}, {A::OpenBroken}, {A::IdsOk}, {A::App}},
                 {},
                 false,
                 0,
                 ""},
        Sequence{
            "EscapedRowsThenFamilyChangeShowTheStoredList",
            {{A::IdsOk, "4"}, {A::IdsEscape, "9"}, {A::Family, "Q315-33"}, {A::IdsOk}, {A::App}},
            {4},
            false,
            0,
            ""},
        Sequence{"EscapeWithinOneDesignKeepsTheRowsForOk",
                 {{A::App}, {A::IdsEscape, "9"}, {A::IdsOk, "10"}},
                 {9, 10},
                 false,
                 0,
                 ""},
        Sequence{"CancelKeepsTheStoredList",
                 {{A::App}, {A::IdsOk, "6"}, {A::IdsCancel, "7"}},
                 {6},
                 false,
                 0,
                 ""},
        Sequence{"FamilyWithoutTheIdsButtonCarriesNoList",
                 {{A::IdsOk, "7"}, {A::Family, "K40, K41, Lark"}, {A::App}},
                 {},
                 false,
                 0,
                 ""},
        Sequence{"FamilyWithoutTheIdsButtonBackToOneWithIt",
                 {{A::IdsOk, "7"}, {A::Family, "K40, K41, Lark"}, {A::Family, "Q315-33"}, {A::App}},
                 {},
                 false,
                 0,
                 ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A file made elsewhere may force Ethernet without favourites: opened, it is made again
// only once the design carries them; the refused make writes nothing and renames nothing.
TEST_F(SequenceTest, ForcedEthernetWithoutFavouritesIsRefusedAndNothingIsWritten) {
    // A design forced to Ethernet with a favourites ID but no favourites bytes, packed with the
    // download password as a file made elsewhere would be.
    clsProject forced;
    forced.SetPlcType(ePT_Q870);
    forced.AppFileName = AppFile(ePT_Q870).string();
    forced.DoNotSetComm = true;
    CommSettings ethernet{};
    ethernet.ConnectionType = 1;
    ethernet.EthernetFavoritesID = 2;
    forced.SetCommSettings(ethernet);
    Result<Bytes> packed = Pack(BuildOrFail(forced), DownloadPassword());
    ASSERT_TRUE(packed.ok());
    const auto opened = root / "designs" / "foreign.ZDC";
    ASSERT_TRUE(WriteFileBytes(opened, *packed).ok());

    files.openAnswers.push_back(Q(opened));
    Trigger(u"ID_Open"_s);
    ASSERT_TRUE(Checked(u"chkCommSettings"_s));
    // Clears earlier messages so only the failed make's messages are checked.
    messages.shown.clear();

    const auto target = root / "out" / "again.ZDC";
    std::filesystem::create_directories(target.parent_path());
    // The refused make must leave the design's name, folder and title as they were, and write no
    // target.
    EXPECT_EQ(MakeFileAs(target), MakeOutcome::Failed);
    const QString shown = TakeMessages().join(u'\n');
    EXPECT_TRUE(shown.contains(u"Failed to make the download file."_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"without an Ethernet favourites list"_s)) << shown.toStdString();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(W().DesignFileName(), u"foreign.ZDC"_s);
    EXPECT_EQ(W().DesignFolder(), Q(opened.parent_path()));
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - foreign.ZDC"_s);

    // Chosen again in the dialog, the favourites come with the choice.
    Run({A::Untick});
    // Ticking Ethernet again brings the dialog's favourites, so the same target can now be made
    // and the title takes its name.
    Run({A::TickEthernet});
    ASSERT_EQ(MakeFileAs(target), MakeOutcome::Made);
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - again.ZDC"_s);
}

// A design started afresh takes nothing from the header of a file opened before it: the
// prefix and reserved bytes a foreign file carried do not reach the next file unseen.
TEST_F(SequenceTest, NewOrFamilyChangeAfterOpenLeavesNoHeaderBytesOfTheOpenedFile) {
    // A plain Q870 stream, whose header is then altered before packing.
    clsProject foreign;
    foreign.SetPlcType(ePT_Q870);
    foreign.AppFileName = AppFile(ePT_Q870).string();
    Bytes stream = BuildOrFail(foreign, programDir);
    // The last four bytes of the header.
    const std::size_t reserved = kFileHeaderSize - 4;
    // The OS prefix, the boot prefix and the reserved word are filled with a byte the designer
    // does not write there.
    for (std::size_t at : {layout::kOsPrefix, layout::kBootPrefix, reserved})
        std::fill_n(stream.begin() + static_cast<std::ptrdiff_t>(at), 4, std::uint8_t{0xA5});
    // The checksum field is zeroed before the checksum is taken over the header. The result is
    // stored little-endian, so 0x11223344 becomes 44 33 22 11, and the stored checksum fits the
    // altered header.
    std::fill_n(stream.begin(), 4, std::uint8_t{0});
    const std::uint32_t crc = HeaderChecksum(ByteView(stream).first(kFileHeaderSize));
    for (int i = 0; i < 4; ++i)
        stream[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    Result<Bytes> packed = Pack(stream, DownloadPassword());
    ASSERT_TRUE(packed.ok());
    const auto opened = root / "designs" / "foreign.ZDC";
    ASSERT_TRUE(WriteFileBytes(opened, *packed).ok());

    // The foreign file is opened again for each way of starting afresh: New, then a family change.
    for (const Step& afresh : {Step{A::New}, Step{A::Family, "Q315-33"}}) {
        SCOPED_TRACE(afresh.act == A::New ? "New" : "family change");
        files.openAnswers.push_back(Q(opened));
        Trigger(u"ID_Open"_s);
        ASSERT_EQ(W().DesignFileName(), u"foreign.ZDC"_s);
        // Run answers the question about leaving the opened design, so the step goes on without a
        // real dialog.
        Run(afresh);
        Run({A::App});
        const auto target = root / "out" / "afresh.ZDC";
        std::filesystem::create_directories(target.parent_path());
        ASSERT_EQ(MakeFileAs(target), MakeOutcome::Made);
        Result<Bytes> made = test::ReadWholeStream(target);
        ASSERT_TRUE(made.ok());
        // The made file must hold zero at each of the three altered offsets.
        for (std::size_t at : {layout::kOsPrefix, layout::kBootPrefix, reserved})
            EXPECT_EQ(ReadU32(made->data() + at), 0u) << "header offset " << at;
    }
}

} // namespace
} // namespace kvr::test
