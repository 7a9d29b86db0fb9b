// Work the user did is never dropped without a question, and a choice that cannot be
// kept changes nothing.

#include "../ui/modal_helper.h"
#include "designer_fixture.h"
#include "dlfile/download_file.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// Both questions name Untitled.ZDC because the parameterized cases start from an untitled design.
// A named design's question uses its own file name instead, as the a.ZDC test shows.
const QString kNewQuestion = u"Save changes to Untitled.ZDC before starting a new design?"_s;
const QString kOpenQuestion = u"Save changes to Untitled.ZDC before opening another design?"_s;

class UnsavedWorkTest : public DesignerTest {
protected:
    // Writes an enhanced application image under root/files, so a second call with the same name
    // overwrites the earlier file.
    std::filesystem::path AppFile(const char* name = "PROGRAM.QDF") {
        return WriteFile(root / "files" / name, MakeEnhancedAppImage());
    }
    // A saved Q870 design with an application whose file is a.ZDC.
    std::filesystem::path SavedDesign() {
        clsProject design;
        design.SetPlcType(ePT_Q870);
        design.AppFileName = AppFile("SAVED.QDF").string();
        // The design file is written before Start(), so a queued Open answer can point at a real
        // file.
        return MakeDesignFile(design, programDir, root / "designs" / "a.ZDC");
    }
    // The ID dialog is modal, so its script is queued before cmdSetPlcIds is clicked. An empty id
    // skips typing and Add, so only the finish button is pressed.
    void AddIdAndPress(const QString& id, const QString& finish) {
        WhenModalShows([id, finish](QWidget* modal) {
            auto* entry = modal->findChild<QLineEdit*>(u"txtPlcID"_s);
            if (!id.isEmpty()) {
                QTest::keyClicks(entry, id);
                QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdAdd"_s), Qt::LeftButton);
            }
            QTest::mouseClick(modal->findChild<QPushButton*>(finish), Qt::LeftButton);
        });
        Click(u"cmdSetPlcIds"_s);
    }
};

// There is one row per answer to the leave question. saved is true only when Save is answered and
// Save As gets a name. left is true for Don't Save or a completed save, and false for Cancel or a
// cancelled Save As.
struct LeaveCase {
    const char* name;
    const char* tool; // ID_New or ID_Open
    int answer;       // to the question
    bool saveChosen;  // Save: the Save As dialog is answered with a file (else cancelled)
    bool left;        // the design was left for the new or opened one
    bool saved;       // its file was made first
};

// Prints only the case name, so gtest failure output shows the readable name instead of the
// struct's bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveModifiedDesignTest : public UnsavedWorkTest,
                                public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveModifiedDesignTest, AsksToSaveFirst) {
    const LeaveCase& c = GetParam();
    const QString tool = QString::fromLatin1(c.tool);
    const auto opened = SavedDesign();
    Start();
    const auto app = AppFile();
    // Browsing an application file leaves the untitled design modified, which is what makes New
    // and Open ask first.
    Browse(u"cmdAppBrowse"_s, app);
    ASSERT_TRUE(W().IsModified());

    messages.answers = {c.answer};
    const auto saved = root / "out" / "work.ZDC";
    std::filesystem::create_directories(saved.parent_path());
    // With no Save As answer queued, the save dialog is cancelled; the SaveAsCancelled cases rely
    // on this.
    if (c.saveChosen)
        files.saveAnswers.push_back(Q(saved));
    // The Open answer is queued in every case; the opens count below shows whether it was ever
    // used.
    files.openAnswers.push_back(Q(opened));
    // A baseline is taken so that only dialogs from this command are counted.
    const std::size_t opensBefore = files.opens.size();
    Trigger(tool);

    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text, tool == u"ID_New"_s ? kNewQuestion : kOpenQuestion);
    EXPECT_EQ(messages.shown[0].flags, MB_SAVEDONTSAVECANCEL | MB_ICONQUESTION);
    // The work file exists only when Save was answered and Save As gave it a name.
    EXPECT_EQ(std::filesystem::exists(saved), c.saved);
    // Save on an untitled design asks for its name first, in the design's folder.
    EXPECT_EQ(files.saves.size(), c.answer == IDSAVE ? 1u : 0u);
    if (c.left) {
        // Leaving replaces the browsed application. For Open it becomes the saved design's
        // SAVED.QDF; for New the design is emptied.
        EXPECT_NE(W().Project().AppFileName, app.string());
        if (tool == u"ID_Open"_s) {
            EXPECT_FALSE(W().IsModified());
        } else {
            EXPECT_TRUE(W().Project().IsEmpty());
        }
    } else {
        // Still the design as it was, unsaved work included.
        EXPECT_EQ(W().Project().AppFileName, app.string());
        EXPECT_TRUE(W().IsModified());
        // The title still names Untitled.ZDC, so a cancelled Save As leaves no name behind.
        EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Untitled.ZDC"_s);
    }
    // Open asks for a file only once the design may be left.
    if (tool == u"ID_Open"_s) {
        EXPECT_EQ(files.opens.size() - opensBefore, c.left ? 1u : 0u);
        if (c.left) {
            EXPECT_EQ(W().DesignFileName(), u"a.ZDC"_s);
        }
    }
}

