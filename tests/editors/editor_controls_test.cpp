// What each editor is made of: its controls by name, their texts, and its load.
#include "fake_editor_host.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kvr::test {
namespace {

// The object names of the four editors, which are the parameters of the EditorControls suite; kAll
// has to list the same four.
const char* const kEditors[] = {"frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark"};

// A control name with the editors expected to have it; every editor outside the set must lack it.
struct ControlRow {
    const char* name;
    std::set<std::string> editors; // the editors that have it
};

// Repeats kEditors as a set, so adding an editor means changing both.
const std::set<std::string> kAll{"frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark"};

// Drives HasExactlyItsOwnControls: each name must be present on exactly the editors listed. For
// example, the FPGA row exists only on frmDluClr and the fonts row only on frmQ6XX_21X.
const ControlRow kControls[] = {
    {"fraFiles", kAll},
    {"fraUserPrompt", kAll},
    {"fraCommSettings", kAll},
    {"Label2", kAll},
    {"lblAppFile", kAll},
    {"cmdAppBrowse", kAll},
    {"cmdClearApp", kAll},
    {"lblFile", kAll},
    {"lblOsPath", kAll},
    {"cmdOsBrowse", kAll},
    {"cmdOsClear", kAll},
    {"lblBOOT", {"frmDluClr", "frmDluBW"}},
    {"lblBootFile", {"frmDluClr", "frmDluBW"}},
    {"cmdBrowseBoot", {"frmDluClr", "frmDluBW"}},
    {"cmdClearBoot", {"frmDluClr", "frmDluBW"}},
    {"lblFpga", {"frmDluClr"}},
    {"lblFpgaFile", {"frmDluClr"}},
    {"cmdBrowseFpga", {"frmDluClr"}},
    {"cmdClearFpga", {"frmDluClr"}},
    {"lblFonts", {"frmQ6XX_21X"}},
    {"lblFontsFile", {"frmQ6XX_21X"}},
    {"cmdBrowseFonts", {"frmQ6XX_21X"}},
    {"cmdClearFonts", {"frmQ6XX_21X"}},
    {"chkBurn", {"frmDluClr", "frmDluBW"}},
    {"chkUpload", {"frmDluClr", "frmDluBW"}},
    {"chkDT", {"frmDluClr", "frmDluBW", "frmQ6XX_21X"}},
    {"cmdSetPlcIds", {"frmDluClr", "frmDluBW", "frmQ6XX_21X"}},
    {"chkUserPrompt", kAll},
    {"chkTaskSelection", kAll},
    {"Label1", kAll},
    {"cboPlcCmd", kAll},
    {"chkCommSettings", kAll},
    {"lblCommSettings", kAll},
    {"chkSyncRTC", kAll},
    {"lblExport", {"frmDluClr", "frmDluBW", "frmQ6XX_21X"}},
};

// A fresh FakeEditorHost for each test; Host(name) builds and hosts the named editor in it.
class EditorControls : public ::testing::TestWithParam<const char*> {
protected:
    FakeEditorHost host;
};

// The editor's objectName must equal the parameter, so a lookup by name returns the form that was
// asked for.
TEST_P(EditorControls, HasExactlyItsOwnControls) {
    FamilyEditor& editor = host.Host(GetParam());
    EXPECT_EQ(editor.objectName().toStdString(), GetParam());
    for (const ControlRow& row : kControls) {
        // Membership in a set, so the count is 0 or 1.
        const bool expected = row.editors.count(GetParam()) == 1;
        // Checks presence in both directions, so a control that turns up on the wrong editor fails
        // just like a missing one.
        EXPECT_EQ(host.Find<QWidget>(row.name) != nullptr, expected) << row.name;
    }
}

// Fixed captions and tool tips; a control the editor lacks is skipped.
struct TextRow {
    const char* name;
    const char* text;
    const char* toolTip; // nullptr: not checked
};

// An empty text marks a value label, which shows no caption before any file is chosen and invites
// a browse through its tool tip.
const TextRow kTexts[] = {
    {"Label2", "Application:", nullptr},
    {"lblFile", "O/S:", nullptr},
    {"lblBOOT", "BOOT:", nullptr},
    {"lblFpga", "Binary Library:", nullptr},
    {"lblFonts", "Fonts:", nullptr},
    {"cmdAppBrowse", "...", "Click to Browse for a file"},
    {"cmdOsBrowse", "...", "Click to Browse for a file"},
    {"cmdBrowseBoot", "...", "Click to Browse for a file"},
    {"cmdBrowseFpga", "...", "Click to Browse for a file"},
    {"cmdBrowseFonts", "...", "Click to Browse for a file"},
    {"cmdClearApp", "Clear", nullptr},
    {"cmdOsClear", "Clear", nullptr},
    {"cmdClearBoot", "Clear", nullptr},
    {"cmdClearFpga", "Clear", nullptr},
    {"cmdClearFonts", "Clear", nullptr},
    {"lblAppFile", "", "Click to Browse for a file"},
    {"lblOsPath", "", "Click to Browse for a file"},
    {"lblBootFile", "", "Click to Browse for a file"},
    {"lblFpgaFile", "", "Click to Browse for a file"},
    {"lblFontsFile", "", "Click to Browse for a file"},
    {"chkBurn", "Backup DLUs", nullptr},
    {"chkUpload", "Download Data for Upload", nullptr},
    {"chkDT", "Download Data Tables (RAM)", nullptr},
    {"chkUserPrompt", "Allow user prompt", "Check if After Download command is negotiable"},
    {"chkTaskSelection", "Allow task selection", "Check to allow task selection in RerOvaravuvud"},
    {"Label1", "After Download:", nullptr},
    {"chkCommSettings", "Force RerOvaravuvud Communication Settings", nullptr},
    {"chkSyncRTC", "Synchronize PLC Real Time Clock with PC time", nullptr},
    {"cmdSetPlcIds", "Edit PLC Unique IDs Permissions", "Edit PLC Unique IDs Permissions"},
};

// Labels and buttons (check boxes included, as they are QAbstractButton) give their text. Any
// other widget type yields a marker that matches no row, so a control of the wrong type fails.
QString TextOf(const QWidget& widget) {
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    return QStringLiteral("<no text>");
}

// Each row is checked only on editors that have the control; the group box titles are checked
// afterwards because all editors have them.
TEST_P(EditorControls, ShowTheirFixedTexts) {
    host.Host(GetParam());
    for (const TextRow& row : kTexts) {
        const QWidget* widget = host.Find<QWidget>(row.name);
        if (!widget)
            continue;
        EXPECT_EQ(TextOf(*widget).toStdString(), row.text) << row.name;
        if (row.toolTip) {
            EXPECT_EQ(widget->toolTip().toStdString(), row.toolTip) << row.name;
        }
    }
    EXPECT_EQ(host.Find<QGroupBox>("fraFiles")->title(), QStringLiteral("Files"));
    EXPECT_EQ(host.Find<QGroupBox>("fraUserPrompt")->title(), QStringLiteral("User Interaction"));
    // The communication group box has no title.
    EXPECT_TRUE(host.Find<QGroupBox>("fraCommSettings")->title().isEmpty());
}

// The stored command 2 is set before hosting to show that loading the form does not write it.
TEST_P(EditorControls, LoadAppliesFontsAndShowsDoNothingWithoutChangingTheDesign) {
    host.project.AfterDownloadPlcOp = 2;
    host.Host(GetParam());

    // calls records the host operations in order; the first must apply the fonts for this editor
    // and the last must pass the load's Do Nothing selection.
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front(), std::string("ApplyEditorFonts ") + GetParam());
    // The load's selection reaches the host, which ignores it while switching.
    EXPECT_EQ(host.calls.back(), "SetAfterDownloadCommand 0");
    // Although SetAfterDownloadCommand 0 reached the host, the design still holds 2.
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 2);

    auto* combo = host.Find<QComboBox>("cboPlcCmd");
    // The list holds four commands, and the load selects the first, Do Nothing.
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Do Nothing"));
}

