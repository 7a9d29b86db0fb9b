/*
 * Drives the designer window through its design commands (save, save as, make, open, exit, family
 * change and a few option boxes) and checks each outcome against the recorded messages and file
 * dialogs, the window's state and the files on disk. Each test calls Start, optionally with a /t:
 * family keyword, before it acts through Browse, Click, PickPlcCommand, PickFamily or Trigger.
 * Answers to questions and dialogs are queued beforehand in messages.answers, files.saveAnswers
 * and files.openAnswers, so they must be pushed before the action that takes them. Parameterised
 * suites cover round trips per family, exit answers, open failures and relative input names.
 */
#include "../ui/qt_printers.h"
#include "app/file_comment.h"
#include "designer_fixture.h"
#include "dlfile/download_file.h"
#include "support/whole_stream.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// Exact text expected after a successful save or make; the CRLF breaks are part of the comparison,
// so the shown text and this constant must change together.
const QString kCompatibilityNote =
    u"Compatibility issue\r\nNote that the DownLoader files you create are compatible with "
    "RerOvaravuvud 4.0.0 and later.\r\nMake sure that you have provided your users with the "
    "correct RerOvaravuvud version."_s;
// Expected refusal when an O/S file is chosen but no reset or initialization action is picked; it
// stops the save before any save dialog is recorded.
const QString kResetRefusal =
    u"You have selected .zdc features that require PLC Reset and/or Initialization.\r\nBefore "
    "you can continue, you must select a Reset or Initialization action in the section: User "
    "Interaction> After Download."_s;

// Copies the bytes one for one into a std::string, so a test can compare them with the literal
// text it wrote earlier.
std::string ReadText(const std::filesystem::path& path) {
    const Bytes bytes = ReadFileOrFail(path);
    return std::string(bytes.begin(), bytes.end());
}

// Adds helpers that put a design's inputs on disk; they are called before Start so the files exist
// when browse buttons are given their paths.
class DesignCommandsTest : public DesignerTest {
protected:
    // A family-4 design whose inputs are on disk.
    FullDesign Inputs(std::int32_t family = ePT_Q870) {
        // The inputs go under root/made; the program folder reported back is kept in programDir,
        // which later tests search for MISC folders or check stays empty.
        FullDesign full = MakeFullDesign(family, root / "made");
        programDir = full.programDir;
        return full;
    }
    // A valid enhanced application file, which needs no reset.
    std::filesystem::path AppFile() {
        // Each call writes the same path, root/files/PROGRAM.QDF, so two calls in one test rewrite
        // one file.
        return WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage());
    }
};

// The modified flag and the save commands through a session of use.
TEST_F(DesignCommandsTest, FlagAndSaveCommandsThroughASession) {
    const FullDesign full = Inputs();
    Start();
    // A fresh window starts unmodified with both save commands off; the two arguments are the
    // expected enabled states.
    EXPECT_TRUE(SaveCommandsEnabled(false, false));
    EXPECT_FALSE(W().IsModified());

    Browse(u"cmdOsBrowse"_s, full.project.OsFileName);
    EXPECT_TRUE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(true, true));

    // An O/S file without a reset or init command: refused before any dialog.
    Click(u"cmdSaveFile"_s);
    // The refusal is the only message: its title carries the untitled name, it uses the critical
    // icon, and no save dialog was recorded.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, u"KorVadovava Rozodaze - Untitled.ZDC"_s);
    EXPECT_EQ(messages.shown[0].text, kResetRefusal);
    EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONCRITICAL);
    EXPECT_TRUE(files.saves.empty());
    // Cleared so the next index-0 check sees only the messages of the next save.
    messages.shown.clear();

    // Command 2 is stored as AfterDownloadPlcOp, which lifts the reset refusal for the O/S file.
    PickPlcCommand(2);
    EXPECT_EQ(W().Project().AfterDownloadPlcOp, 2);
    std::filesystem::create_directories(root / "out");
    // The answer is queued before the click so the save dialog takes it; the folder is created
    // first because a missing folder makes the write fail.
    files.saveAnswers.push_back(Q(root / "out" / "a.ZDC"));
    Click(u"cmdSaveFile"_s);
    // A successful save shows only the compatibility note; then the title, design folder and flag
    // follow the new name, the flag turns false and only the second save command stays on.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, u"KorVadovava Rozodaze"_s);
    EXPECT_EQ(messages.shown[0].text, kCompatibilityNote);
    EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(std::filesystem::exists(root / "out" / "a.ZDC"));
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - a.ZDC"_s);
    EXPECT_EQ(W().DesignFolder(), Q(root / "out"));
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(false, true));

    // Choosing the stored command again changes nothing; another one does.
    PickPlcCommand(2);
    EXPECT_FALSE(W().IsModified());
    Click(u"chkSyncRTC"_s);
    EXPECT_TRUE(W().IsModified());
    PickPlcCommand(2);
    EXPECT_TRUE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(true, true));

    // Save writes to the design's own name without asking.
    const auto before = std::filesystem::last_write_time(root / "out" / "a.ZDC");
    Trigger(u"ID_Save"_s);
    // Still one recorded dialog, the one from the earlier click: Save on a named design asks
    // nothing.
    EXPECT_EQ(files.saves.size(), 1u);
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(false, true));
    // Reading the file back shows the SyncRTC change reached disk.
    clsProject reopened;
    ASSERT_TRUE(OpenDownloadFile(root / "out" / "a.ZDC", reopened).ok());
    EXPECT_TRUE(reopened.SyncRTC);
    EXPECT_GE(std::filesystem::last_write_time(root / "out" / "a.ZDC"), before);

    // Save As asks even for a named design; cancelled, nothing changes.
    Trigger(u"ID_SaveAs"_s);
    ASSERT_EQ(files.saves.size(), 2u);
    EXPECT_EQ(files.saves[1].preset, u"a.ZDC"_s);
    EXPECT_EQ(files.saves[1].startFolder, Q(root / "out"));
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - a.ZDC"_s);
}

