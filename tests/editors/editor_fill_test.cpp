// Filling an editor from the design: slots, options, the after-download list, the lock
// picture, the serial-only slots and the per-editor display rules.
#include "fake_editor_host.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// A family each editor is hosted for in these tests.
std::int32_t FamilyOf(std::string_view editor) {
    // Any name other than the first three maps to ePT_K40_LARK.
    if (editor == "frmDluClr")
        return ePT_Q870;
    if (editor == "frmDluBW")
        return ePT_Q315;
    if (editor == "frmQ6XX_21X")
        return ePT_Q6XX;
    return ePT_K40_LARK;
}

// Host sets a family that fits the editor before hosting it. Label, Check and Combo return nullptr
// when the editor lacks the control.
class Filled : public ::testing::Test {
protected:
    FamilyEditor& Host(const char* editor) {
        host.project.SetPlcType(FamilyOf(editor));
        return host.Host(editor);
    }
    QLabel* Label(const char* name) const { return host.Find<QLabel>(name); }
    QCheckBox* Check(const char* name) const { return host.Find<QCheckBox>(name); }
    QComboBox* Combo() const { return host.Find<QComboBox>("cboPlcCmd"); }
    FakeEditorHost host;
};

// ---- slots -----------------------------------------------------------------

struct SlotCase {
    const char* editor;
    // A pointer to the clsProject string for the slot, so one test can write any file slot.
    std::string clsProject::*field;
    const char* valueLabel;
    const char* path;
    const char* caption;
};

// Joins the editor and value label, for example frmDluClr_lblBootFile.
std::string SlotCaseName(const ::testing::TestParamInfo<SlotCase>& param) {
    return std::string(param.param.editor) + "_" + param.param.valueLabel;
}

class SlotCaption : public Filled, public ::testing::WithParamInterface<SlotCase> {};

// The caption is the file name alone, followed by four spaces and the version text where the slot
// has one. The tool tip carries the full path.
TEST_P(SlotCaption, ShowsNameAndVersionWithThePathAsToolTip) {
    const SlotCase& c = GetParam();
    Host(c.editor);
    // Writes the slot through the member pointer.
    host.project.*c.field = c.path;
    host.ShowProject();

    EXPECT_EQ(Label(c.valueLabel)->text().toStdString(), c.caption);
    EXPECT_EQ(Label(c.valueLabel)->toolTip().toStdString(), c.path);

    // Emptied again: no caption, and the label invites a browse.
    host.project.*c.field = "";
    // Emptying the slot and filling again must undo both the caption and the tool tip.
    host.ShowProject();
    EXPECT_TRUE(Label(c.valueLabel)->text().isEmpty());
    EXPECT_EQ(Label(c.valueLabel)->toolTip(), QStringLiteral("Click to Browse for a file"));
}

// Windows paths with backslashes yield the bare file name on every platform, as in
// "C:\\x\\prog.D40" giving prog.D40. Application slots show the name with no version, and an O/S
// name whose version cannot be read, such as OS.ZOS, shows "Unrecognized".
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotCaption,
    ::testing::Values(SlotCase{"frmDluClr", &clsProject::BootFileName, "lblBootFile",
                               "C:\\Files\\QCB12345_1.ZOS", "QCB12345_1.ZOS    v. 0.123 (45)"},
                      SlotCase{"frmDluClr", &clsProject::FpgaFileName, "lblFpgaFile",
                               "/home/pat/QCF20105_x.ZOS", "QCF20105_x.ZOS    v. 0.201 (05)"},
                      SlotCase{"frmDluClr", &clsProject::OsFileName, "lblOsPath",
                               "/d/QCO4011500.ZOS", "QCO4011500.ZOS    v. 40.115 (00)"},
                      SlotCase{"frmDluClr", &clsProject::AppFileName, "lblAppFile",
                               "/d/QCO12345_1.QDF", "QCO12345_1.QDF"},
                      SlotCase{"frmDluBW", &clsProject::OsFileName, "lblOsPath", "/d/OS.ZOS",
                               "OS.ZOS    v. Unrecognized"},
                      SlotCase{"frmDluBW", &clsProject::BootFileName, "lblBootFile",
                               "/d/QCB00207_b.ZOS", "QCB00207_b.ZOS    v. 0.2 (07)"},
                      SlotCase{"frmQ6XX_21X", &clsProject::OsFileName, "lblOsPath",
                               "/d/630OS_ver_31215.ZOS", "630OS_ver_31215.ZOS    v. 3.12 (15)"},
                      SlotCase{"frmQ6XX_21X", &clsProject::FontsFileName, "lblFontsFile",
                               "/d/Fonts_630_20107.ZFT", "Fonts_630_20107.ZFT    v. 2.1 (07)"},
                      SlotCase{"frmK40_Lark", &clsProject::OsFileName, "lblOsPath",
                               "/d/K40_31502.OSG", "K40_31502.OSG    v. 3.15 (02)"},
                      SlotCase{"frmK40_Lark", &clsProject::AppFileName, "lblAppFile",
                               "C:\\x\\prog.D40", "prog.D40"}),
    SlotCaseName);