// The last argument names each instance after its case. These names must be unique valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Answers, LeaveModifiedDesignTest,
    ::testing::Values(
        LeaveCase{"NewDontSaveDiscards", "ID_New", IDDONTSAVE, false, true, false},
        LeaveCase{"NewCancelStays", "ID_New", IDCANCEL, false, false, false},
        LeaveCase{"NewSaveSavesFirst", "ID_New", IDSAVE, true, true, true},
        LeaveCase{"NewSaveWithSaveAsCancelledStays", "ID_New", IDSAVE, false, false, false},
        LeaveCase{"OpenDontSaveDiscards", "ID_Open", IDDONTSAVE, false, true, false},
        LeaveCase{"OpenCancelStays", "ID_Open", IDCANCEL, false, false, false},
        LeaveCase{"OpenSaveSavesFirst", "ID_Open", IDSAVE, true, true, true},
        LeaveCase{"OpenSaveWithSaveAsCancelledStays", "ID_Open", IDSAVE, false, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UnsavedWorkTest, SaveOfANamedDesignRewritesItsFileWithoutAskingForAName) {
    const auto opened = SavedDesign();
    Start();
    files.openAnswers.push_back(Q(opened));
    Trigger(u"ID_Open"_s);
    // Ticking chkSyncRTC after Open is what makes the named design modified.
    Click(u"chkSyncRTC"_s);
    ASSERT_TRUE(W().IsModified());
    // Clearing here means shown[0] below can only be the leave question.
    messages.shown.clear();

    messages.answers = {IDSAVE};
    Trigger(u"ID_New"_s);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text, u"Save changes to a.ZDC before starting a new design?"_s);
    // No Save As dialog appears, because a design that already has a file name is rewritten in
    // place.
    EXPECT_TRUE(files.saves.empty());
    EXPECT_TRUE(W().Project().IsEmpty());
    clsProject reread;
    // Rereading the file shows the save wrote the ticked SyncRTC before New emptied the design.
    ASSERT_TRUE(OpenDownloadFile(opened, reread).ok());
    EXPECT_TRUE(reread.SyncRTC);
}

TEST_F(UnsavedWorkTest, NothingToLoseAsksNothingAndOpenStartsUnmodified) {
    const auto opened = SavedDesign();
    Start();
    Browse(u"cmdAppBrowse"_s, AppFile());
    ASSERT_EQ(MakeFileAs(root / "out.ZDC"), MakeOutcome::Made); // saved: not modified
    messages.shown.clear();
    files.openAnswers.push_back(Q(opened));
    Trigger(u"ID_Open"_s);
    EXPECT_EQ(W().DesignFileName(), u"a.ZDC"_s);
    Trigger(u"ID_New"_s);
    EXPECT_TRUE(W().Project().IsEmpty());
    // Neither the Open from a saved design nor the New from the unmodified opened one asks
    // anything.
    EXPECT_TRUE(messages.shown.empty());

    // A modified design left for an opened one: the opened one is as its file holds it.
    Click(u"chkSyncRTC"_s);
    ASSERT_TRUE(W().IsModified());
    messages.answers = {IDDONTSAVE};
    files.openAnswers.push_back(Q(opened));
    Trigger(u"ID_Open"_s);
    // The opened design starts unmodified, so Save stays disabled until the next change.
    EXPECT_FALSE(W().IsModified());
    EXPECT_FALSE(Enabled(u"ID_Save"_s));
}