// Classic family: an O/S file alone leaves both save commands off until a fonts file is chosen
// too.
TEST_F(DesignCommandsTest, ClassicOsWithoutFontsCannotBeSaved) {
    const FullDesign full = Inputs(ePT_Q6XX);
    Start(u"/t:Q6XX"_s);
    Browse(u"cmdOsBrowse"_s, full.project.OsFileName);
    EXPECT_TRUE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(false, false));
    Browse(u"cmdBrowseFonts"_s, full.project.FontsFileName);
    EXPECT_TRUE(SaveCommandsEnabled(true, true));
}

// Save on an untitled design opens the Save As dialog; with no queued answer it is cancelled.
TEST_F(DesignCommandsTest, SaveOfAnUntitledDesignAsksForANameAndCancelWritesNothing) {
    Start();
    Browse(u"cmdAppBrowse"_s, AppFile());
    Trigger(u"ID_Save"_s);
    ASSERT_EQ(files.saves.size(), 1u);
    EXPECT_EQ(files.saves[0].title, u"Save Design As"_s);
    // An untitled design starts the dialog in the documents folder.
    EXPECT_EQ(files.saves[0].startFolder, Q(documents));
    EXPECT_EQ(files.saves[0].preset, u"Untitled.ZDC"_s);
    EXPECT_EQ(files.saves[0].filter, u"KorVadovava Rozodaze file (*.ZDC)|*.ZDC"_s);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(W().DesignFileName(), u"Untitled.ZDC"_s);
    EXPECT_TRUE(W().IsModified());
    // Nothing reached the program folder either.
    EXPECT_TRUE(std::filesystem::is_empty(programDir));
}

// The family is set through the start keyword, and the made file's comment attribute must name
// that type with its suffix.
TEST_F(DesignCommandsTest, MadeFileCarriesTheFamilyComment) {
    Start(u"/t:Q455"_s);
    Browse(u"cmdAppBrowse"_s, AppFile());
    ASSERT_EQ(MakeFileAs(root / "c.ZDC"), MakeOutcome::Made);
    EXPECT_EQ(ReadFileCommentAttribute(root / "c.ZDC"), "File for PLC Type: Q455-35");
}

// One family's round trip: name becomes the test suffix, keyword follows /t:, and the two lists
// give the browse buttons and option boxes to use.
struct RoundTripCase {
    const char* name;
    std::int32_t family;
    const char* keyword;
    std::vector<const char*> browse; // browse buttons of the family's slots
    std::vector<const char*> boxes;  // option boxes clicked
};

class RoundTripTest : public DesignCommandsTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

