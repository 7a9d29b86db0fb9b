/*
 * Builds any of the family editors from one EditorLayout. The constructor lays out one file row
 * per slot of the offer, the check boxes and the IDs button that the offer asks for, the
 * user-interaction and communication frames, and an export note when the layout has one; it then
 * connects the signals and fills the command list. The form keeps no design state: each user
 * action calls an EditorHost operation, and the host refills the form through pubProjectToGUI.
 * Controls are created only when the offer asks for them, so every optional pointer is checked
 * before it is used.
 */
#include "editors/family_editor_form.h"

#include "editors/clickable_label.h"
#include "editors/editor_host.h"
#include "editors/file_slot_row.h"
#include "editors/misc_files_line.h"
#include "editors/plc_command_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvr {

namespace {

// Check box values as the design stores them: -1 when checked, 0 when not.
constexpr std::int16_t kChecked = -1;
constexpr std::int16_t kUnchecked = 0;

std::int16_t CheckValue(bool checked) {
    return checked ? kChecked : kUnchecked;
}

// Creates a widget, forwards args to its constructor and sets its objectName, for example
// Named<QCheckBox>("chkDT", text, parent).
template <typename Widget, typename... Args> Widget* Named(const char* name, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const QColor kSlotWhite{255, 255, 255}; // 16777215 in the platform's colour values
const QColor kSlotRed{255, 0, 0};       // 255

} // namespace

FamilyEditorForm::FamilyEditorForm(const EditorLayout& layout, EditorHost& host, QWidget* parent)
    : FamilyEditor(parent), layout_(layout), host_(host) {
    // layout.offer must not be nullptr, because the form's name is read from it here.
    const std::string_view name = layout.offer->editorName;
    setObjectName(QString::fromLatin1(name.data(), qsizetype(name.size())));

    auto* main = new QVBoxLayout(this);
    BuildFiles();
    main->addWidget(fraFiles_);

    BuildUserPrompt();
    BuildCommSettings();
    auto* options = new QHBoxLayout;
    // Stretch factors 2 and 3 give the communication frame the larger share of the row.
    options->addWidget(fraUserPrompt_, 2);
    options->addWidget(fraCommSettings_, 3);
    main->addLayout(options);

    if (!layout_.exportNote.isEmpty()) {
        lblExport_ = Named<QLabel>("lblExport", layout_.exportNote, this);
        lblExport_->setTextFormat(Qt::PlainText);
        lblExport_->setWordWrap(true);
        main->addWidget(lblExport_);
    }
    main->addStretch(1);

    // Connects only after every control exists, because ConnectEvents tests the optional pointers
    // to decide what to connect. Load runs last.
    ConnectEvents();
    Load();
}

void FamilyEditorForm::BuildFiles() {
    fraFiles_ = Named<QGroupBox>("fraFiles", QStringLiteral("Files"), this);
    auto* frameLayout = new QVBoxLayout(fraFiles_);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    const FamilyOffer& offer = *layout_.offer;
    int row = 0;
    // One grid row for each slot the offer lists, in the offer's order. The layout's fillOrder
    // only decides the order in which a fill shows paths.
    for (SlotKind kind : layout_.offer->slots)
        slots_[kind] = new FileSlotRow(kind, fraFiles_, *grid, row++);
    frameLayout->addLayout(grid);

    if (layout_.miscFiles) {
        lblMiscFiles_ = Named<ClickableLabel>("lblMiscFiles", fraFiles_);
        lblMiscFiles_->setTextFormat(Qt::PlainText);
        lblMiscFiles_->setAccessibleName(QStringLiteral("Fonts, ZPT and ZIL files of the make"));
        // A long folder is shortened in the middle rather than widening the editor.
        lblMiscFiles_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lblMiscFiles_->setMinimumHeight(lblMiscFiles_->fontMetrics().height());
        // Stays hidden until a fill finds something to show (ShowMiscFiles).
        lblMiscFiles_->hide();
        frameLayout->addWidget(lblMiscFiles_);
    }

    // Nothing goes below the grid when the offer has neither backup/upload, nor data tables, nor
    // allowed IDs.
    if (!offer.backupAndUpload && !offer.dataTables && !offer.allowedIds)
        return;

    auto* below = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    // Burn and upload are created together under one offer flag.
    if (offer.backupAndUpload) {
        chkBurn_ = Named<QCheckBox>("chkBurn", QStringLiteral("Backup DLUs"), fraFiles_);
        chkUpload_ =
            Named<QCheckBox>("chkUpload", QStringLiteral("Download Data for Upload"), fraFiles_);
        checks->addWidget(chkBurn_);
        checks->addWidget(chkUpload_);
    }
    if (offer.dataTables) {
        chkDT_ = Named<QCheckBox>("chkDT", QStringLiteral("Download Data Tables (RAM)"), fraFiles_);
        checks->addWidget(chkDT_);
    }
    below->addLayout(checks);
    below->addStretch(1);
    if (offer.allowedIds) {
        const QString text = QStringLiteral("Edit PLC Unique IDs Permissions");
        cmdSetPlcIds_ = Named<QPushButton>("cmdSetPlcIds", text, fraFiles_);
        cmdSetPlcIds_->setToolTip(text);
        cmdSetPlcIds_->setIconSize(QSize(24, 24));
        // Starts unlocked; a fill sets the picture from the design.
        SetLockPicture(false);
        below->addWidget(cmdSetPlcIds_, 0, Qt::AlignBottom);
    }
    frameLayout->addLayout(below);
}

void FamilyEditorForm::BuildUserPrompt() {
    fraUserPrompt_ = Named<QGroupBox>("fraUserPrompt", QStringLiteral("User Interaction"), this);
    auto* frameLayout = new QVBoxLayout(fraUserPrompt_);

    chkUserPrompt_ =
        Named<QCheckBox>("chkUserPrompt", QStringLiteral("Allow user prompt"), fraUserPrompt_);
    chkUserPrompt_->setToolTip(QStringLiteral("Check if After Download command is negotiable"));
    chkTaskSelection_ = Named<QCheckBox>("chkTaskSelection", QStringLiteral("Allow task selection"),
                                         fraUserPrompt_);
    chkTaskSelection_->setToolTip(QStringLiteral("Check to allow task selection in RerOvaravuvud"));
    label1_ = Named<QLabel>("Label1", QStringLiteral("After Download:"), fraUserPrompt_);
    cboPlcCmd_ = Named<QComboBox>("cboPlcCmd", fraUserPrompt_);
    label1_->setBuddy(cboPlcCmd_);

    frameLayout->addWidget(chkUserPrompt_);
    frameLayout->addWidget(chkTaskSelection_);
    auto* command = new QHBoxLayout;
    command->addWidget(label1_);
    command->addWidget(cboPlcCmd_, 1);
    frameLayout->addLayout(command);
    frameLayout->addStretch(1);
}

void FamilyEditorForm::BuildCommSettings() {
    fraCommSettings_ = Named<QGroupBox>("fraCommSettings", QString(), this);
    auto* frameLayout = new QVBoxLayout(fraCommSettings_);

    chkCommSettings_ = Named<QCheckBox>(
        "chkCommSettings", QStringLiteral("Force RerOvaravuvud Communication Settings"),
        fraCommSettings_);
    lblCommSettings_ = Named<QLabel>("lblCommSettings", fraCommSettings_);
    lblCommSettings_->setAccessibleName(QStringLiteral("Forced communication settings"));
    lblCommSettings_->setTextFormat(Qt::PlainText);
    // Reserve the line even while it is empty, so the frame does not jump.
    lblCommSettings_->setMinimumHeight(lblCommSettings_->fontMetrics().height());
    // Indents the settings text by three average character widths, so it sits under the check
    // box's text.
    lblCommSettings_->setIndent(lblCommSettings_->fontMetrics().averageCharWidth() * 3);
    chkSyncRTC_ = Named<QCheckBox>("chkSyncRTC",
                                   QStringLiteral("Synchronize PLC Real Time Clock with PC time"),
                                   fraCommSettings_);

    frameLayout->addWidget(chkCommSettings_);
    frameLayout->addWidget(lblCommSettings_);
    frameLayout->addWidget(chkSyncRTC_);
    frameLayout->addStretch(1);
}

void FamilyEditorForm::ConnectEvents() {
    for (auto& [kind, slot] : slots_) {
        // The key is copied into k so that each lambda captures its own slot kind by value.
        const SlotKind k = kind;
        connect(slot, &FileSlotRow::browseRequested, this, [this, k] { OnBrowse(k); });
        connect(slot, &FileSlotRow::clearRequested, this, [this, k] { OnClear(k); });
    }
    // clicked() is the user's action only; a fill sets the boxes without calling the host,
    // which would ignore those calls while filling anyway.
    if (chkBurn_)
        connect(chkBurn_, &QCheckBox::clicked, this, &FamilyEditorForm::OnBurnClicked);
    if (chkUpload_)
        connect(chkUpload_, &QCheckBox::clicked, this,
                [this](bool checked) { host_.SetWithUpload(CheckValue(checked)); });
    if (chkDT_)
        connect(chkDT_, &QCheckBox::clicked, this,
                [this](bool checked) { host_.SetWithDataTables(CheckValue(checked)); });
    if (cmdSetPlcIds_)
        connect(cmdSetPlcIds_, &QPushButton::clicked, this, [this] { host_.EditAllowedIds(); });
    // The prompt box goes through OnUserPromptClicked, which also enables or disables the command
    // choice.
    connect(chkUserPrompt_, &QCheckBox::clicked, this, &FamilyEditorForm::OnUserPromptClicked);
    connect(chkTaskSelection_, &QCheckBox::clicked, this,
            [this](bool checked) { host_.SetAllowSelectTask(CheckValue(checked)); });
    connect(chkSyncRTC_, &QCheckBox::clicked, this,
            [this](bool checked) { host_.SetSyncRTC(CheckValue(checked)); });
    connect(chkCommSettings_, &QCheckBox::clicked, this, &FamilyEditorForm::OnCommSettingsClicked);
    // activated() comes once per user choice, and from SelectEntry for the program's own
    // selections, so both reach the host exactly once.
    connect(cboPlcCmd_, &QComboBox::activated, this, &FamilyEditorForm::OnPlcCmdActivated);
}

void FamilyEditorForm::Load() {
    host_.ApplyEditorFonts(this);
    FillPlcCmdList(*cboPlcCmd_);
    // Starts on the entry whose item data is 0, until a fill selects the design's command.
    SelectByItemData(*cboPlcCmd_, 0);
}

FileSlotRow* FamilyEditorForm::Slot(SlotKind kind) const {
    // nullptr for a kind the offer gave no row.
    const auto it = slots_.find(kind);
    return it == slots_.end() ? nullptr : it->second;
}

void FamilyEditorForm::pubProjectToGUI(clsProject& project) {
    // The view is taken once, before any control changes, so every box below reflects the same
    // project state and the same options kept out of reach.
    const OptionsView view = ViewOptions(*layout_.offer, project, host_.OptionsKeptOutOfReach());
    ShowSlots(project);
    if (layout_.offer->marksOsFontsPair)
        MarkOsFontsPair(project);
    ShowMiscFiles(project);

    const QString description = QString::fromStdString(project.GetCommDescription());
    lblCommSettings_->setText(description);
    // The name says what the line is; a screen reader hears the settings themselves here.
    lblCommSettings_->setAccessibleDescription(description.isEmpty() ? QStringLiteral("None")
                                                                     : description);

    ShowOption(chkBurn_, view.backup);
    ShowOption(chkUpload_, view.upload);
    ShowOption(chkUserPrompt_, view.userPrompt);
    // Runs before the command is selected from the design, because when the command cannot be
    // chosen it forces entry 0.
    ShowCommandChoice(view.commandChoosable);
    ShowOption(chkTaskSelection_, view.taskSelection);
    ShowOption(chkCommSettings_, view.forcedComm);
    ShowOption(chkSyncRTC_, view.syncClock);
    ShowOption(chkDT_, view.dataTables);

    SelectByItemData(*cboPlcCmd_, project.AfterDownloadPlcOp);

    if (cmdSetPlcIds_)
        SetLockPicture(project.AllowedPlcIds().size() >= 2);

    // Comes last, after the slots have shown their paths, because it may blank them again.
    if (layout_.offer->serialOnlyStep)
        ApplySerialOnlyStep(view.serialOnlySlotsEnabled);
}

void FamilyEditorForm::ShowOption(QCheckBox* box, const OptionView& option) {
    // A nullptr box is an option this family does not offer.
    if (!box)
        return;
    box->setChecked(option.checked);
    box->setEnabled(option.enabled);
}

void FamilyEditorForm::ShowCommandChoice(bool choosable) {
    cboPlcCmd_->setEnabled(choosable);
    label1_->setEnabled(choosable);
    // Without a prompt the field tool must do nothing after the download: this selection
    // stores command 0 in the design.
    if (!choosable)
        SelectEntry(*cboPlcCmd_, 0);
}

void FamilyEditorForm::ShowSlots(const clsProject& project) {
    // For each entry in fill order, picks the project's path field for that kind and shows it with
    // the entry's version rule. A kind with no row in this form is skipped.
    for (const EditorSlot& entry : layout_.fillOrder) {
        const std::string* path = nullptr;
        switch (entry.kind) {
        case SlotKind::App:
            path = &project.AppFileName;
            break;
        case SlotKind::Os:
            path = &project.OsFileName;
            break;
        case SlotKind::Boot:
            path = &project.BootFileName;
            break;
        case SlotKind::Fpga:
            path = &project.FpgaFileName;
            break;
        case SlotKind::Fonts:
            path = &project.FontsFileName;
            break;
        }
        if (FileSlotRow* slot = Slot(entry.kind))
            slot->ShowPath(*path, entry.rule);
    }
}

void FamilyEditorForm::MarkOsFontsPair(const clsProject& project) {
    FileSlotRow* os = Slot(SlotKind::Os);
    FileSlotRow* fonts = Slot(SlotKind::Fonts);
    // Both start white, and only the one left empty while the other is set turns red. For example,
    // O/S set and fonts empty gives a red fonts row and a white O/S row. Both empty or both set
    // leaves both white.
    os->SetBackground(kSlotWhite);
    fonts->SetBackground(kSlotWhite);
    // One of the pair without the other cannot be made into a file.
    if (project.OsFileName.empty() && !project.FontsFileName.empty())
        os->SetBackground(kSlotRed);
    if (project.FontsFileName.empty() && !project.OsFileName.empty())
        fonts->SetBackground(kSlotRed);
}

void FamilyEditorForm::ShowMiscFiles(const clsProject& project) {
    if (!lblMiscFiles_)
        return;
    // Looked up again on every fill: the family, the design or the folders may have changed.
    const MiscFilesLine line =
        DescribeMiscFiles(FindMiscFilesOfMake(project, host_.MiscDataFolders()), QDir::homePath());
    lblMiscFiles_->setText(line.text);
    lblMiscFiles_->setToolTip(line.toolTip);
    // Heard as shown, then the details the tool tip gives.
    lblMiscFiles_->setAccessibleDescription(line.text + u'\n' + line.toolTip);
    lblMiscFiles_->setVisible(line.shown);
}

void FamilyEditorForm::ApplySerialOnlyStep(bool canTake) {
    // When the serial-only slots cannot take a file, each is blanked in the form first, then
    // cleared in the design with refresh false. A user's clear in OnClear passes true. App has no
    // serial-only clear.
    if (!canTake) {
        for (SlotKind kind : layout_.offer->serialOnly)
            Slot(kind)->Blank();
        for (SlotKind kind : layout_.offer->serialOnly) {
            switch (kind) {
            case SlotKind::Os:
                host_.ClearOsSlot(false);
                break;
            case SlotKind::Boot:
                host_.ClearBootSlot(false);
                break;
            case SlotKind::Fpga:
                host_.ClearFpgaSlot(false);
                break;
            case SlotKind::Fonts:
                host_.ClearFontsSlot(false);
                break;
            case SlotKind::App:
                break;
            }
        }
    }
    // The host is told the result in both cases, so the slots are enabled again when they can take
    // a file.
    host_.EnableSerialOnlySlots(canTake);
}

void FamilyEditorForm::SetLockPicture(bool locked) {
    if (!cmdSetPlcIds_)
        return;
    const QString picture = locked ? QStringLiteral("locked") : QStringLiteral("unlocked");
    cmdSetPlcIds_->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(picture)));
    // The "picture" property records which picture is shown, since the icon alone does not say.
    cmdSetPlcIds_->setProperty("picture", picture);
    // The picture alone tells a screen reader nothing.
    cmdSetPlcIds_->setAccessibleDescription(
        locked ? QStringLiteral("Locked: the file loads only into the listed PLCs")
               : QStringLiteral("Unlocked: the file loads into any PLC"));
}

