#pragma once
// The family editor form: one class that builds and drives any of the four editors
// from its row of the editor table. It keeps no design state; every user action goes
// to the host.

#include "editors/editor_layouts.h"
#include "editors/family_editor.h"
#include "project/option_rules.h"

#include <map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kvr {

class EditorHost;
class ClickableLabel;
class FileSlotRow;

class FamilyEditorForm : public FamilyEditor {
    Q_OBJECT
public:
    FamilyEditorForm(const EditorLayout& layout, EditorHost& host, QWidget* parent);

    void pubProjectToGUI(clsProject& project) override;
    void SetLockPicture(bool locked) override;

private:
    void BuildFiles();
    void BuildUserPrompt();
    void BuildCommSettings();
    void ConnectEvents();
    void Load();

    FileSlotRow* Slot(SlotKind kind) const;
    void ShowSlots(const clsProject& project);
    void MarkOsFontsPair(const clsProject& project);
    void ShowMiscFiles(const clsProject& project);
    void ApplySerialOnlyStep(bool canTake);
    void ShowOption(QCheckBox* box, const OptionView& option);
    // The after-download list and its label; out of reach, the list shows "Do Nothing".
    void ShowCommandChoice(bool choosable);

    void OnBrowse(SlotKind kind);
    void OnClear(SlotKind kind);
    void OnUserPromptClicked(bool checked);
    void OnBurnClicked(bool checked);
    void OnCommSettingsClicked(bool checked);
    void OnPlcCmdActivated(int index);

    const EditorLayout& layout_;
    EditorHost& host_;
    std::map<SlotKind, FileSlotRow*> slots_;
    ClickableLabel* lblMiscFiles_ = nullptr;

    QGroupBox* fraFiles_ = nullptr;
    QGroupBox* fraUserPrompt_ = nullptr;
    QGroupBox* fraCommSettings_ = nullptr;
    QCheckBox* chkBurn_ = nullptr;
    QCheckBox* chkUpload_ = nullptr;
    QCheckBox* chkDT_ = nullptr;
    QPushButton* cmdSetPlcIds_ = nullptr;
    QCheckBox* chkUserPrompt_ = nullptr;
    QCheckBox* chkTaskSelection_ = nullptr;
    QLabel* label1_ = nullptr;
    QComboBox* cboPlcCmd_ = nullptr;
    QCheckBox* chkCommSettings_ = nullptr;
    QLabel* lblCommSettings_ = nullptr;
    QCheckBox* chkSyncRTC_ = nullptr;
    QLabel* lblExport_ = nullptr;
};

} // namespace kvr