// ---- options and the communication line ----------------------------------

class OptionsFill : public Filled, public ::testing::WithParamInterface<const char*> {};

// Sets every option true and then false. Boxes an editor lacks are skipped, but their fields must
// still be unchanged after the fill.
TEST_P(OptionsFill, CheckBoxesFollowTheDesignBothWays) {
    Host(GetParam());
    struct Box {
        const char* name;
        bool clsProject::*field;
    };
    const Box boxes[] = {{"chkBurn", &clsProject::BurnApp},
                         {"chkUpload", &clsProject::WithUpload},
                         {"chkUserPrompt", &clsProject::UserPrompt},
                         {"chkTaskSelection", &clsProject::AllowSelectTask},
                         {"chkCommSettings", &clsProject::DoNotSetComm},
                         {"chkSyncRTC", &clsProject::SyncRTC},
                         {"chkDT", &clsProject::WithDataTables}};
    for (bool value : {true, false}) {
        for (const Box& box : boxes)
            host.project.*box.field = value;
        host.ShowProject();
        for (const Box& box : boxes) {
            if (QCheckBox* check = Check(box.name)) {
                EXPECT_EQ(check->isChecked(), value) << box.name;
            }
            // Showing the design never changes it.
            EXPECT_EQ(host.project.*box.field, value) << box.name;
        }
    }
}

// A forced serial line with network ID 0 reads "COM 2, 19200, Direct Connection"; once the line is
// not forced, the label is emptied.
TEST_P(OptionsFill, CommunicationLineShowsTheDescription) {
    Host(GetParam());
    CommSettings serial;
    serial.ConnectionType = 0;
    serial.CommPort = 2;
    serial.Baudrate = 19200;
    serial.NetworkID = 0;
    host.project.SetCommSettings(serial);
    host.project.DoNotSetComm = true;
    host.ShowProject();
    EXPECT_EQ(Label("lblCommSettings")->text(), QStringLiteral("COM 2, 19200, Direct Connection"));

    host.project.DoNotSetComm = false;
    host.ShowProject();
    EXPECT_TRUE(Label("lblCommSettings")->text().isEmpty());
}

// ---- after-download list ---------------------------------------------------

TEST_P(OptionsFill, NewDesignShowsDoNothingWithTheListInReach) {
    // The default design allows the prompt, which is why the list and its label are enabled.
    // Filling it must not mark the design modified.
    Host(GetParam());
    host.ShowProject();
    EXPECT_TRUE(Combo()->isEnabled());
    EXPECT_TRUE(Label("Label1")->isEnabled());
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("Do Nothing"));
    EXPECT_FALSE(host.modified);
}

// The list index is the command value: 0 Do Nothing, 1 PLC Run, 2 PLC Reset, 3 PLC Init. Showing a
// stored 3 writes nothing back.
TEST_P(OptionsFill, StoredCommandIsShownWhenThePromptIsAllowed) {
    Host(GetParam());
    host.project.AfterDownloadPlcOp = 3;
    host.ShowProject();
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("PLC Init"));
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 3);
    EXPECT_FALSE(host.modified);
}