// Checks the five value labels wherever the editor has them.
TEST_P(EditorControls, ValueLabelsAreWhite) {
    host.Host(GetParam());
    for (const char* name :
         {"lblAppFile", "lblOsPath", "lblBootFile", "lblFpgaFile", "lblFontsFile"}) {
        const QLabel* label = host.Find<QLabel>(name);
        if (!label)
            continue;
        // Without autoFillBackground the palette's white would not be painted behind the label.
        EXPECT_TRUE(label->autoFillBackground()) << name;
        EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(Qt::white)) << name;
    }
}

// Tab walks the files top to bottom, then the options, then the command and the line.
TEST_P(EditorControls, TabOrderFollowsTheForm) {
    // Space-separated object names in tab order for each editor; labels are absent because they do
    // not take Tab focus.
    const std::map<std::string, std::string> expected{
        {"frmDluClr", "cmdAppBrowse cmdClearApp cmdOsBrowse cmdOsClear cmdBrowseBoot cmdClearBoot "
                      "cmdBrowseFpga cmdClearFpga chkBurn chkUpload chkDT cmdSetPlcIds "
                      "chkUserPrompt chkTaskSelection cboPlcCmd chkCommSettings chkSyncRTC"},
        {"frmDluBW", "cmdAppBrowse cmdClearApp cmdOsBrowse cmdOsClear cmdBrowseBoot cmdClearBoot "
                     "chkBurn chkUpload chkDT cmdSetPlcIds chkUserPrompt chkTaskSelection "
                     "cboPlcCmd chkCommSettings chkSyncRTC"},
        {"frmQ6XX_21X", "cmdAppBrowse cmdClearApp cmdOsBrowse cmdOsClear cmdBrowseFonts "
                        "cmdClearFonts chkDT cmdSetPlcIds chkUserPrompt chkTaskSelection "
                        "cboPlcCmd chkCommSettings chkSyncRTC"},
        {"frmK40_Lark", "cmdAppBrowse cmdClearApp cmdOsBrowse cmdOsClear chkUserPrompt "
                        "chkTaskSelection cboPlcCmd chkCommSettings chkSyncRTC"},
    };
    FamilyEditor& editor = host.Host(GetParam());
    QStringList chain;
    // The focus chain is circular, so the walk stops when it comes back to the editor. Only
    // widgets whose policy includes Tab focus are kept.
    for (QWidget* w = editor.nextInFocusChain(); w != &editor; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
    // at() throws for an editor missing from the map, so adding an editor needs a row here.
    EXPECT_EQ(chain.join(QLatin1Char(' ')).toStdString(), expected.at(GetParam()));
}

// Runs every EditorControls test once for each name in kEditors.
INSTANTIATE_TEST_SUITE_P(AllEditors, EditorControls, ::testing::ValuesIn(kEditors),
                         EditorParamName);

struct ExportNote {
    const char* editor;
    const char* text;
};

// Uses the editor's object name as the test name; every name is a valid identifier.
std::string ExportNoteName(const ::testing::TestParamInfo<ExportNote>& param) {
    return param.param.editor;
}

// Holds no state; each test makes its own host.
class EditorExportNote : public ::testing::TestWithParam<ExportNote> {};

// frmK40_Lark has no lblExport, so it has no instance here.
TEST_P(EditorExportNote, ShowsTheEditorsCompatibilityNote) {
    FakeEditorHost host;
    host.Host(GetParam().editor);
    auto* note = host.Find<QLabel>("lblExport");
    ASSERT_NE(note, nullptr);
    // An exact match, including the line breaks, the leading space before "Make" and the trailing
    // blank lines.
    EXPECT_EQ(note->text().toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, EditorExportNote,
    ::testing::Values(
        ExportNote{"frmDluClr",
                   "Compatibility Issue: LB44 and LB72\n\nNote that the *.qdf files you create "
                   "for LB44 and LB72 are only compatible with O/S 4.1.15, and Boot 2.2.41 or "
                   "higher.\n"},
        ExportNote{"frmDluBW",
                   "Compatibility issue\nNote that the DownLoader files you create are compatible "
                   "with RerOvaravuvud 4.0.8 and later.\n Make sure that you have provided your "
                   "users with the correct RerOvaravuvud version.\n\n"},
        ExportNote{"frmQ6XX_21X",
                   "Compatibility issue\nNote that the DownLoader files you create are compatible "
                   "with RerOvaravuvud 4.0.0 and later.\n Make sure that you have provided your "
                   "users with the correct RerOvaravuvud version.\n\n"}),
    ExportNoteName);

// Names that are not editor forms, including the empty name, produce no editor.
TEST(CreateFamilyEditor, UnknownNameGivesNoEditor) {
    FakeEditorHost host;
    EXPECT_EQ(CreateFamilyEditor("frmMain", host, nullptr), nullptr);
    EXPECT_EQ(CreateFamilyEditor("", host, nullptr), nullptr);
}

} // namespace
} // namespace kvr::test
