/*
 * Tests how the command line is read and what start-up does with it. ParseCommandLineText is
 * checked against a table of lines, and CommandLineHelpText against its five CRLF-separated lines.
 * StartupTest starts the designer with each command line and waits until the single-shot tmrOnLoad
 * timer has stopped. Only then does it check the family, editor form, list entry, title and
 * whether help was shown. StartupFileTest adds design files named by "/f:", including missing and
 * broken ones, and checks that one load-failure message is shown over the visible window.
 */
#include "../ui/qt_printers.h"
#include "app/command_line.h"
#include "designer_fixture.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// An empty optional means the parser must report no family or no file.
struct ParseCase {
    const char* line;
    bool accepted;
    std::optional<std::int32_t> family;
    std::optional<std::string> file;
};

TEST(CommandLineTest, ReadsFamilyAndFile) {
    // From these rows: keywords ignore case, every refused keyword reports family 4 (as the
    // empty-line start does), a file path may hold spaces, a non-.zdc file is dropped while its
    // family stays, and "/f:" without a space before it is refused.
    const ParseCase cases[] = {
        {"", true, {}, {}},
        {"/T:q315", true, 5, {}},
        {"/t:NXF_RM15", true, 10, {}},
        {"/t:LB72-OEM", true, 15, {}},
        {"/t:NXF-RM15", false, 4, {}}, // a list text, not a keyword
        {"/t:LB36-J", false, 4, {}},
        {"/t:Q999", false, 4, {}},
        {"/t:Q315 extra", false, 4, {}}, // without a file the keyword runs to the end
        {"/t:Q870/f:a.zdc", false, {}, {}},
        {"/f:C:\\My Designs\\a.zdc /t:Q315", true, 5, "C:\\My Designs\\a.zdc"},
        {"/t:q870 /F:/data/My Designs/Line 3.zdc", true, 4, "/data/My Designs/Line 3.zdc"},
        {"/t:Q315 /f:/data/readme.txt", false, 5, {}},
        {"/t:Q999 /f:/data/a.zdc", false, 4, {}}, // a refused keyword opens nothing
        {"/t:Q315 /t:Q455", true, 6, {}},         // the last "/t:" counts
        {"hello", false, {}, {}},
        {"/f:", true, {}, {}}, // the desktop entry started without a file
        {"/t:Q315 /f:", true, 5, {}},
        {"/t:Q315/f:", false, {}, {}},
    };
    for (const ParseCase& c : cases) {
        // Labels every failure inside the loop with the command line being parsed.
        SCOPED_TRACE(c.line);
        const CommandLineRequest request = ParseCommandLineText(c.line);
        EXPECT_EQ(request.accepted, c.accepted);
        EXPECT_EQ(request.family, c.family);
        EXPECT_EQ(request.file, c.file);
    }
}

TEST(CommandLineTest, HelpTextHasFiveLines) {
    const QStringList lines = CommandLineHelpText().split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"Command line parameters:"_s);
    EXPECT_TRUE(lines[1].isEmpty());
    // Only the start and end of the long family line are fixed, not the family names between them.
    EXPECT_TRUE(lines[2].startsWith(u"       1. PLC Type to start with, usage: '/t:type'"_s));
    EXPECT_TRUE(lines[2].endsWith(u"LB44-J, LB72-J, Q475"_s));
    EXPECT_EQ(lines[3], u"       2. File to open, usage: '/f:filename', where filename is full "
                        "path to the file."_s);
    EXPECT_EQ(lines[4], u"Space is a delimiter between parameters."_s);
}

struct StartCase {
    const char* name;
    const char* commandLine;
    std::int32_t family;
    const char* editor;
    const char* listText;
    bool help;
};

class StartupTest : public DesignerTest, public ::testing::WithParamInterface<StartCase> {
protected:
    // The start-up timer, once it has fired.
    QTimer* WaitForStartupTimer() {
        // EXPECT rather than ASSERT because gtest's ASSERT only works in void functions; a null
        // result goes back to the caller, which asserts on it.
        auto* timer = window->findChild<QTimer*>(u"tmrOnLoad"_s);
        EXPECT_NE(timer, nullptr);
        if (timer) {
            // qWaitFor keeps processing events until the timer has stopped or its default timeout
            // ends.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }));
        }
        return timer;
    }
};

TEST_P(StartupTest, StartsWithTheFamilyOfItsCommandLine) {
    const StartCase& c = GetParam();
    Start(QString::fromUtf8(c.commandLine));
    QTimer* timer = WaitForStartupTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(W().Project().PlcType(), c.family);
    EXPECT_EQ(W().frnCurrentForm(), QString::fromLatin1(c.editor));
    EXPECT_EQ(FamilyList()->currentText(), QString::fromUtf8(c.listText));
    // No file was given, so the title shows Untitled.ZDC.
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Untitled.ZDC"_s);
    EXPECT_FALSE(W().IsModified());
    if (c.help) {
        // Only refused command lines show help, exactly once, owned by the main window.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, u"KorVadovava Rozodaze"_s);
        EXPECT_EQ(messages.shown[0].text, CommandLineHelpText());
        EXPECT_EQ(messages.shown[0].flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(messages.lastOwner, window.get());
    } else {
        EXPECT_TRUE(messages.shown.empty());
    }
    // The timer fires once: it does not start again, and nothing still queued adds a message.
    EXPECT_TRUE(timer->isSingleShot());
    // Delivers any events still queued after the timer fired, so a second firing or a late message
    // would show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(messages.shown.size(), c.help ? 1u : 0u);
}

// The name lambda makes each case's name its test name, e.g.
// CommandLines/StartupTest.Family15/..., so a failing row is easy to spot.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartupTest,
    ::testing::Values(
        StartCase{"Empty", "", 4, "frmDluClr", "Q870, Q860, Q690-Color", false},
        StartCase{"LowerCaseKeyword", "/T:q315", 5, "frmDluBW", "Q315-33", false},
        StartCase{"Family10", "/t:NXF_RM15", 10, "frmDluBW", "NXF-RM15", false},
        // No list entry: the list keeps showing the default family's entry.
        StartCase{"Family15", "/t:LB72-OEM", 15, "frmDluClr", "Q870, Q860, Q690-Color", false},
        StartCase{"Classic", "/t:NXRM", 7, "frmQ6XX_21X", "NX-RM1", false},
        StartCase{"K40", "  /t:K40_LARK  ", 0, "frmK40_Lark", "K40, K41, Lark", false},
        StartCase{"UnknownKeyword", "/t:Q999", 4, "frmDluClr", "Q870, Q860, Q690-Color", true},
        StartCase{"NoSpaceBeforeFile", "/t:Q315/f:a.zdc", 4, "frmDluClr", "Q870, Q860, Q690-Color",
                  true},
        StartCase{"NoParameter", "hello", 4, "frmDluClr", "Q870, Q860, Q690-Color", true}),
    [](const auto& p) { return std::string(p.param.name); });