// The form shows "Do Nothing" from its load already: the fill's selection of it must
// still reach the design.
TEST_P(OptionsFill, WithoutPromptTheDesignEndsWithDoNothingEvenIfAlreadyShown) {
    // The form already sits at index 0, so selecting it again changes no index. The fill still has
    // to store command 0 and mark the design modified.
    Host(GetParam());
    ASSERT_EQ(Combo()->currentIndex(), 0);
    host.project.UserPrompt = false;
    host.project.AfterDownloadPlcOp = 2;
    host.ShowProject();

    EXPECT_EQ(Combo()->currentText(), QStringLiteral("Do Nothing"));
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 0);
    EXPECT_TRUE(host.modified);
    EXPECT_FALSE(Combo()->isEnabled());
    EXPECT_FALSE(Label("Label1")->isEnabled());
}

// A command of 7 has no list entry, so PLC Run from the previous fill stays selected and the
// design keeps 7.
TEST_P(OptionsFill, CommandOutsideTheListKeepsThePreviousSelection) {
    Host(GetParam());
    host.project.AfterDownloadPlcOp = 1;
    host.ShowProject();
    host.project.AfterDownloadPlcOp = 7;
    host.ShowProject();
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("PLC Run"));
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 7);
}

INSTANTIATE_TEST_SUITE_P(AllEditors, OptionsFill,
                         ::testing::Values("frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark"),
                         EditorParamName);

// ---- lock picture ----------------------------------------------------------

struct LockCase {
    // The number of allowed-ID bytes: 0 and 1 give unlocked, 4 and 8 give locked.
    std::size_t idBytes;
    const char* picture;
};

class LockPicture : public Filled, public ::testing::WithParamInterface<LockCase> {};

