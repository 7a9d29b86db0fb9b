// A user's actions in an editor reach the host with the right arguments.
#include "fake_editor_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace kvr::test {
namespace {

// Clicks where a user would: the middle of a button or label, the box of a check box.
void Click(QWidget& widget) {
    // A check box is clicked 8 pixels from its left edge at half its height, so a box 20 pixels
    // high is hit at (8, 10). Other widgets are clicked at the centre of their rect.
    const QPoint at =
        qobject_cast<QCheckBox*>(&widget) ? QPoint(8, widget.height() / 2) : widget.rect().center();
    // A plain left click with no keyboard modifiers, at widget-local coordinates.
    QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
}

// Counts exact matches, so a test can prove that an operation ran once and not twice.
long Count(const std::vector<std::string>& calls, const std::string& call) {
    return std::count(calls.begin(), calls.end(), call);
}

class EditorEvents : public ::testing::TestWithParam<const char*> {
protected:
    // Chooses ePT_Q870 before hosting, fills the form and waits until it is exposed so clicks
    // reach real widgets. Calls and modified are then reset, so each test sees only what its own
    // actions cause.
    void SetUp() override {
        host.project.SetPlcType(ePT_Q870);
        FamilyEditor& editor = host.Host(GetParam());
        host.ShowProject();
        editor.show();
        // An assertion failing in SetUp skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        host.calls.clear();
        host.modified = false;
    }
    // Clicks the control, if the editor has it, and returns the first call it made.
    std::string ClickAndTakeFirstCall(const char* name) {
        // Cleared first, so the front entry belongs to this click and not to an earlier one.
        host.calls.clear();
        QWidget* widget = host.Find<QWidget>(name);
        if (!widget)
            return "<absent>";
        Click(*widget);
        return host.calls.empty() ? "<none>" : host.calls.front();
    }
    QComboBox* Combo() const { return host.Find<QComboBox>("cboPlcCmd"); }
    FakeEditorHost host;
};

// A control and the exact host call that clicking it must make first.
struct ClickRow {
    const char* control;
    const char* call;
};

TEST_P(EditorEvents, SlotControlsCallTheirHostOperation) {
    // Value labels open the same browse as their buttons. Clearing the application takes no
    // argument, while the other clears pass true.
    const ClickRow rows[] = {
        {"cmdAppBrowse", "BrowseAppFile"},        {"lblAppFile", "BrowseAppFile"},
        {"cmdOsBrowse", "BrowseOsFile"},          {"lblOsPath", "BrowseOsFile"},
        {"cmdBrowseBoot", "BrowseBootFile"},      {"lblBootFile", "BrowseBootFile"},
        {"cmdBrowseFpga", "BrowseFpgaFile"},      {"lblFpgaFile", "BrowseFpgaFile"},
        {"cmdBrowseFonts", "BrowseFontsFile"},    {"lblFontsFile", "BrowseFontsFile"},
        {"cmdClearApp", "ClearAppSlot"},          {"cmdOsClear", "ClearOsSlot true"},
        {"cmdClearBoot", "ClearBootSlot true"},   {"cmdClearFpga", "ClearFpgaSlot true"},
        {"cmdClearFonts", "ClearFontsSlot true"}, {"cmdSetPlcIds", "EditAllowedIds"},
    };
    for (const ClickRow& row : rows) {
        const std::string first = ClickAndTakeFirstCall(row.control);
        if (first == "<absent>")
            continue;
        EXPECT_EQ(first, row.call) << row.control;
        // Each click must make its operation exactly once, so a label and a button sharing one
        // handler cannot fire twice.
        EXPECT_EQ(Count(host.calls, row.call), 1) << row.control;
    }
}

// The host receives -1 when a box becomes checked and 0 when it is cleared. SetBurnApp is the
// exception and takes true or false.
TEST_P(EditorEvents, OptionBoxesHandTheirNewValueAs16Bit) {
    struct BoxRow {
        const char* control;
        const char* on;
        const char* off;
    };
    // Backup first: once upload is on, backup cannot be cleared.
    const BoxRow rows[] = {
        {"chkBurn", "SetBurnApp true", "SetBurnApp false"},
        {"chkSyncRTC", "SetSyncRTC -1", "SetSyncRTC 0"},
        {"chkTaskSelection", "SetAllowSelectTask -1", "SetAllowSelectTask 0"},
        {"chkUpload", "SetWithUpload -1", "SetWithUpload 0"},
        {"chkDT", "SetWithDataTables -1", "SetWithDataTables 0"},
        {"chkCommSettings", "EditCommSettings -1", "EditCommSettings 0"},
    };
    // Each box is clicked twice, on and then off, so it ends cleared before the next row.
    for (const BoxRow& row : rows) {
        if (!host.Find<QCheckBox>(row.control))
            continue;
        EXPECT_EQ(ClickAndTakeFirstCall(row.control), row.on) << row.control;
        EXPECT_TRUE(host.Find<QCheckBox>(row.control)->isChecked()) << row.control;
        EXPECT_EQ(ClickAndTakeFirstCall(row.control), row.off) << row.control;
        EXPECT_FALSE(host.Find<QCheckBox>(row.control)->isChecked()) << row.control;
    }
}

// Stored command 2 shows as PLC Reset. Clearing the prompt must first store Do Nothing and only
// then store the prompt, leaving the design with command 0.
TEST_P(EditorEvents, ClearingUserPromptStoresDoNothingFirstThenThePrompt) {
    host.project.AfterDownloadPlcOp = 2;
    host.ShowProject();
    ASSERT_EQ(Combo()->currentText(), QStringLiteral("PLC Reset"));
    host.calls.clear();

    // The prompt starts checked, so this click clears it.
    Click(*host.Find<QCheckBox>("chkUserPrompt"));
    const std::vector<std::string> expected{"SetAfterDownloadCommand 0", "SetUserPrompt 0"};
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.begin() + 2), expected);
    EXPECT_FALSE(Combo()->isEnabled());
    EXPECT_FALSE(host.Find<QLabel>("Label1")->isEnabled());
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("Do Nothing"));
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 0);
    EXPECT_FALSE(host.project.UserPrompt);

    // Checking it again enables the list but keeps Do Nothing; the earlier command is not
    // restored.
    host.calls.clear();
    Click(*host.Find<QCheckBox>("chkUserPrompt"));
    EXPECT_EQ(host.calls.front(), "SetUserPrompt -1");
    EXPECT_TRUE(Combo()->isEnabled());
    EXPECT_TRUE(host.Find<QLabel>("Label1")->isEnabled());
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("Do Nothing"));
    EXPECT_TRUE(host.project.UserPrompt);
}