// A design made from the window alone opens again as it was, and makes the same file.
TEST_P(RoundTripTest, MadeFileOpensAgainUnchanged) {
    const RoundTripCase& c = GetParam();
    const FullDesign full = Inputs(c.family);
    Start(u"/t:"_s + QString::fromLatin1(c.keyword));
    // Maps each browse button to the input it is given; paths.at throws for a button not in the
    // map, which fails the test.
    const std::map<std::string, std::string> paths = {
        {"cmdAppBrowse", full.project.AppFileName},
        {"cmdOsBrowse", full.project.OsFileName},
        {"cmdBrowseBoot", full.project.BootFileName},
        {"cmdBrowseFpga", full.project.FpgaFileName},
        {"cmdBrowseFonts", full.project.FontsFileName}};
    for (const char* button : c.browse)
        Browse(QString::fromLatin1(button), paths.at(button));
    for (const char* box : c.boxes)
        Click(QString::fromLatin1(box));
    // Command 3 keeps the O/S file from meeting the reset refusal, and the reopened design must
    // report 3.
    PickPlcCommand(3);
    // On failure the recorded messages are printed to explain why.
    ASSERT_EQ(MakeFileAs(root / "design.ZDC"), MakeOutcome::Made)
        << TakeMessages().join(u'\n').toStdString();
    // A copy: the window's project is replaced by ID_New below.
    const clsProject made = W().Project();

    // The project must be empty here, else the comparisons below could pass without any open.
    Trigger(u"ID_New"_s);
    ASSERT_TRUE(W().Project().IsEmpty());
    files.openAnswers.push_back(Q(root / "design.ZDC"));
    Trigger(u"ID_Open"_s);

    const clsProject& opened = W().Project();
    EXPECT_EQ(opened.PlcType(), c.family);
    // The editor form shown must be the one EditorNameOf gives for the family.
    EXPECT_EQ(W().frnCurrentForm(), QString::fromUtf8(EditorNameOf(c.family).data()));
    EXPECT_EQ(opened.AppFileName, made.AppFileName);
    EXPECT_EQ(opened.OsFileName, made.OsFileName);
    EXPECT_EQ(opened.BootFileName, made.BootFileName);
    EXPECT_EQ(opened.FpgaFileName, made.FpgaFileName);
    EXPECT_EQ(opened.FontsFileName, made.FontsFileName);
    EXPECT_EQ(opened.SyncRTC, made.SyncRTC);
    EXPECT_EQ(opened.AllowSelectTask, made.AllowSelectTask);
    EXPECT_EQ(opened.WithUpload, made.WithUpload);
    EXPECT_EQ(opened.BurnApp, made.BurnApp);
    EXPECT_EQ(opened.WithDataTables, made.WithDataTables);
    EXPECT_EQ(opened.UserPrompt, made.UserPrompt);
    EXPECT_EQ(opened.AfterDownloadPlcOp, 3);
    // HasAppData and HasOsData show the file stored the contents, not only the names.
    EXPECT_TRUE(opened.HasAppData());
    EXPECT_TRUE(opened.HasOsData());
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - design.ZDC"_s);
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(false, true));

    // The inputs may go: the opened design makes the same file from what it holds.
    std::filesystem::remove_all(root / "made" / "inputs");
    ASSERT_EQ(MakeFileAs(root / "again.ZDC"), MakeOutcome::Made)
        << TakeMessages().join(u'\n').toStdString();
    const Result<Bytes> first = test::ReadWholeStream(root / "design.ZDC");
    const Result<Bytes> second = test::ReadWholeStream(root / "again.ZDC");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(*first, *second);
}

// The lambda turns each case's name into the test name; the K40 case uses only application and O/S
// files and one box.
INSTANTIATE_TEST_SUITE_P(
    Families, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"Colour",
                      ePT_Q870,
                      "Q870",
                      {"cmdAppBrowse", "cmdOsBrowse", "cmdBrowseBoot", "cmdBrowseFpga"},
                      {"chkSyncRTC", "chkTaskSelection", "chkUpload", "chkDT"}},
        RoundTripCase{"Monochrome",
                      ePT_Q315,
                      "Q315",
                      {"cmdAppBrowse", "cmdOsBrowse", "cmdBrowseBoot"},
                      {"chkBurn", "chkDT"}},
        RoundTripCase{"Classic",
                      ePT_Q6XX,
                      "Q6XX",
                      {"cmdAppBrowse", "cmdOsBrowse", "cmdBrowseFonts"},
                      {"chkSyncRTC", "chkDT"}},
        RoundTripCase{
            "K40", ePT_K40_LARK, "K40_LARK", {"cmdAppBrowse", "cmdOsBrowse"}, {"chkSyncRTC"}}),
    [](const auto& p) { return std::string(p.param.name); });

// The application path names a file that never exists, so the make must fail and keep the earlier
// target bytes, the modified flag and both commands.
TEST_F(DesignCommandsTest, MissingInputFailsAndLeavesTheOldFileAndTheFlag) {
    Start();
    const auto gone = root / "inputs" / "GONE.QDF";
    Browse(u"cmdAppBrowse"_s, gone);
    const auto target = WriteFile(root / "old.ZDC", "OLD CONTENT");
    EXPECT_EQ(MakeFileAs(target), MakeOutcome::Failed);
    ASSERT_FALSE(messages.shown.empty());
    const MessageRecord& failure = messages.shown.back();
    EXPECT_EQ(failure.title, u"KorVadovava Rozodaze"_s);
    EXPECT_EQ(failure.flags, MB_OK | MB_ICONEXCLAMATION);
    // The message opens with a fixed line, then names the missing path and which input it was.
    EXPECT_TRUE(failure.text.startsWith(u"Failed to make the download file.\r\n"_s));
    EXPECT_TRUE(failure.text.contains(Q(gone))) << failure.text.toStdString();
    EXPECT_TRUE(failure.text.contains(u"Application"_s)) << failure.text.toStdString();
    EXPECT_EQ(ReadText(target), "OLD CONTENT");
    EXPECT_TRUE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(true, true));
}