// The three editors are hosted one after another in the same host; the K40 editor has no lock
// button.
TEST_P(LockPicture, FollowsTheDesignsAllowedIds) {
    for (const char* editor : {"frmDluClr", "frmDluBW", "frmQ6XX_21X"}) {
        Host(editor);
        host.project.LetAllowedPlcIds(Bytes(GetParam().idBytes, 0x11));
        host.ShowProject();
        auto* button = host.Find<QPushButton>("cmdSetPlcIds");
        // The picture is read from the button's dynamic property named picture.
        EXPECT_EQ(button->property("picture").toString().toStdString(), GetParam().picture)
            << editor;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LockPicture,
                         ::testing::Values(LockCase{0, "unlocked"}, LockCase{1, "unlocked"},
                                           LockCase{4, "locked"}, LockCase{8, "locked"}));

// SetLockPicture changes the property directly, with no fill in between, and works in both
// directions.
TEST_F(Filled, LockPictureCanBeSetByTheHost) {
    FamilyEditor& editor = Host("frmDluBW");
    auto* button = host.Find<QPushButton>("cmdSetPlcIds");
    EXPECT_EQ(button->property("picture").toString(), QStringLiteral("unlocked"));
    editor.SetLockPicture(true);
    EXPECT_EQ(button->property("picture").toString(), QStringLiteral("locked"));
    editor.SetLockPicture(false);
    EXPECT_EQ(button->property("picture").toString(), QStringLiteral("unlocked"));
}

// SetLockPicture on an editor with no button must do nothing.
TEST_F(Filled, K40EditorHasNoLockToSet) {
    FamilyEditor& editor = Host("frmK40_Lark");
    host.project.LetAllowedPlcIds(Bytes(4, 1));
    host.ShowProject();
    editor.SetLockPicture(true); // nothing to show it on; must not fail
    EXPECT_EQ(host.Find<QPushButton>("cmdSetPlcIds"), nullptr);
}

// ---- serial-only slots -------------------------------------------------------

enum class Line { NotForced, Ethernet, SerialDirect, SerialNetId };

struct SerialCase {
    const char* editor;
    Line line;
    std::vector<std::string> calls;    // Clear*/EnableSerialOnlySlots made by the fill
    std::vector<const char*> emptied;  // value labels left empty
    std::vector<const char*> kept;     // value labels still showing their file
    std::vector<const char*> disabled; // controls out of reach afterwards
};

// Every line uses port 1 at 9600. Only NotForced leaves DoNotSetComm false. Ethernet sets type 1
// and favourite 2, and SerialNetId sets network ID 5; the others keep the CommSettings defaults
// for type and network ID.
void Configure(clsProject& project, Line line) {
    CommSettings s;
    s.Baudrate = 9600;
    s.CommPort = 1;
    project.DoNotSetComm = line != Line::NotForced;
    if (line == Line::Ethernet) {
        s.ConnectionType = 1;
        s.EthernetFavoritesID = 2;
    }
    if (line == Line::SerialNetId)
        s.NetworkID = 5;
    project.SetCommSettings(s);
}

// Indexed by the enum's value, so kLineNames must stay in the order of Line.
std::string SerialCaseName(const ::testing::TestParamInfo<SerialCase>& param) {
    static const char* const kLineNames[] = {"NotForced", "Ethernet", "SerialDirect",
                                             "SerialNetId"};
    return std::string(param.param.editor) + "_" + kLineNames[int(param.param.line)];
}

class SerialOnlySlots : public Filled, public ::testing::WithParamInterface<SerialCase> {};

// Every slot holds a file before the fill. Only calls whose names start with Clear or EnableSerial
// are compared, in order.
TEST_P(SerialOnlySlots, AreEmptiedAndDisabledUnlessTheLineIsDirect) {
    const SerialCase& c = GetParam();
    Host(c.editor);
    host.project.AppFileName = "/d/a.QDF";
    host.project.OsFileName = "/d/QCO12345_1.ZOS";
    host.project.BootFileName = "/d/QCB12345_1.ZOS";
    host.project.FpgaFileName = "/d/QCF12345_1.ZOS";
    host.project.FontsFileName = "/d/Fonts_630_20107.ZFT";
    Configure(host.project, c.line);
    host.calls.clear();
    host.ShowProject();

    std::vector<std::string> slotCalls;
    std::copy_if(host.calls.begin(), host.calls.end(), std::back_inserter(slotCalls),
                 [](const std::string& call) {
                     return call.starts_with("Clear") || call.starts_with("EnableSerial");
                 });
    EXPECT_EQ(slotCalls, c.calls);
    for (const char* name : c.emptied) {
        EXPECT_TRUE(Label(name)->text().isEmpty()) << name;
        // An emptied slot falls back to the browse tool tip, as if it had never been set.
        EXPECT_EQ(Label(name)->toolTip(), QStringLiteral("Click to Browse for a file")) << name;
    }
    for (const char* name : c.kept)
        EXPECT_FALSE(Label(name)->text().isEmpty()) << name;
    for (const char* name : c.disabled)
        EXPECT_FALSE(host.Find<QWidget>(name)->isEnabled()) << name;
    // The application slot stays usable on every line.
    EXPECT_TRUE(host.Find<QWidget>("cmdAppBrowse")->isEnabled());
}

// Serial-only rows for frmDluClr: FPGA and boot. For frmDluBW only boot is serial-only. On
// frmQ6XX_21X the O/S and fonts rows are.
const std::vector<const char*> kClrRows{"lblFpga", "lblFpgaFile", "cmdBrowseFpga", "cmdClearFpga",
                                        "lblBOOT", "lblBootFile", "cmdBrowseBoot", "cmdClearBoot"};
const std::vector<const char*> kBootRow{"lblBOOT", "lblBootFile", "cmdBrowseBoot", "cmdClearBoot"};
const std::vector<const char*> kQ6Rows{"lblFile",        "lblOsPath",    "cmdOsBrowse",
                                       "cmdOsClear",     "lblFonts",     "lblFontsFile",
                                       "cmdBrowseFonts", "cmdClearFonts"};

// On Ethernet or a networked serial line, the fill clears each serial-only slot with false and
// then disables the slots. On a direct line, or when the line is not forced, it only enables them.
// The K40 editor makes none of these calls and keeps its files.
INSTANTIATE_TEST_SUITE_P(
    Lines, SerialOnlySlots,
    ::testing::Values(
        SerialCase{"frmDluClr",
                   Line::Ethernet,
                   {"ClearFpgaSlot false", "ClearBootSlot false", "EnableSerialOnlySlots false"},
                   {"lblFpgaFile", "lblBootFile"},
                   {"lblOsPath", "lblAppFile"},
                   kClrRows},
        SerialCase{"frmDluClr",
                   Line::SerialNetId,
                   {"ClearFpgaSlot false", "ClearBootSlot false", "EnableSerialOnlySlots false"},
                   {"lblFpgaFile", "lblBootFile"},
                   {"lblOsPath"},
                   kClrRows},
        SerialCase{"frmDluClr",
                   Line::SerialDirect,
                   {"EnableSerialOnlySlots true"},
                   {},
                   {"lblFpgaFile", "lblBootFile", "lblOsPath"},
                   {}},
        SerialCase{"frmDluClr",
                   Line::NotForced,
                   {"EnableSerialOnlySlots true"},
                   {},
                   {"lblFpgaFile", "lblBootFile", "lblOsPath"},
                   {}},
        SerialCase{"frmDluBW",
                   Line::Ethernet,
                   {"ClearBootSlot false", "EnableSerialOnlySlots false"},
                   {"lblBootFile"},
                   {"lblOsPath", "lblAppFile"},
                   kBootRow},
        SerialCase{"frmQ6XX_21X",
                   Line::SerialNetId,
                   {"ClearOsSlot false", "ClearFontsSlot false", "EnableSerialOnlySlots false"},
                   {"lblOsPath", "lblFontsFile"},
                   {"lblAppFile"},
                   kQ6Rows},
        SerialCase{"frmQ6XX_21X",
                   Line::SerialDirect,
                   {"EnableSerialOnlySlots true"},
                   {},
                   {"lblOsPath", "lblFontsFile"},
                   {}},
        SerialCase{"frmK40_Lark", Line::Ethernet, {}, {}, {"lblOsPath", "lblAppFile"}, {}}),
    SerialCaseName);

// The fill empties the boot and FPGA names in the design itself, not only on screen, while the O/S
// name stays.
TEST_F(Filled, SerialOnlyFilesLeaveTheDesignWhenTheLineCannotTakeThem) {
    Host("frmDluClr");
    host.project.OsFileName = "/d/QCO12345_1.ZOS";
    host.project.BootFileName = "/d/QCB12345_1.ZOS";
    host.project.FpgaFileName = "/d/QCF12345_1.ZOS";
    Configure(host.project, Line::Ethernet);
    host.ShowProject();
    EXPECT_TRUE(host.project.BootFileName.empty());
    EXPECT_TRUE(host.project.FpgaFileName.empty());
    EXPECT_EQ(host.project.OsFileName, "/d/QCO12345_1.ZOS");

    // Back on a direct serial line the rows are usable again.
    Configure(host.project, Line::SerialDirect);
    host.ShowProject();
    // The rows are enabled again, but the names cleared on the Ethernet line do not come back.
    EXPECT_TRUE(host.Find<QWidget>("cmdBrowseBoot")->isEnabled());
    EXPECT_TRUE(host.Find<QWidget>("lblFpgaFile")->isEnabled());
}

// ---- O/S and fonts pair ----------------------------------------------------

struct PairCase {
    const char* os;
    const char* fonts;
    QColor osColour;
    QColor fontsColour;
};

// The colour painted behind the label, read from its palette for its background role.
QColor Background(const QLabel& label) {
    return label.palette().color(label.backgroundRole());
}

class OsFontsPair : public Filled, public ::testing::WithParamInterface<PairCase> {};

// When exactly one of O/S and fonts is set, the empty one is painted red; when both are set or
// both are empty, both stay white.
TEST_P(OsFontsPair, MarksTheMissingHalfRed) {
    Host("frmQ6XX_21X");
    host.project.OsFileName = GetParam().os;
    host.project.FontsFileName = GetParam().fonts;
    host.ShowProject();
    EXPECT_EQ(Background(*Label("lblOsPath")), GetParam().osColour);
    EXPECT_EQ(Background(*Label("lblFontsFile")), GetParam().fontsColour);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, OsFontsPair,
    ::testing::Values(PairCase{"", "/d/Fonts_630_20107.ZFT", Qt::red, Qt::white},
                      PairCase{"/d/630OS_ver_31215.ZOS", "", Qt::white, Qt::red},
                      PairCase{"/d/630OS_ver_31215.ZOS", "/d/Fonts_630_20107.ZFT", Qt::white,
                               Qt::white},
                      PairCase{"", "", Qt::white, Qt::white}));

// The red mark is dropped on the next fill once the O/S slot holds a file.
TEST_F(Filled, ChoosingTheMissingOsTurnsItsLabelWhiteAgain) {
    Host("frmQ6XX_21X");
    host.project.FontsFileName = "/d/Fonts_630_20107.ZFT";
    host.ShowProject();
    ASSERT_EQ(Background(*Label("lblOsPath")), QColor(Qt::red));
    host.project.OsFileName = "/d/630OS_ver_31215.ZOS";
    host.ShowProject();
    EXPECT_EQ(Background(*Label("lblOsPath")), QColor(Qt::white));
}

// Only frmQ6XX_21X pairs O/S with fonts; elsewhere a lone fonts file leaves the O/S label white.
TEST_F(Filled, OtherEditorsNeverMarkTheOsSlot) {
    Host("frmK40_Lark");
    host.project.FontsFileName = "/d/Fonts_630_20107.ZFT";
    host.ShowProject();
    EXPECT_EQ(Background(*Label("lblOsPath")), QColor(Qt::white));
}

// ---- family 10 -------------------------------------------------------------

struct ClockAndBackupCase {
    const char* name;
    std::int32_t family;
    const char* editor;
    // When fixed, clock sync is shown off and backup shown on, both disabled.
    bool fixed; // clock shown off and backup on, both out of reach
};

class ClockAndBackup : public Filled, public ::testing::WithParamInterface<ClockAndBackupCase> {};

// The design is set to the opposite of the fixed display (sync on, backup off), so any forced
// value shows on screen while the fields stay as stored.
TEST_P(ClockAndBackup, ShownAsStoredUnlessFamily10OnTheMonochromeEditor) {
    const ClockAndBackupCase& c = GetParam();
    host.project.SetPlcType(c.family);
    host.Host(c.editor);
    host.project.SyncRTC = true;
    host.project.BurnApp = false;
    host.ShowProject();

    EXPECT_EQ(Check("chkSyncRTC")->isChecked(), !c.fixed);
    EXPECT_EQ(Check("chkSyncRTC")->isEnabled(), !c.fixed);
    EXPECT_EQ(Check("chkBurn")->isChecked(), c.fixed);
    EXPECT_EQ(Check("chkBurn")->isEnabled(), !c.fixed);
    // Only the display follows the family; the design keeps what it holds.
    EXPECT_TRUE(host.project.SyncRTC);
    EXPECT_FALSE(host.project.BurnApp);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ClockAndBackup,
    ::testing::Values(ClockAndBackupCase{"Family10", ePT_NXF_RM15, "frmDluBW", true},
                      ClockAndBackupCase{"OtherMonochromeFamily", ePT_Q315, "frmDluBW", false},
                      // the rule belongs to the monochrome editor only
                      ClockAndBackupCase{"Family10OnColourEditor", ePT_NXF_RM15, "frmDluClr",
                                         false}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- the family's MISC files ---------------------------------------------------

QString Q(const std::filesystem::path& path) {
    // Converts with the path's native string, so the expected text matches how the editor prints
    // folders.
    return QString::fromStdString(path.string());
}

struct MiscLineCase {
    const char* name;
    const char* editor;
    std::int32_t family;
    // When true, the second data folder holds MISC_Q870 and MISC_Q315, each with all three files.
    bool folderInstalled; // the second data folder holds the family's MISC_* folder
    // DATA in this text stands for the data folder the files were found in.
    const char* text;     // with DATA for the data folder that holds it
    bool shown;
};

class MiscFilesLine : public Filled, public ::testing::WithParamInterface<MiscLineCase> {};

// Data folders are searched with the empty user folder first and the installed folder second. The
// expected text has DATA replaced by the installed path.
TEST_P(MiscFilesLine, ShowsWhatAMakeTakesAndFromWhere) {
    const MiscLineCase& c = GetParam();
    TempDir root;
    const std::filesystem::path installed = root / "installed";
    if (c.folderInstalled)
        for (const char* name : {"FONTS.ZFT", "PANEL.ZPT", "LIST.ZIL"}) {
            WriteFile(installed / "MISC_Q870" / name, name);
            WriteFile(installed / "MISC_Q315" / name, name);
        }
    host.dataFolders = DataFolders({root / "user", installed});
    host.project.SetPlcType(c.family);
    host.Host(c.editor);
    host.ShowProject();

    auto* line = Label("lblMiscFiles");
    ASSERT_NE(line, nullptr);
    // isHidden rather than isVisible, because the editor is never shown here and isVisible would
    // be false anyway.
    EXPECT_EQ(!line->isHidden(), c.shown);
    if (!c.shown)
        return;
    EXPECT_EQ(line->text(), QString::fromLatin1(c.text).replace(u"DATA"_s, Q(installed)));
    // The tool tip names every file in full, or every folder looked in.
    const QString tip = line->toolTip();
    // With files found, the tip must name LIST.ZIL in full inside the family's folder; with none
    // found, it must name both folders searched.
    if (c.folderInstalled)
        EXPECT_TRUE(tip.contains(
            Q(installed / (c.family == ePT_Q315 ? "MISC_Q315" : "MISC_Q870") / "LIST.ZIL")))
            << tip.toStdString();
    else
        EXPECT_TRUE(tip.contains(Q(root / "user")) && tip.contains(Q(installed)))
            << tip.toStdString();
}

// Q315 lists only LIST.ZIL although its folder holds all three files, and NXF_RM15 hides the line.
// LB72 has no folder, so both folders are reported as searched.
INSTANTIATE_TEST_SUITE_P(
    Editors, MiscFilesLine,
    ::testing::Values(
        MiscLineCase{"Found", "frmDluClr", ePT_Q870, true,
                     "MISC_Q870: FONTS.ZFT, PANEL.ZPT, LIST.ZIL from DATA", true},
        MiscLineCase{"NoneFound", "frmDluClr", ePT_LB72, false,
                     "MISC_LB72: not found in any data folder; no fonts, ZPT or ZIL file", true},
        MiscLineCase{"OnlyTheZilFile", "frmDluBW", ePT_Q315, true, "MISC_Q315: LIST.ZIL from DATA",
                     true},
        MiscLineCase{"FamilyTakingNone", "frmDluBW", ePT_NXF_RM15, true, "", false}),
    [](const auto& p) { return std::string(p.param.name); });

// Only MISC_Q455/FONTS.ZFT exists, so Q870 finds nothing, while Q455 lists the fonts and names
// each missing file.
TEST_F(Filled, MiscFilesLineFollowsTheFamilyAndIsOnlyOnEnhancedEditors) {
    TempDir root;
    WriteFile(root / "MISC_Q455" / "FONTS.ZFT", "fonts");
    host.dataFolders = DataFolders(root.path());
    Host("frmDluClr");
    host.ShowProject();
    EXPECT_EQ(Label("lblMiscFiles")->text(),
              u"MISC_Q870: not found in any data folder; no fonts, ZPT or ZIL file"_s);
    // Changing the family without re-hosting updates the line on the next fill.
    host.project.SetPlcType(ePT_Q455);
    host.ShowProject();
    EXPECT_EQ(Label("lblMiscFiles")->text(),
              u"MISC_Q455: FONTS.ZFT, no ZPT file, no ZIL file from "_s + Q(root.path()));

    // Host re-hosts with the family FamilyOf gives each editor, and neither of these editors has a
    // MISC line.
    for (const char* editor : {"frmQ6XX_21X", "frmK40_Lark"}) {
        Host(editor);
        host.ShowProject();
        EXPECT_EQ(Label("lblMiscFiles"), nullptr) << editor;
    }
}

} // namespace
} // namespace kvr::test
