/*
 * Tests how the designer asks for each application and firmware file. This covers the titles and
 * filters built by MakeSlotDialog, and the dialog each browse button or value label opens for a
 * given family. It also covers how choosing, cancelling or clearing a slot changes the project and
 * the modified flag, and which folder each dialog starts in. Window tests run on DesignerTest,
 * which answers file dialogs from a queue, so a dialog with no queued answer counts as cancelled.
 * SlotStartFolder is also tested alone, for its order of preference between folders.
 */
#include "../ui/qt_printers.h"
#include "app/slot_dialog.h"
#include "app/start_folder.h"
#include "designer_fixture.h"

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

TEST(SlotDialogTest, TitleAndFilterFromNamePartExtensionAndKind) {
    struct Case {
        QString namePart, extension, kind, title, filter;
    };
    // The filter is the display text and the pattern, joined by a bar. One name part is wrapped in
    // stars on both sides, as *QCB*.ZOS. Two name parts each get a star only after them, as
    // QCF*.ZOS;MCF*.ZOS. An empty name part leaves *.ZOS, and an empty kind gives a generic title
    // and a display text that starts with a space.
    const Case cases[] = {
        {u""_s, u"QDF"_s, u"Application"_s, u"Select Application file"_s,
         u"Application file (*.QDF)|*.QDF"_s},
        {u"QCB"_s, u"ZOS"_s, u"BOOT"_s, u"Select BOOT file"_s, u"BOOT file (*.ZOS)|*QCB*.ZOS"_s},
        {u"QCF,MCF"_s, u"ZOS"_s, u"Binary Library"_s, u"Select Binary Library file"_s,
         u"Binary Library file (*.ZOS)|QCF*.ZOS;MCF*.ZOS"_s},
        // Only the first two pieces count; a lone trailing comma leaves "*." + extension.
        {u"A,B,C"_s, u"ZOS"_s, u"X"_s, u"Select X file"_s, u"X file (*.ZOS)|A*.ZOS;B*.ZOS"_s},
        {u"QCF,"_s, u"ZOS"_s, u"X"_s, u"Select X file"_s, u"X file (*.ZOS)|QCF*.ZOS;*.ZOS"_s},
        // No kind name.
        {u""_s, u"ZFT"_s, u""_s, u"Select File"_s, u" file (*.ZFT)|*.ZFT"_s},
    };
    for (const Case& c : cases) {
        // The trace names the expected filter, so a failing check shows which case it came from.
        SCOPED_TRACE(c.filter.toStdString());
        const SlotDialog dialog = MakeSlotDialog(c.namePart, c.extension, c.kind);
        EXPECT_EQ(dialog.title, c.title);
        EXPECT_EQ(dialog.filter, c.filter);
    }
}

// name becomes the suffix of the instantiated test through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, so each must be unique and made only of letters, digits and
// underscores.
struct BrowseCase {
    const char* name;
    const char* family; // command-line keyword
    // Object name that is clicked: either a browse button or the slot's value label.
    const char* control;
    const char* title;
    const char* filter;
};

class BrowseDialogTest : public DesignerTest, public ::testing::WithParamInterface<BrowseCase> {};

// Every slot asks with its own title and filter; a cancelled dialog changes nothing.
TEST_P(BrowseDialogTest, AsksWithTheSlotsTitleAndFilter) {
    const BrowseCase& c = GetParam();
    // The family keyword goes after /t: on the command line, so the window starts with that family
    // and its own filters.
    Start(u"/t:"_s + QString::fromLatin1(c.family));
    Click(QString::fromLatin1(c.control));
    // No answer is queued, so the click records exactly one open dialog that is then cancelled;
    // the project must stay empty and unmodified.
    ASSERT_EQ(files.opens.size(), 1u);
    EXPECT_EQ(files.opens[0].title, QString::fromLatin1(c.title));
    EXPECT_EQ(files.opens[0].filter, QString::fromLatin1(c.filter));
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(W().Project().IsEmpty());
}