// The parent folder is never created, so the write fails; the message names the target and no file
// appears.
TEST_F(DesignCommandsTest, UnwritableFolderFailsNamingTheTargetAndKeepsTheFlag) {
    Start();
    Browse(u"cmdAppBrowse"_s, AppFile());
    const auto target = root / "no such folder" / "x.ZDC";
    EXPECT_EQ(MakeFileAs(target), MakeOutcome::Failed);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_TRUE(messages.shown.back().text.startsWith(u"Failed to make the download file.\r\n"_s));
    EXPECT_TRUE(messages.shown.back().text.contains(Q(target)));
    EXPECT_EQ(messages.shown.back().flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(W().IsModified());
}

// A make that finds none of its family's MISC files still makes the file and says so as its
// closing message; with the folder in place nothing more is said.
TEST_F(DesignCommandsTest, MakeWithoutMiscFilesSaysSoAfterTheMake) {
    Start();
    // Picking the family already shown; the label reports no MISC_Q870 folder in any data folder.
    PickFamily(u"Q870, Q860, Q690-Color"_s);
    EXPECT_EQ(Label(u"lblMiscFiles"_s)->text(),
              u"MISC_Q870: not found in any data folder; no fonts, ZPT or ZIL file"_s);
    Browse(u"cmdAppBrowse"_s, AppFile());
    std::filesystem::create_directories(root / "out");
    // Cleared so the count below holds only the make's messages.
    messages.shown.clear();

    const auto bare = root / "out" / "bare.ZDC";
    ASSERT_EQ(MakeFileAs(bare), MakeOutcome::Made) << TakeMessages().join(u'\n').toStdString();
    EXPECT_TRUE(std::filesystem::is_regular_file(bare));
    // Two messages: the compatibility note first, then the note naming the made file and
    // programDir.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(u"Compatibility issue"_s));
    EXPECT_EQ(messages.shown[1].text, u"The download file "_s + Q(bare) +
                                          u" was made without the family's fonts, ZPT and ZIL "
                                          "files: "_s +
                                          Q(programDir) + u" holds no MISC_Q870 folder."_s);
    EXPECT_EQ(messages.shown[1].flags, MB_OK | MB_ICONEXCLAMATION);

    // With the folder and its three files in place, the next make shows only the note.
    MakeMiscFolder(programDir, "MISC_Q870", {"FONTS.ZFT", "PANEL.ZPT", "LIST.ZIL"});
    messages.shown.clear();
    ASSERT_EQ(MakeFileAs(root / "out" / "full.ZDC"), MakeOutcome::Made);
    const QStringList shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"Compatibility issue"_s));
}

// Save As onto one of the design's own inputs (or onto what is no file) is refused before
// anything is written and the name is asked again; a link is written through and stays one.
TEST_F(DesignCommandsTest, SaveAsOntoAnInputIsRefusedAndAsksAgain) {
    Start();
    const auto app = AppFile();
    Browse(u"cmdAppBrowse"_s, app);
    const Bytes before = ReadFileOrFail(app);
    std::filesystem::create_directories(root / "out");
    // link.ZDC points at a file that does not exist yet; the make must write through it and leave
    // the link in place.
    std::filesystem::create_symlink(root / "out" / "real.ZDC", root / "link.ZDC");
    // Three answers in order: the application file itself, a folder, then the link; the first two
    // are refused and the dialog is shown again each time.
    files.saveAnswers = {Q(app), Q(root / "out"), Q(root / "link.ZDC")};
    EXPECT_EQ(W().MakeFile(true), MakeOutcome::Made);
    // Three dialogs, one per queued answer.
    EXPECT_EQ(files.saves.size(), 3u);
    const QStringList shown = TakeMessages();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(u"The design cannot be saved as "_s + Q(app)));
    EXPECT_TRUE(shown[0].contains(u"is the same file as the application file"_s))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(u"is a folder"_s)) << shown[1].toStdString();
    // The application file is left byte for byte as it was.
    EXPECT_EQ(ReadFileOrFail(app), before);
    EXPECT_TRUE(std::filesystem::is_symlink(root / "link.ZDC"));
    clsProject reopened;
    EXPECT_TRUE(OpenDownloadFile(root / "out" / "real.ZDC", reopened).ok());
}