class StartupFileTest : public StartupTest {
protected:
    // The Part's two lines, then the file and the reason; shown over the window once it is
    // on the screen, not before.
    void ExpectOneLoadFailure(const QString& secondLine, const std::filesystem::path& file) {
        ASSERT_EQ(messages.shown.size(), 1u);
        const MessageRecord& shown = messages.shown[0];
        EXPECT_TRUE(shown.ownerVisible);
        EXPECT_EQ(messages.lastOwner, window.get());
        EXPECT_EQ(shown.flags, MB_OK | MB_ICONEXCLAMATION);
        // The failure text has five CRLF-separated lines; the third one is not checked.
        const QStringList lines = shown.text.split(u"\r\n"_s);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], u"Failed to load Design project from a specified file."_s);
        EXPECT_EQ(lines[1], secondLine);
        EXPECT_EQ(lines[3], u"File: "_s + Q(file));
        EXPECT_TRUE(lines[4].startsWith(u"Reason: "_s));
    }
};

TEST_F(StartupFileTest, FileOnTheCommandLineOpensAndBringsItsOwnFamily) {
    clsProject design;
    design.SetPlcType(ePT_Q455);
    design.SyncRTC = true;
    design.WithDataTables = false;
    const auto path = MakeDesignFile(design, programDir, root / "My Designs" / "Line 3.ZDC");
    // The file is given before "/t:Q315". The design saved as Q455 still wins, as the family, list
    // entry and title checks below show.
    Start(u"/f:"_s + Q(path) + u" /t:Q315"_s);
    WaitForStartupTimer();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(W().Project().PlcType(), ePT_Q455);
    EXPECT_TRUE(W().Project().SyncRTC);
    EXPECT_EQ(FamilyList()->currentText(), u"Q455-35"_s);
    EXPECT_EQ(W().windowTitle(), u"KorVadovava Rozodaze - Line 3.ZDC"_s);
    // The design folder becomes the folder that holds the opened file.
    EXPECT_EQ(W().DesignFolder(), Q(root / "My Designs"));
    // The window load hosts the editor afresh after the file was opened: the data-table
    // box the open disabled is usable again.
    EXPECT_TRUE(Enabled(u"chkDT"_s));
}

TEST_F(StartupFileTest, OpenedDesignCanBeSavedAsWhateverItsCommand) {
    // A command the list does not carry selects nothing while the editor is filled.
    for (const std::int32_t command : {2, 7}) {
        // Runs the whole start-and-check sequence once for each of the after-download commands 2
        // and 7.
        SCOPED_TRACE(command);
        clsProject design;
        design.SetPlcType(ePT_Q870);
        design.SyncRTC = true;
        design.AfterDownloadPlcOp = command;
        const auto path = MakeDesignFile(design, programDir, root / "command.zdc");
        Start(u"/f:"_s + Q(path));
        WaitForStartupTimer();
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(SaveCommandsEnabled(false, true));
    }
}

TEST_F(StartupFileTest, MissingFileIsReportedAndKeepsTheCommandLineFamily) {
    Start(u"/t:Q315 /f:"_s + Q(root / "missing.zdc"));
    WaitForStartupTimer();
    // A missing file is reported with "Operation canceled." and start-up keeps the command line's
    // family Q315 and its editor.
    ExpectOneLoadFailure(u"Operation canceled."_s, root / "missing.zdc");
    EXPECT_EQ(W().Project().PlcType(), ePT_Q315);
    EXPECT_EQ(W().frnCurrentForm(), u"frmDluBW"_s);
}

TEST_F(StartupFileTest, BrokenFileEndsInABlankDefaultDesign) {
    WriteFile(root / "broken.zdc", "this is not a download file");
    Start(u"/t:Q315 /f:"_s + Q(root / "broken.zdc"));
    WaitForStartupTimer();
    // Unlike a missing file, a broken one ends in the default Q870 family and editor, not the Q315
    // asked for, and the design is left unmodified.
    ExpectOneLoadFailure(u"A new Configuration project will be opened."_s, root / "broken.zdc");
    EXPECT_EQ(W().Project().PlcType(), ePT_Q870);
    EXPECT_EQ(W().frnCurrentForm(), u"frmDluClr"_s);
    EXPECT_FALSE(W().IsModified());
}

} // namespace
} // namespace kvr::test