// The filter depends on the family as well as the slot. For example, Fpga4 and Fpga9 expect the
// two name parts QCF and MCF, while Fpga6 expects only *QCF*.ZOS.
INSTANTIATE_TEST_SUITE_P(
    Slots, BrowseDialogTest,
    ::testing::Values(
        BrowseCase{"App4", "Q870", "cmdAppBrowse", "Select Application file",
                   "Application file (*.QDF)|*.QDF"},
        BrowseCase{"App0", "K40_LARK", "cmdAppBrowse", "Select Application file",
                   "Application file (*.D40)|*.D40"},
        BrowseCase{"AppLabel3", "Q6XX", "lblAppFile", "Select Application file",
                   "Application file (*.DQI)|*.DQI"},
        BrowseCase{"Os0", "K40_LARK", "cmdOsBrowse", "Select OS file", "OS file (*.OSG)|*.OSG"},
        BrowseCase{"Os2", "Q210", "cmdOsBrowse", "Select OS file", "OS file (*.ZOS)|*212*.ZOS"},
        BrowseCase{"Os8", "Q1150", "lblOsPath", "Select OS file", "OS file (*.ZOS)|*QCO*.ZOS"},
        BrowseCase{"Boot5", "Q315", "cmdBrowseBoot", "Select BOOT file",
                   "BOOT file (*.ZOS)|*QCB*.ZOS"},
        BrowseCase{"Fpga4", "Q870", "cmdBrowseFpga", "Select Binary Library file",
                   "Binary Library file (*.ZOS)|QCF*.ZOS;MCF*.ZOS"},
        BrowseCase{"Fpga9", "Q1320", "lblFpgaFile", "Select Binary Library file",
                   "Binary Library file (*.ZOS)|QCF*.ZOS;MCF*.ZOS"},
        BrowseCase{"Fpga6", "Q455", "cmdBrowseFpga", "Select Binary Library file",
                   "Binary Library file (*.ZOS)|*QCF*.ZOS"},
        BrowseCase{"Fonts7", "NXRM", "cmdBrowseFonts", "Select NX-RM1 Fonts file",
                   "NX-RM1 Fonts file (*.ZFT)|*Fonts_RM1*.ZFT"},
        BrowseCase{"Fonts3", "Q6XX", "lblFontsFile", "Select Q6XX Fonts file",
                   "Q6XX Fonts file (*.ZFT)|*Fonts_630*.ZFT"}),
    [](const auto& p) { return std::string(p.param.name); });

class FileSlotTest : public DesignerTest {
protected:
    // An opened design whose boot and O/S contents are embedded in the file.
    void OpenEmbeddedDesign() {
        FullDesign full = MakeFullDesign(ePT_Q315, root / "made");
        full.project.DoNotSetComm = false;
        // programDir must point at the made design's folder before Start, because Start hands it
        // to the window's services.
        programDir = full.programDir;
        const auto path = MakeDesignFile(full.project, programDir, root / "embedded.ZDC");
        // The inputs go: from now on only the file holds them.
        std::filesystem::remove_all(root / "made" / "inputs");
        Start();
        files.openAnswers.push_back(Q(path));
        // ID_Open takes the queued path. Because the inputs were removed, the checks below confirm
        // that the boot and O/S contents come from the file itself.
        Trigger(u"ID_Open"_s);
        ASSERT_TRUE(W().Project().HasBootData());
        ASSERT_TRUE(W().Project().HasOsData());
        ASSERT_FALSE(W().IsModified());
    }
};

TEST_F(FileSlotTest, ChosenFileShowsInItsSlotAndSetsTheFlag) {
    Start();
    const auto boot = WriteFile(root / "files" / "QCB12345_1.ZOS", "boot");
    Browse(u"cmdBrowseBoot"_s, boot);
    EXPECT_EQ(W().Project().BootFileName, boot.string());
    // Only the prefix is checked: the file name, padding and "v. ", not the version text that
    // follows.
    EXPECT_TRUE(Label(u"lblBootFile"_s)->text().startsWith(u"QCB12345_1.ZOS    v. "_s));
    EXPECT_EQ(Label(u"lblBootFile"_s)->toolTip(), Q(boot));
    EXPECT_TRUE(W().IsModified());
}

TEST_F(FileSlotTest, CancelledBrowseKeepsTheFileAndItsContents) {
    OpenEmbeddedDesign();
    const std::string before = W().Project().BootFileName;
    Click(u"cmdBrowseBoot"_s); // no answer scripted: cancelled
    EXPECT_EQ(W().Project().BootFileName, before);
    EXPECT_TRUE(W().Project().HasBootData());
    // A cancelled dialog leaves the path, the embedded contents and the flag as they were.
    EXPECT_FALSE(W().IsModified());
}

TEST_F(FileSlotTest, BrowsingAnOpenedSlotDropsItsEmbeddedContents) {
    OpenEmbeddedDesign();
    const auto boot = WriteFile(root / "files" / "QCB20000_2.ZOS", "boot");
    Browse(u"lblBootFile"_s, boot); // the value label browses like the button
    EXPECT_EQ(W().Project().BootFileName, boot.string());
    // Only the browsed slot loses its embedded data; the O/S contents stay in the design.
    EXPECT_FALSE(W().Project().HasBootData());
    EXPECT_TRUE(W().Project().HasOsData());
    EXPECT_TRUE(W().IsModified());
}

TEST_F(FileSlotTest, ClearingEmbeddedContentsSetsTheFlagAndAPathAloneDoesNot) {
    OpenEmbeddedDesign();
    Click(u"cmdOsClear"_s);
    EXPECT_TRUE(W().Project().OsFileName.empty());
    EXPECT_FALSE(W().Project().HasOsData());
    EXPECT_TRUE(Label(u"lblOsPath"_s)->text().isEmpty());
    EXPECT_TRUE(W().IsModified());

    // A design made from paths only: clearing one of them leaves the flag clear.
    Start();
    const auto app = WriteFile(root / "files" / "APP.QDF", MakeEnhancedAppImage());
    Browse(u"cmdAppBrowse"_s, app);
    ASSERT_TRUE(W().IsModified());
    // Making the file under a name clears the modified flag, so the later clear can be checked
    // against an unmodified design.
    ASSERT_EQ(MakeFileAs(root / "paths.ZDC"), MakeOutcome::Made);
    ASSERT_FALSE(W().IsModified());
    Click(u"cmdClearApp"_s);
    EXPECT_TRUE(W().Project().AppFileName.empty());
    // Clearing a slot that held only a path leaves the design unmodified, and both save commands
    // stay disabled.
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(false, false));
}