// From Do Nothing at index 0, Down selects index 1, PLC Run, and End selects the last entry, index
// 3. Each step must produce exactly one host call and mark the design modified.
TEST_P(EditorEvents, ChoosingACommandStoresItExactlyOnce) {
    Combo()->setFocus();
    QTest::keyClick(Combo(), Qt::Key_Down);
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("PLC Run"));
    // A single entry; a second handler reacting to the same change would add a duplicate here.
    EXPECT_EQ(host.calls, std::vector<std::string>{"SetAfterDownloadCommand 1"});
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 1);
    EXPECT_TRUE(host.modified);

    host.calls.clear();
    QTest::keyClick(Combo(), Qt::Key_End);
    EXPECT_EQ(host.calls, std::vector<std::string>{"SetAfterDownloadCommand 3"});
    EXPECT_EQ(host.project.AfterDownloadPlcOp, 3);
}

// With dialogForces false the fake settings dialog declines, so the box ends unchecked even though
// the host was asked with -1, and DoNotSetComm stays false.
TEST_P(EditorEvents, RefusedCommunicationSettingsLeaveTheBoxCleared) {
    host.dialogForces = false;
    auto* box = host.Find<QCheckBox>("chkCommSettings");
    Click(*box);
    EXPECT_EQ(host.calls.front(), "EditCommSettings -1");
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(host.project.DoNotSetComm);
}

// These settings are what the fake dialog returns. A serial line (type 0) on port 1 at 9600 with
// network ID 12 is described as "COM 1, 9600, Net ID = 12".
TEST_P(EditorEvents, ForcedSettingsShowTheirDescription) {
    host.dialogSettings.ConnectionType = 0;
    host.dialogSettings.CommPort = 1;
    host.dialogSettings.Baudrate = 9600;
    host.dialogSettings.NetworkID = 12;
    Click(*host.Find<QCheckBox>("chkCommSettings"));
    EXPECT_TRUE(host.Find<QCheckBox>("chkCommSettings")->isChecked());
    EXPECT_EQ(host.Find<QLabel>("lblCommSettings")->text(),
              QStringLiteral("COM 1, 9600, Net ID = 12"));
}

// Repeats the editor list of kEditors in the controls tests.
INSTANTIATE_TEST_SUITE_P(AllEditors, EditorEvents,
                         ::testing::Values("frmDluClr", "frmDluBW", "frmQ6XX_21X", "frmK40_Lark"),
                         EditorParamName);

// Shares the EditorEvents fixture but runs only on the two editors that have both boxes.
class BackupAndUpload : public EditorEvents {};

TEST_P(BackupAndUpload, UploadChecksBackupAndBackupCannotBeClearedMeanwhile) {
    auto* upload = host.Find<QCheckBox>("chkUpload");
    auto* burn = host.Find<QCheckBox>("chkBurn");
    // Checking upload also checks backup.
    Click(*upload);
    EXPECT_TRUE(upload->isChecked());
    EXPECT_TRUE(burn->isChecked());

    // While upload is on, clearing backup is still passed once as SetBurnApp false, yet the box
    // and the design both stay on.
    Click(*burn);
    EXPECT_EQ(Count(host.calls, "SetBurnApp false"), 1);
    EXPECT_TRUE(burn->isChecked());
    EXPECT_TRUE(host.project.BurnApp);
}

INSTANTIATE_TEST_SUITE_P(EditorsWithBackup, BackupAndUpload,
                         ::testing::Values("frmDluClr", "frmDluBW"), EditorParamName);

// A forced Ethernet line (type 1) disables the serial-only slots, and Qt delivers no mouse events
// to disabled widgets, so clicking the boot label and the FPGA browse button makes no calls.
TEST(SerialOnlySlotEvents, DisabledValueLabelIgnoresClicks) {
    FakeEditorHost host;
    host.project.SetPlcType(ePT_Q870);
    FamilyEditor& editor = host.Host("frmDluClr");
    host.project.DoNotSetComm = true;
    CommSettings ethernet;
    ethernet.ConnectionType = 1;
    host.project.SetCommSettings(ethernet);
    host.ShowProject();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    host.calls.clear();

    Click(*host.Find<QLabel>("lblBootFile"));
    Click(*host.Find<QWidget>("cmdBrowseFpga"));
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
} // namespace kvr::test