// One exit scenario; the last three fields are the expected outcome: whether the exit question
// came first, whether the window is hidden afterwards, and whether the Save As target exists.
struct ExitCase {
    const char* name;
    bool nonEmpty;            // an application file is chosen
    bool needsReset;          // an O/S file without a reset command
    std::vector<int> answers; // to "Exit without save changes?"
    const char* saveTo;       // answer of Save As; nullptr: cancelled
    bool byFrame;             // closed by the window frame instead of Exit
    bool asked;
    bool closed;
    bool written;
};

class ExitTest : public DesignCommandsTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, LeavesAsAnswered) {
    const ExitCase& c = GetParam();
    const FullDesign full = Inputs();
    Start();
    if (c.nonEmpty)
        Browse(u"cmdAppBrowse"_s, full.project.AppFileName);
    if (c.needsReset)
        Browse(u"cmdOsBrowse"_s, full.project.OsFileName);
    Click(u"chkTaskSelection"_s); // sets the flag, also on an empty design
    ASSERT_TRUE(W().IsModified());
    // Answers are taken in order by the questions shown.
    messages.answers.assign(c.answers.begin(), c.answers.end());
    if (c.saveTo)
        files.saveAnswers.push_back(Q(root / c.saveTo));

    if (c.byFrame)
        W().close();
    else
        Click(u"cmdExit"_s);