TEST_F(UnsavedWorkTest, ChangedAllowedIdsAreWorkToSave) {
    const auto opened = SavedDesign();
    Start();
    files.openAnswers.push_back(Q(opened));
    Trigger(u"ID_Open"_s);
    ASSERT_FALSE(W().IsModified());

    // OK without a change, and Cancel after one, leave the design as it was.
    AddIdAndPress(QString(), u"cmdOk"_s);
    AddIdAndPress(u"12"_s, u"cmdCancel"_s);
    EXPECT_FALSE(W().IsModified());
    EXPECT_FALSE(Enabled(u"ID_Save"_s));

    AddIdAndPress(u"12"_s, u"cmdOk"_s);
    EXPECT_TRUE(W().IsModified());
    EXPECT_TRUE(Enabled(u"ID_Save"_s));
    messages.answers = {IDCANCEL};
    // Exit asks its own question about modified work, not the New or Open one, and Cancel keeps
    // the window shown.
    Click(u"cmdExit"_s);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Exit without save changes?"_s);
    EXPECT_TRUE(W().isVisible());
}

TEST_F(UnsavedWorkTest, CancelledSettingsDialogChangesNothing) {
    const FullDesign full = MakeFullDesign(ePT_Q870, root / "made");
    programDir = full.programDir;
    Start();
    Browse(u"cmdBrowseBoot"_s, full.project.BootFileName);
    PickPlcCommand(2);
    ASSERT_EQ(MakeFileAs(root / "saved.ZDC"), MakeOutcome::Made);
    ASSERT_FALSE(W().IsModified());
    messages.shown.clear();

    // The settings dialog is given settings and favourites text to return but is told to cancel,
    // so none of it may reach the design.
    commDialog.settingsText = "[KorComGui2]\nConnectionType=1\n";
    commDialog.favoritesText = "favourites";
    commDialog.cancel = true;
    Click(u"chkCommSettings"_s);
    EXPECT_EQ(commDialog.requests.size(), 1u);
    // After the cancel, chkCommSettings is unticked and DoNotSetComm, the settings, the boot file
    // and the favourites are as before. No message box appears.
    EXPECT_FALSE(Checked(u"chkCommSettings"_s));
    EXPECT_FALSE(W().Project().DoNotSetComm);
    EXPECT_EQ(W().Project().GetCommSettings(), CommSettings{});
    EXPECT_EQ(W().Project().BootFileName, full.project.BootFileName);
    EXPECT_TRUE(Enabled(u"cmdBrowseBoot"_s));
    EXPECT_TRUE(W().EthFavorites().empty());
    EXPECT_FALSE(W().FavoritesTaken());
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(messages.shown.empty());
}

struct NameCase {
    const char* name;
    const char* slot; // browse button
    std::string fileName;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class UnstorableNameTest : public UnsavedWorkTest,
                           public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnstorableNameTest, IsRefusedWithTheMakesMessageAndTheSlotKeepsItsFile) {
    const NameCase& c = GetParam();
    const QString slot = QString::fromLatin1(c.slot);
    const FullDesign full = MakeFullDesign(ePT_Q870, root / "made");
    programDir = full.programDir;
    // The slot first holds a storable file, so the test can show the refusal keeps it. For
    // cmdAppBrowse this is an application file; otherwise it is the full design's O/S file.
    const std::filesystem::path earlier =
        slot == u"cmdAppBrowse"_s ? AppFile() : std::filesystem::path(full.project.OsFileName);
    const auto chosen = root / "files" / c.fileName;
    Start();
    Browse(slot, earlier);
    Click(u"chkSyncRTC"_s); // modified before, to see that the refusal adds nothing
    const clsProject before = W().Project();
    messages.shown.clear();

    Browse(slot, chosen);
    // The make names the same fault in the same words.
    clsProject withName = before;
    (slot == u"cmdAppBrowse"_s ? withName.AppFileName : withName.OsFileName) = chosen.string();
    // The same name is put through MakeDownloadFile directly and must fail. Its error message must
    // be the text the designer showed, so both paths use one wording.
    const Result<MadeFile> made = MakeDownloadFile(withName, programDir, root / "never.ZDC");
    ASSERT_FALSE(made.ok());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QString::fromStdString(made.error().message));
    EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(W().Project().AppFileName, before.AppFileName);
    EXPECT_EQ(W().Project().OsFileName, before.OsFileName);
    // The slot's label tooltip still shows the earlier file's path.
    EXPECT_EQ(Label(slot == u"cmdAppBrowse"_s ? u"lblAppFile"_s : u"lblOsPath"_s)->toolTip(),
              Q(earlier));
}