TEST_F(FileSlotTest, DialogStartsInTheDocumentsFolderThenInTheFolderOfTheLastDesign) {
    Start();
    Click(u"cmdAppBrowse"_s);
    EXPECT_EQ(files.opens.back().startFolder, Q(documents));
    // This file does not exist. The test expects the open attempt alone to make its folder the
    // start of the next slot dialog.
    files.openAnswers.push_back(Q(root / "elsewhere" / "missing.zdc"));
    Trigger(u"ID_Open"_s);
    Click(u"cmdAppBrowse"_s);
    EXPECT_EQ(files.opens.back().startFolder, Q(root / "elsewhere"));
    // New keeps the folder last used: the program's own folder is no place for designs.
    Trigger(u"ID_New"_s);
    Click(u"cmdAppBrowse"_s);
    EXPECT_EQ(files.opens.back().startFolder, Q(root / "elsewhere"));
}

// The firmware of a design lies in one folder: after the first slot, every other slot
// starts there; a slot holding a file starts in that file's folder; Save As starts in the
// design's folder.
TEST_F(FileSlotTest, SlotDialogsStartWhereTheirFilesAre) {
    // The made design's programDir is used so the window sees the same program folder as the
    // firmware files.
    const FullDesign full = MakeFullDesign(ePT_Q870, root / "made");
    programDir = full.programDir;
    const std::filesystem::path firmware =
        std::filesystem::path(full.project.OsFileName).parent_path();
    const auto elsewhere = WriteFile(root / "apps" / "PROGRAM.QDF", MakeEnhancedAppImage());
    Start();

    struct Step {
        QString button;
        std::filesystem::path chosen;
        std::filesystem::path expectedStart;
    };
    // Expected trace: boot is chosen first and starts in documents. FPGA and O/S then start in the
    // boot file's folder, firmware. The application, chosen from apps, still starts in firmware,
    // because O/S was the last slot used. The last two steps queue an empty path and look only at
    // where their dialogs start.
    const Step steps[] = {
        {u"cmdBrowseBoot"_s, full.project.BootFileName, documents},
        {u"cmdBrowseFpga"_s, full.project.FpgaFileName, firmware},
        {u"cmdOsBrowse"_s, full.project.OsFileName, firmware},
        {u"cmdAppBrowse"_s, elsewhere, firmware},
        // Each filled slot starts at its own file, whichever slot was used last.
        {u"cmdOsBrowse"_s, {}, firmware},
        {u"cmdAppBrowse"_s, {}, elsewhere.parent_path()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button.toStdString());
        Browse(step.button, step.chosen);
        EXPECT_EQ(files.opens.back().startFolder, Q(step.expectedStart));
    }
    // A cleared slot starts in the folder any slot used last.
    Click(u"cmdClearBoot"_s);
    Click(u"cmdBrowseBoot"_s);
    // The application was the last slot chosen, so the cleared boot slot starts in the apps
    // folder.
    EXPECT_EQ(files.opens.back().startFolder, Q(elsewhere.parent_path()));

    PickPlcCommand(2);
    std::filesystem::create_directories(root / "designs");
    ASSERT_EQ(MakeFileAs(root / "designs" / "line3.ZDC"), MakeOutcome::Made);
    // Save As after a make starts in the folder the design was made in, not in the last slot
    // folder.
    Trigger(u"ID_SaveAs"_s);
    EXPECT_EQ(files.saves.back().startFolder, Q(root / "designs"));
}

// A slot whose file names a folder this computer does not have starts where the others do.
TEST(SlotStartFolderTest, SkipsWhatIsNotThere) {
    TempDir dir;
    const QString slotFolder = Q(dir.path());
    struct Case {
        QString currentFile, lastSlot, lastDesign, expected;
    };
    // Expected trace: the first file lies in an existing folder, so that folder wins. The second
    // names a folder that does not exist, so the last slot folder /s is used. With no file and no
    // last slot, the last design folder /d follows, and with nothing at all the documents argument
    // is returned.
    const Case cases[] = {
        {Q(dir.path() / "A.ZOS"), u"/s"_s, u"/d"_s, slotFolder},
        {u"/no/such/folder/A.ZOS"_s, u"/s"_s, u"/d"_s, u"/s"_s},
        {QString(), QString(), u"/d"_s, u"/d"_s},
        {QString(), QString(), QString(), u"/documents"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentFile.toStdString());
        EXPECT_EQ(SlotStartFolder(c.currentFile, c.lastSlot, c.lastDesign, u"/documents"_s),
                  c.expected);
    }
}

} // namespace
} // namespace kvr::test