    // Only the first message counts as the exit question; messages from a later save are not
    // checked here.
    const bool asked = !messages.shown.empty() &&
                       messages.shown[0].text == u"Exit without save changes?"_s &&
                       messages.shown[0].flags == (MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(!W().isVisible(), c.closed);
    // A null saveTo short-circuits, so nullptr is never joined to root.
    EXPECT_EQ(c.saveTo && std::filesystem::exists(root / c.saveTo), c.written);
    // A window that stays must still host its editor.
    if (!c.closed) {
        EXPECT_NE(W().HostedEditor(), nullptr);
    }
}

// The cases expect an empty design to leave without a question; Yes leaves without saving, and No
// asks Save As, after which the window closes when the save is cancelled or succeeds and stays
// when the write fails or the reset refusal stops it.
INSTANTIATE_TEST_SUITE_P(
    Answers, ExitTest,
    ::testing::Values(
        ExitCase{"EmptyDesignNoQuestion", false, false, {}, nullptr, false, false, true, false},
        ExitCase{"Yes", true, false, {IDYES}, nullptr, false, true, true, false},
        ExitCase{"Cancel", true, false, {IDCANCEL}, nullptr, false, true, false, false},
        ExitCase{"NoThenSaveAsCancelled", true, false, {IDNO}, nullptr, false, true, true, false},
        ExitCase{"NoThenSaved", true, false, {IDNO}, "saved.ZDC", false, true, true, true},
        // A save that fails keeps the window and the design.
        ExitCase{
            "NoThenWriteFails", true, false, {IDNO}, "missing/x.ZDC", false, true, false, false},
        ExitCase{"NoThenResetRefused", true, true, {IDNO}, "r.ZDC", false, true, false, false},
        ExitCase{"FrameCancel", true, false, {IDCANCEL}, nullptr, true, true, false, false},
        ExitCase{"FrameYes", true, false, {IDYES}, nullptr, true, true, true, false}),
    [](const auto& p) { return std::string(p.param.name); });

// ID_Exit on an untouched design closes at once with no messages.
TEST_F(DesignCommandsTest, ExitToolLeavesAnUnchangedDesignWithoutAQuestion) {
    Start();
    Trigger(u"ID_Exit"_s);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(W().isVisible());
}

class ChangeFamilyTest : public DesignCommandsTest {};

TEST_F(ChangeFamilyTest, SameEntryDoesNothingAndAnEmptyDesignSwitchesWithoutAQuestion) {
    Start();
    // QPointer turns null once the editor is destroyed, which the checks below rely on.
    QPointer<FamilyEditor> editor = W().HostedEditor();
    PickFamily(u"Q870, Q860, Q690-Color"_s);
    // Picking the family already shown keeps the same editor and asks nothing.
    EXPECT_EQ(W().HostedEditor(), editor.data());
    EXPECT_TRUE(messages.shown.empty());

    Click(u"chkTaskSelection"_s); // modified, but still empty: no question
    // Switching from an empty design asks nothing, destroys the old editor, shows frmDluBW and
    // clears the flag.
    PickFamily(u"Q315-33"_s);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(W().Project().PlcType(), ePT_Q315);
    EXPECT_EQ(W().frnCurrentForm(), u"frmDluBW"_s);
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(W().IsModified());
}

// The start family and Q455 use the same form name, yet the editor is still created anew.
TEST_F(ChangeFamilyTest, SameEditorFormIsCreatedAfresh) {
    Start();
    QPointer<FamilyEditor> editor = W().HostedEditor();
    PickFamily(u"Q455-35"_s);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(W().frnCurrentForm(), u"frmDluClr"_s);
    EXPECT_EQ(W().Project().PlcType(), ePT_Q455);
}

TEST_F(ChangeFamilyTest, ModifiedDesignAsksAndNoKeepsEverything) {
    Start();
    const auto app = AppFile();
    Browse(u"cmdAppBrowse"_s, app);
    // IDNO to the reset question keeps the family, its list entry, the chosen file and the flag.
    messages.answers = {IDNO};
    PickFamily(u"Q315-33"_s);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"This will Reset your Configuration. Procced?"_s);
    EXPECT_EQ(messages.shown[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(FamilyList()->currentText(), u"Q870, Q860, Q690-Color"_s);
    EXPECT_EQ(W().Project().PlcType(), ePT_Q870);
    EXPECT_EQ(W().Project().AppFileName, app.string());
    EXPECT_TRUE(W().IsModified());
}

TEST_F(ChangeFamilyTest, YesStartsTheNewFamilyAfresh) {
    Start();
    Browse(u"cmdAppBrowse"_s, AppFile());
    // IDYES gives the new family an empty project and its own form, with the flag clear and both
    // commands off.
    messages.answers = {IDYES};
    PickFamily(u"K40, K41, Lark"_s);
    EXPECT_EQ(W().Project().PlcType(), ePT_K40_LARK);
    EXPECT_TRUE(W().Project().IsEmpty());
    EXPECT_EQ(W().frnCurrentForm(), u"frmK40_Lark"_s);
    EXPECT_FALSE(W().IsModified());
    EXPECT_TRUE(SaveCommandsEnabled(false, false));
}

TEST_F(ChangeFamilyTest, FamilyWithoutListEntryKeepsTheEntryShownWhenDeclined) {
    // Started as LB72-OEM; after the change is declined the list shows the Q870 entry while the
    // project keeps ePT_LB72_OEM.
    Start(u"/t:LB72-OEM"_s);
    Browse(u"cmdAppBrowse"_s, AppFile());
    messages.answers = {IDNO};
    PickFamily(u"Q455-35"_s);
    EXPECT_EQ(FamilyList()->currentText(), u"Q870, Q860, Q690-Color"_s);
    EXPECT_EQ(W().Project().PlcType(), ePT_LB72_OEM);
}

// Heights are compared with a 50-pixel margin so small layout differences do not matter: the K40
// editor must shrink the window and Q315 grow it again.
TEST_F(ChangeFamilyTest, WindowFitsItsEditor) {
    Start();
    const int colourHeight = W().height();
    PickFamily(u"K40, K41, Lark"_s);
    const int k40Height = W().height();
    EXPECT_LT(k40Height, colourHeight - 50);
    EXPECT_GE(W().height(), W().minimumSizeHint().height());
    PickFamily(u"Q315-33"_s);
    EXPECT_GT(W().height(), k40Height + 50);
    // Every control of the editor is inside the window.
    QWidget* lowest = Control(u"Frame1"_s);
    // Frame1's bottom edge, mapped to window coordinates, must not pass the window height.
    EXPECT_LE(lowest->mapTo(&W(), QPoint(0, lowest->height())).y(), W().height());
}

// secondLine is the expected second line of the failure message; blank means the window should
// fall back to a new empty design.
struct OpenFailureCase {
    const char* name;
    int kind; // 0 missing, 1 empty, 2 not a download file, 3 family 1, 4 out of memory
    const char* secondLine;
    bool blank;
};

// An open that finds too little memory for the file, as a huge one can on a small machine.
class OpenWithoutMemory : public DesignFileWork {
public:
    // Both operations fail at once with OutOfMemory and leave the path and project untouched.
    Result<MadeFile> Make(const clsProject&, const DataFolders&, const std::filesystem::path&,
                          const ProgressFn&) override {
        return Fail();
    }
    Result<void> Open(const std::filesystem::path&, clsProject&, const ProgressFn&) override {
        return Fail();
    }

private:
    // One error shared by both overrides.
    static Error Fail() {
        return MakeError(ErrorCode::OutOfMemory, "There is not enough memory for this file.");
    }
};

class OpenFailureTest : public DesignCommandsTest,
                        public ::testing::WithParamInterface<OpenFailureCase> {
protected:
    // A member, so it lives as long as the fixture that designFiles is pointed at.
    OpenWithoutMemory withoutMemory;
};

TEST_P(OpenFailureTest, ReportsAndKeepsOrReplacesTheDesign) {
    const OpenFailureCase& c = GetParam();
    const auto path = root / "designs" / "bad.ZDC";
    std::filesystem::create_directories(path.parent_path());
    // Builds the file for the case; kind 0 writes nothing, so the path is missing.
    if (c.kind == 1)
        WriteFile(path, "");
    if (c.kind == 2)
        WriteFile(path, "not a download file at all");
    if (c.kind == 3) {
        // A design of family Q210-12, which the open refuses by name.
        clsProject q210;
        q210.SetPlcType(ePT_Q210_12);
        MakeDesignFile(q210, programDir, path);
    }
    if (c.kind == 4) {
        // A valid file is written first, so only the swapped-in worker makes the open fail; it is
        // swapped in before Start.
        MakeDesignFile(clsProject(), programDir, path);
        designFiles = &withoutMemory;
    }
    Start(u"/t:Q315"_s);
    const auto app = WriteFile(root / "files" / "PROGRAM.QDF", MakeEnhancedAppImage());
    Browse(u"cmdAppBrowse"_s, app);
    files.openAnswers.push_back(Q(path));
    // The design is modified, so the open first asks about saving; IDDONTSAVE lets it go on.
    messages.answers.push_back(IDDONTSAVE); // leave the unsaved design
    Trigger(u"ID_Open"_s);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text,
              u"Save changes to Untitled.ZDC before opening another design?"_s);
    // With that question removed, exactly one failure message must remain.
    messages.shown.erase(messages.shown.begin());

    ASSERT_EQ(messages.shown.size(), 1u);
    // The message names the file below the two lines, and why it failed.
    const QStringList lines = messages.shown[0].text.split(u"\r\n"_s);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], c.kind == 3 ? u"Projects for Q210-12 PLC type are not supported."_s
                                    : u"Failed to load Design project from a specified file."_s);
    EXPECT_EQ(lines[1], QString::fromLatin1(c.secondLine));
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(lines[3], u"File: "_s + Q(path));
    if (c.kind != 3) {
        ASSERT_EQ(lines.size(), 5);
        EXPECT_TRUE(lines[4].startsWith(u"Reason: "_s)) << lines[4].toStdString();
    }
    EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONEXCLAMATION);
    // Even a failed open remembers the folder it was given.
    EXPECT_EQ(W().LastFolder(), Q(root / "designs"));
    // Blank cases fall back to a new Q870 design with its form, list entry and a clear flag; the
    // others keep the modified Q315 design and its file.
    if (c.blank) {
        EXPECT_EQ(W().Project().PlcType(), ePT_Q870);
        EXPECT_EQ(W().frnCurrentForm(), u"frmDluClr"_s);
        EXPECT_EQ(FamilyList()->currentText(), u"Q870, Q860, Q690-Color"_s);
        EXPECT_TRUE(W().Project().IsEmpty());
        EXPECT_FALSE(W().IsModified());
    } else {
        EXPECT_EQ(W().Project().PlcType(), ePT_Q315);
        EXPECT_EQ(W().Project().AppFileName, app.string());
        EXPECT_TRUE(W().IsModified());
    }
    // The title stays untitled in every case.
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Untitled.ZDC"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"Missing", 0, "Operation canceled.", false},
        OpenFailureCase{"Empty", 1, "Operation canceled.", false},
        OpenFailureCase{"NotADownloadFile", 2, "A new Configuration project will be opened.", true},
        OpenFailureCase{"Family1", 3, "A new Configuration project will be opened.", true},
        // Nothing about the file is known to be wrong: the open design stays.
        OpenFailureCase{"OutOfMemory", 4, "Operation canceled.", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DesignCommandsTest, OpenedDesignTakesItsNameAndAllowedIdsAndDisablesWhatItLacks) {
    clsProject design;
    design.SetPlcType(ePT_Q1150);
    design.WithUpload = false;
    design.WithDataTables = false;
    // Eight bytes of allowed ids stored in the made file; the opened design must return them
    // unchanged.
    design.LetAllowedPlcIds(Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    const auto path = MakeDesignFile(design, programDir, root / "designs" / "ids.ZDC");
    Start();
    files.openAnswers.push_back(Q(path));
    Trigger(u"ID_Open"_s);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(W().Project().PlcType(), ePT_Q1150);
    EXPECT_EQ(FamilyList()->currentText(), u"Q1150"_s);
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - ids.ZDC"_s);
    EXPECT_EQ(W().DesignFolder(), Q(root / "designs"));
    EXPECT_EQ(W().AllowedPlcIds(), (Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // With ids present, the set-ids button shows its locked picture.
    EXPECT_EQ(Control(u"cmdSetPlcIds"_s)->property("picture").toString(), u"locked"_s);
    // Both boxes are off in the stored design and must be disabled after the open.
    EXPECT_FALSE(Enabled(u"chkUpload"_s));
    EXPECT_FALSE(Enabled(u"chkDT"_s));
    EXPECT_FALSE(W().IsModified());

    // A classic design loses only its data-table box.
    clsProject classic;
    classic.SetPlcType(ePT_Q6XX);
    const auto classicPath = MakeDesignFile(classic, programDir, root / "designs" / "q6.ZDC");
    files.openAnswers.push_back(Q(classicPath));
    Trigger(u"ID_Open"_s);
    EXPECT_EQ(W().frnCurrentForm(), u"frmQ6XX_21X"_s);
    EXPECT_FALSE(Enabled(u"chkDT"_s));
}

TEST_F(DesignCommandsTest, UploadKeepsBackupOn) {
    Start();
    // Turning upload on also turns backup on, and the backup box cannot be cleared while upload is
    // on; once upload is off, the click clears it.
    Click(u"chkUpload"_s);
    EXPECT_TRUE(W().Project().WithUpload);
    EXPECT_TRUE(W().Project().BurnApp);
    EXPECT_TRUE(Checked(u"chkBurn"_s));
    Click(u"chkBurn"_s);
    EXPECT_TRUE(W().Project().BurnApp);
    EXPECT_TRUE(Checked(u"chkBurn"_s));
    Click(u"chkUpload"_s);
    Click(u"chkBurn"_s);
    EXPECT_FALSE(W().Project().BurnApp);
    EXPECT_TRUE(W().IsModified());
}

TEST_F(DesignCommandsTest, UserPromptOffStoresDoNothing) {
    Start();
    // Command 1 is stored first, so the 0 checked below shows that clearing the prompt replaced
    // it.
    PickPlcCommand(1);
    Click(u"chkUserPrompt"_s);
    EXPECT_FALSE(W().Project().UserPrompt);
    EXPECT_EQ(W().Project().AfterDownloadPlcOp, 0);
    EXPECT_FALSE(Enabled(u"cboPlcCmd"_s));
    Click(u"chkUserPrompt"_s);
    // Turning the prompt back on enables the list but leaves 0 stored.
    EXPECT_TRUE(Enabled(u"cboPlcCmd"_s));
    EXPECT_EQ(W().Project().AfterDownloadPlcOp, 0);
}

// A file whose header names an input relatively, without its contents: made again, the
// input is read from the opened file's folder, wherever the designer runs. Made into that
// folder the name stays as it was; made elsewhere it is written in full, so that it still
// names the same file.
struct RelativeNameCase {
    const char* name;
    const char* targetFolder; // under root
    // Whether the made file keeps the relative name as written.
    bool nameKept;
};

class RelativeNameTest : public DesignCommandsTest,
                         public ::testing::WithParamInterface<RelativeNameCase> {};

TEST_P(RelativeNameTest, OpenedFileReadsItsRelativeInputsFromItsFolder) {
    const RelativeNameCase& c = GetParam();
    const std::filesystem::path folder = root / "designs";
    WriteFile(folder / "app" / "PROGRAM.QDF", MakeEnhancedAppImage());
    clsProject design;
    design.SetPlcType(ePT_Q870);
    design.WithUpload = true;
    design.BurnApp = true;
    design.WithDataTables = true;
    // Relative to the design's folder; NameOnly.app keeps its contents out of the file.
    design.AppFileName = "app/PROGRAM.QDF";
    design.NameOnly.app = true; // the header names it; the file carries no contents
    const auto path = MakeDesignFile(design, programDir, folder / "relative.ZDC");
    // Guards that the relative name cannot resolve through the working directory, so success below
    // shows the opened file's folder was used.
    ASSERT_NE(std::filesystem::current_path(), folder);

    Start();
    files.openAnswers.push_back(Q(path));
    Trigger(u"ID_Open"_s);
    ASSERT_EQ(W().Project().AppFileName, "app/PROGRAM.QDF");
    // The opened design holds the name only, no data.
    ASSERT_FALSE(W().Project().HasAppData());

    const std::filesystem::path target = root / c.targetFolder / "again.ZDC";
    std::filesystem::create_directories(target.parent_path());
    ASSERT_EQ(MakeFileAs(target), MakeOutcome::Made) << TakeMessages().join(u'\n').toStdString();
    clsProject made;
    ASSERT_TRUE(OpenDownloadFile(target, made).ok());
    EXPECT_TRUE(made.HasAppData()); // read from the opened file's folder
    // Made into designs the name stays app/PROGRAM.QDF; made in elsewhere it becomes
    // designs/app/PROGRAM.QDF under root, which names the same file.
    const std::string expected =
        c.nameKept ? "app/PROGRAM.QDF" : (folder / "app" / "PROGRAM.QDF").string();
    EXPECT_EQ(made.AppFileName, expected);
    // The window's own project takes the same name after the make.
    EXPECT_EQ(W().Project().AppFileName, expected);
}

// Two targets: the opened file's own folder and another one.
INSTANTIATE_TEST_SUITE_P(Targets, RelativeNameTest,
                         ::testing::Values(RelativeNameCase{"SameFolder", "designs", true},
                                           RelativeNameCase{"OtherFolder", "elsewhere", false}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace kvr::test