void FamilyEditorForm::OnBrowse(SlotKind kind) {
    switch (kind) {
    case SlotKind::App:
        host_.BrowseAppFile();
        break;
    case SlotKind::Os:
        host_.BrowseOsFile();
        break;
    case SlotKind::Boot:
        host_.BrowseBootFile();
        break;
    case SlotKind::Fpga:
        host_.BrowseFpgaFile();
        break;
    case SlotKind::Fonts:
        host_.BrowseFontsFile();
        break;
    }
}

void FamilyEditorForm::OnClear(SlotKind kind) {
    switch (kind) {
    case SlotKind::App:
        host_.ClearAppSlot();
        break;
    case SlotKind::Os:
        // A clear the user asks for passes refresh true, unlike the one in ApplySerialOnlyStep.
        host_.ClearOsSlot(true);
        break;
    case SlotKind::Boot:
        host_.ClearBootSlot(true);
        break;
    case SlotKind::Fpga:
        host_.ClearFpgaSlot(true);
        break;
    case SlotKind::Fonts:
        host_.ClearFontsSlot(true);
        break;
    }
}

void FamilyEditorForm::OnUserPromptClicked(bool checked) {
    // The form is updated before the host hears of it. Unchecking selects command 0, which reaches
    // the host through activated, as noted in ConnectEvents.
    ShowCommandChoice(checked);
    host_.SetUserPrompt(CheckValue(checked));
}

void FamilyEditorForm::OnBurnClicked(bool checked) {
    // SetBurnApp takes the value by reference; only this local copy can change, and the box is not
    // updated from it here.
    bool value = checked;
    host_.SetBurnApp(value);
}

void FamilyEditorForm::OnCommSettingsClicked(bool checked) {
    std::int16_t value = CheckValue(checked);
    // The QPointer becomes null if the box is destroyed during the host call, so the box is
    // touched afterwards only if it still exists.
    QPointer<QCheckBox> box = chkCommSettings_;
    // value comes back as the resulting DoNotSetComm: 0 leaves the box unchecked, and -1 checks
    // it.
    host_.EditCommSettings(value);
    // The host answers whether the settings stayed forced.
    if (box)
        box->setChecked(value != 0);
}

void FamilyEditorForm::OnPlcCmdActivated(int index) {
    // An index of -1 means no entry, so nothing is sent; otherwise the entry's item data is the
    // command number stored in the design.
    if (index < 0)
        return;
    host_.SetAfterDownloadCommand(cboPlcCmd_->itemData(index).toInt());
}

} // namespace kvr