// Two names carry characters outside Windows-1252 and one is too long. The AppTooLong name is 254
// characters before its folder is added.
INSTANTIATE_TEST_SUITE_P(
    Names, UnstorableNameTest,
    ::testing::Values(NameCase{"AppOutsideWindows1252", "cmdAppBrowse", "\xE7\xA8\x8B.QDF"},
                      NameCase{"OsOutsideWindows1252", "cmdOsBrowse",
                               "QCO\xE2\x82\xAC\xCE\xA9.ZOS"},
                      NameCase{"AppTooLong", "cmdAppBrowse", std::string(250, 'A') + ".QDF"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(UnsavedWorkTest, LongestStorableAndWindows1252NamesAreTaken) {
    Start();
    const std::string folder = (root / "files").string() + "/";
    // Builds a path of exactly 256 characters: the folder, the filler and the four-character .QDF.
    // For example, a 40-character folder gets 212 B's.
    const std::string longest = folder + std::string(256 - folder.size() - 4, 'B') + ".QDF";
    // The second name's non-ASCII bytes are ones the test counts as storable in Windows-1252.
    for (const std::string& name : {longest, folder + "Caf\xC3\xA9 \xE2\x82\xAC.QDF"}) {
        Browse(u"cmdAppBrowse"_s, name);
        // An accepted name is stored unchanged, byte for byte.
        EXPECT_EQ(W().Project().AppFileName, name);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UnsavedWorkTest, FailedMakeAfterSaveAsKeepsTheDesignsName) {
    Start();
    const auto app = AppFile("GONE.QDF");
    Browse(u"cmdAppBrowse"_s, app);
    std::filesystem::remove(app); // the make finds nothing to carry
    const auto target = root / "out" / "b.ZDC";
    std::filesystem::create_directories(target.parent_path());
    const QString folder = W().DesignFolder();

    // MakeFileAs answers Save As with the target, and the make then fails because the application
    // file is gone.
    EXPECT_EQ(MakeFileAs(target), MakeOutcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(target));
    // A failed make leaves the name, folder and title untitled and the work modified, so nothing
    // suggests the design was saved.
    EXPECT_EQ(W().DesignFileName(), u"Untitled.ZDC"_s);
    EXPECT_EQ(W().DesignFolder(), folder);
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Untitled.ZDC"_s);
    EXPECT_TRUE(W().IsModified());
    // Still untitled: Save asks for a name again.
    Trigger(u"ID_Save"_s);
    // There are two save dialogs in all: the one MakeFileAs answered and the one this Save opened.
    EXPECT_EQ(files.saves.size(), 2u);
}

TEST_F(UnsavedWorkTest, NewApplicationFileBringsBackTheOptionsACutImageLacked) {
    clsProject cut;
    cut.SetPlcType(ePT_Q870);
    cut.AppFileName = AppFile("CUT.QDF").string();
    // The design is made without upload or data tables, so after Open chkUpload and chkDT are
    // disabled.
    cut.WithUpload = false;
    cut.WithDataTables = false;
    const auto path = MakeDesignFile(cut, programDir, root / "designs" / "cut.ZDC");
    Start();
    files.openAnswers.push_back(Q(path));
    Trigger(u"ID_Open"_s);
    ASSERT_FALSE(Enabled(u"chkUpload"_s));
    ASSERT_FALSE(Enabled(u"chkDT"_s));

    // A cancelled choice, or one refused, keeps the cut image and the options away.
    Browse(u"cmdAppBrowse"_s, {});
    // The second browse uses a name that UnstorableNameTest shows is refused.
    Browse(u"cmdAppBrowse"_s, root / "files" / "\xE7\xA8\x8B.QDF");
    EXPECT_FALSE(Enabled(u"chkUpload"_s));
    EXPECT_FALSE(Enabled(u"chkDT"_s));

    // A storable application file enables both options again.
    Browse(u"cmdAppBrowse"_s, AppFile());
    EXPECT_TRUE(Enabled(u"chkUpload"_s));
    EXPECT_TRUE(Enabled(u"chkDT"_s));
    // A refill keeps them.
    Click(u"chkSyncRTC"_s);
    EXPECT_TRUE(Enabled(u"chkUpload"_s));
    // Ticking chkDT reaches the project, so the re-enabled box is live and not only shown.
    Click(u"chkDT"_s);
    EXPECT_TRUE(W().Project().WithDataTables);
}

} // namespace
} // namespace kvr::test
