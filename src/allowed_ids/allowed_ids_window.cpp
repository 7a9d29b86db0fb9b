/*
 * Edits, in a modal dialog, the allowed PLC IDs that its owner holds as bytes. LoadAllowedIds
 * fills a one-column grid from those bytes; the entry field, Paste and Import add rows; OK writes
 * the grid back through StoreAllowedIds. Keys typed into the field are screened in eventFilter,
 * and every change of its text passes ApplyIdEntryRule, with previousText_ restoring the last
 * accepted text. loaded_ decides whether ShowModal reloads: OK, Cancel and a frame close clear it
 * through Unload, while Escape ends the dialog with done alone, so the grid returns as it was
 * left.
 */
#include "allowed_ids_window.h"

#include "base/regular_file.h"
#include "base/visible_text.h"
#include "project/allowed_id_list.h"
#include "project/id_list_text.h"
#include "ui/dialog_services.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kvr {
namespace {

const QString kCaption = QStringLiteral("PLC Unique IDs Permissions");
const QString kImportFilter = QStringLiteral("Text or CSV files|*.txt;*.csv");
// A list of IDs is small; a larger file is not one.
constexpr std::uint64_t kLargestIdFile = 4 * 1024 * 1024;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Keys that type nothing (arrows, Home, Delete) and the clipboard and undo shortcuts are
// not typed characters; pasted text goes through the change rule instead.
bool IsEditingKey(const QKeyEvent& key) {
    // Delete and Tab can carry a control character as their text, so they are named here besides
    // the keys with no text.
    if (key.text().isEmpty() || key.key() == Qt::Key_Delete || key.key() == Qt::Key_Tab ||
        key.key() == Qt::Key_Backtab)
        return true;
    for (auto shortcut : {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut,
                          QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo})
        if (key.matches(shortcut))
            return true;
    return false;
}

// Besides the editing keys, only a single digit, Backspace, Return or Enter (which adds through
// returnPressed) and Escape (which hides) reach the field. A sign or a letter beeps and is
// dropped.
bool IsLetThrough(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

} // namespace

// Builds the controls at once but loads nothing; the grid is filled on the first ShowModal.
frmAllowedPlcIds::frmAllowedPlcIds(Bytes& allowedPlcIds, MessageService& messages,
                                   FileDialogService& files, QWidget* parent)
    : QDialog(parent), allowedPlcIds_(allowedPlcIds), messages_(messages), files_(files) {
    setObjectName(QStringLiteral("frmAllowedPlcIds"));
    setWindowTitle(kCaption);
    setModal(true);
    BuildControls();
}

void frmAllowedPlcIds::BuildControls() {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ActiveBar31"));
    toolBar->setWindowTitle(QStringLiteral("Band1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    deleteRow_ = toolBar->addAction(QStringLiteral("Delete Selected Row"));
    deleteRow_->setObjectName(QStringLiteral("ID_DeleteRow"));
    clearAll_ = toolBar->addAction(QStringLiteral("Clear All"));
    clearAll_->setObjectName(QStringLiteral("ID_ClearAll"));
    // One handler serves the whole tool bar; it compares the triggered action with the two stored
    // pointers.
    connect(toolBar, &QToolBar::actionTriggered, this, [this](QAction* tool) {
        if (tool == deleteRow_)
            DeleteRow();
        else if (tool == clearAll_)
            ClearAll();
    });

    grid_ = new QTableWidget(0, 1, this);
    grid_->setObjectName(QStringLiteral("VLTGrid"));
    grid_->setAccessibleName(QStringLiteral("PLC Unique IDs"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("PLC Unique IDs")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    // Rows cannot be edited in place; every row comes through AppendRow from one of the add paths
    // or from the stored bytes.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A single selection matches DeleteRow, which removes only the current row.
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* lblPlcID = new QLabel(QStringLiteral("PLC Unique ID:"), this);
    lblPlcID->setObjectName(QStringLiteral("lblPlcID"));
    txtPlcID_ = new QLineEdit(this);
    txtPlcID_->setObjectName(QStringLiteral("txtPlcID"));
    lblPlcID->setBuddy(txtPlcID_);
    // The field gets the filter here; the loop at the end of this method skips it.
    txtPlcID_->installEventFilter(this);
    connect(txtPlcID_, &QLineEdit::textChanged, this, &frmAllowedPlcIds::OnIdTextChanged);
    // Enter in the field adds the ID; it never closes the window.
    connect(txtPlcID_, &QLineEdit::returnPressed, this, &frmAllowedPlcIds::OnAdd);

    cmdAdd_ = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd_->setObjectName(QStringLiteral("cmdAdd"));
    // Add stays disabled until the field holds text; OnIdTextChanged switches it.
    cmdAdd_->setEnabled(false);
    connect(cmdAdd_, &QPushButton::clicked, this, &frmAllowedPlcIds::OnAdd);

    cmdPasteIds_ = new QPushButton(QStringLiteral("Paste"), this);
    cmdPasteIds_->setObjectName(QStringLiteral("cmdPasteIds"));
    cmdPasteIds_->setToolTip(QStringLiteral(
        "Add the IDs on the clipboard: one per line, or separated by commas or spaces"));
    connect(cmdPasteIds_, &QPushButton::clicked, this, &frmAllowedPlcIds::OnPaste);
    cmdImportIds_ = new QPushButton(QStringLiteral("Import..."), this);
    cmdImportIds_->setObjectName(QStringLiteral("cmdImportIds"));
    cmdImportIds_->setToolTip(QStringLiteral("Add the IDs of a text or CSV file"));
    connect(cmdImportIds_, &QPushButton::clicked, this, &frmAllowedPlcIds::OnImport);

    auto* cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    connect(cmdOk, &QPushButton::clicked, this, &frmAllowedPlcIds::OnOk);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAllowedPlcIds::OnCancel);
    // With autoDefault off, no button is the default, so Return in the field only reaches
    // returnPressed and OnAdd, and never clicks OK.
    for (QPushButton* button : {cmdAdd_, cmdPasteIds_, cmdImportIds_, cmdOk, cmdCancel})
        button->setAutoDefault(false);

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(lblPlcID);
    entryRow->addWidget(txtPlcID_, 1);
    entryRow->addWidget(cmdAdd_);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(cmdPasteIds_);
    listRow->addWidget(cmdImportIds_);
    listRow->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(cmdOk);
    buttonRow->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addWidget(grid_, 1);
    layout->addLayout(listRow);
    layout->addLayout(entryRow);
    layout->addLayout(buttonRow);
    resize(340, 360);
    EnableTools(false);
    // Controls such as the entry field take key releases themselves, so Escape is
    // watched on every control of the window.
    for (QWidget* control : findChildren<QWidget*>())
        if (control != txtPlcID_)
            control->installEventFilter(this);
}

void frmAllowedPlcIds::ShowModal() {
    // loaded_ is false on the first opening and after Unload; after Escape it is still true, so
    // both the grid and the field keep what was left in them.
    if (!loaded_) {
        LoadAllowedIds();
        txtPlcID_->clear();
        loaded_ = true;
    }
    // Cleared so that the release of an Escape pressed before the window opened cannot hide it at
    // once.
    escapeDown_ = false;
    txtPlcID_->setFocus();
    // Blocks until done is called by OK, Cancel, a frame close or Escape.
    exec();
}

void frmAllowedPlcIds::LoadAllowedIds() {
    // Rows are cleared and tools disabled first, so an empty list leaves an empty grid with Delete
    // and Clear All off.
    grid_->setRowCount(0);
    EnableTools(false);
    // Each ID decoded from the bytes becomes one row, in decimal.
    for (std::uint32_t id : AllowedIdsFromBytes(allowedPlcIds_))
        AppendRow(QString::number(id));
    if (grid_->rowCount() > 0) {
        grid_->setCurrentCell(0, 0);
        EnableTools(true);
    }
}

void frmAllowedPlcIds::StoreAllowedIds() {
    // Replaces the owner's bytes whole with the grid's IDs, in grid order.
    allowedPlcIds_ = AllowedIdsToBytes(GridIds());
}

bool frmAllowedPlcIds::eventFilter(QObject* watched, QEvent* event) {
    // Acts on every watched control; auto-repeated releases while Escape is held are ignored, and
    // HideWindow acts only after a press seen here.
    if (event->type() == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Escape && !key.isAutoRepeat()) {
            HideWindow();
            return true;
        }
    }
    // Only marks the press; the event is not consumed here.
    if (event->type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent&>(*event).key() == Qt::Key_Escape)
        escapeDown_ = true;
    // Pasting into the list adds the clipboard's IDs; pasting into the field stays one ID.
    if (watched == grid_ && event->type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent&>(*event).matches(QKeySequence::Paste)) {
        OnPaste();
        return true;
    }
    if (watched == txtPlcID_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Taken before every key, so a change this key causes and the rule refuses goes back to
        // the text as it was before the key.
        previousText_ = txtPlcID_->text();
        if (!IsEditingKey(key) && !IsLetThrough(key)) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAllowedPlcIds::OnIdTextChanged(const QString& text) {
    if (text.isEmpty()) {
        cmdAdd_->setEnabled(false);
        previousText_.clear();
        return;
    }
    cmdAdd_->setEnabled(true);
    // Example: "007" is accepted as "7", so kept differs from the text and the field is set to
    // "7". A number above the largest ID is refused: it beeps and previousText_ comes back.
    const IdEntry entry = ApplyIdEntryRule(text.toStdString());
    const QString kept = entry.accepted ? QString::fromStdString(entry.text) : previousText_;
    if (!entry.accepted)
        QApplication::beep();
    if (kept != text) {
        // Setting the text runs this rule again on the kept text, which it accepts.
        txtPlcID_->setText(kept);
        // Puts the cursor at the end of the replaced text.
        txtPlcID_->setCursorPosition(static_cast<int>(kept.size()));
        return;
    }
    // Accepted, unchanged text becomes the fallback for the next refusal.
    previousText_ = kept;
}

void frmAllowedPlcIds::OnAdd() {
    // The next ID is typed where this one was, whatever Add ends in.
    txtPlcID_->setFocus();
    const QString text = txtPlcID_->text();
    if (!text.isEmpty()) {
        // Only pasted text gets here with anything but a whole ID: a sign.
        const auto value = WholeIdValue(text.toStdString());
        if (!value) {
            messages_.Show(this, kCaption, QStringLiteral("PLC Unique ID Value not valid!"),
                           MB_OK | MB_ICONCRITICAL);
            return;
        }
        // IdExists shows its own message. The text stays in the field, as it does after an invalid
        // value above.
        if (IdExists(*value))
            return;
        AppendRow(text);
    }
    // Reached with an empty field too; it then only enables the tools if the grid has rows.
    if (grid_->rowCount() > 0)
        EnableTools(true);
    // Clearing raises textChanged with empty text, which disables Add again.
    txtPlcID_->clear();
}

void frmAllowedPlcIds::OnPaste() {
    // The clipboard text goes through AddIdList whole; the message given is the one shown when it
    // holds no ID.
    AddIdList(QApplication::clipboard()->text().toStdString(),
              QStringLiteral("The clipboard holds no PLC Unique ID."));
}

void frmAllowedPlcIds::OnImport() {
    const QString path = files_.GetOpenFileName(this, QStringLiteral("Import PLC Unique IDs"),
                                                importFolder_, kImportFilter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The folder is remembered even when reading the file then fails.
    importFolder_ = QFileInfo(path).absolutePath();
    // Converted to the local file-name encoding for the std::string file API.
    const std::string name = QFile::encodeName(path).toStdString();
    // Reading is capped at kLargestIdFile bytes; its error message is shown as it stands.
    const auto text = ReadRegularFileText(name, kLargestIdFile);
    if (!text) {
        messages_.Show(this, kCaption, Q(text.error().message), MB_OK | MB_ICONCRITICAL);
        return;
    }
    AddIdList(*text, Q("No PLC Unique ID found in " + QuotedValue(name) + "."));
}

void frmAllowedPlcIds::AddIdList(std::string_view text, const QString& nothing) {
    // The grid's current IDs are passed along, so the reading is judged against them.
    const IdListReading reading = ReadIdList(text, GridIds());
    // Any problem adds nothing at all: the whole list is refused.
    if (!reading.problems.empty()) {
        messages_.Show(this, kCaption, Q(DescribeIdListProblems(reading.problems)),
                       MB_OK | MB_ICONCRITICAL);
        return;
    }
    if (reading.ids.empty()) {
        messages_.Show(this, kCaption, nothing, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Example: with 3 rows and 2 new IDs, rows 3 and 4 are added and row 3 becomes current.
    const int first = grid_->rowCount();
    for (std::uint32_t id : reading.ids)
        AppendRow(QString::number(id));
    // Show where the new IDs begin.
    grid_->setCurrentCell(first, 0);
    grid_->scrollToItem(grid_->item(first, 0));
    EnableTools(true);
}

std::vector<std::uint32_t> frmAllowedPlcIds::GridIds() const {
    std::vector<std::uint32_t> ids;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        // A row whose text does not convert is given as 0.
        const auto value = IdEntryValue(grid_->item(row, 0)->text().toStdString());
        ids.push_back(static_cast<std::uint32_t>(value.value_or(0)));
    }
    return ids;
}

bool frmAllowedPlcIds::IdExists(std::int64_t value) {
    for (int row = 0; row < grid_->rowCount(); ++row) {
        // Compares by value, not by text; a row that does not convert (nullopt) never matches.
        if (IdEntryValue(grid_->item(row, 0)->text().toStdString()) == value) {
            messages_.Show(this, kCaption, QStringLiteral("PLC ID already exist!"),
                           MB_OK | MB_ICONCRITICAL);
            return true;
        }
    }
    return false;
}

void frmAllowedPlcIds::AppendRow(const QString& text) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    grid_->setItem(row, 0, new QTableWidgetItem(text));
    // The new row becomes current only when the grid had no current row, as when the first row is
    // added.
    if (grid_->currentRow() < 0)
        grid_->setCurrentCell(row, 0);
}

void frmAllowedPlcIds::DeleteRow() {
    const int row = grid_->currentRow();
    if (grid_->rowCount() < 1 || row < 0)
        return;
    grid_->removeRow(row);
    // After a deletion the last row becomes current, not the deleted row's neighbour.
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(grid_->rowCount() - 1, 0);
}

void frmAllowedPlcIds::ClearAll() {
    // Only a Yes answer clears the grid.
    if (messages_.Show(this, kCaption, QStringLiteral("Are you sure to clear all?"),
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    grid_->setRowCount(0);
    EnableTools(false);
}

void frmAllowedPlcIds::EnableTools(bool enabled) {
    deleteRow_->setEnabled(enabled);
    clearAll_->setEnabled(enabled);
}

void frmAllowedPlcIds::OnOk() {
    // Stored before done, so the caller sees the new bytes when exec returns.
    StoreAllowedIds();
    Unload(Accepted);
}

void frmAllowedPlcIds::OnCancel() {
    Unload(Rejected);
}

// Closing the window by its frame unloads it like Cancel.
void frmAllowedPlcIds::reject() {
    // Escape never reaches this, because keyPressEvent takes it first.
    Unload(Rejected);
}

void frmAllowedPlcIds::Unload(int result) {
    // The next ShowModal then reloads from the bytes, which drops grid edits that OK did not
    // store.
    loaded_ = false;
    done(result);
}

// Escape only hides: the next opening shows the grid as it was left.
void frmAllowedPlcIds::keyPressEvent(QKeyEvent* event) {
    // QDialog's own Escape handling would call reject and unload; here the press only marks, and
    // the release hides.
    if (event->key() == Qt::Key_Escape) {
        escapeDown_ = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAllowedPlcIds::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeats are ignored, so holding Escape hides the window only once.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        HideWindow();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmAllowedPlcIds::HideWindow() {
    // done without Unload keeps loaded_ true.
    if (!escapeDown_)
        return;
    escapeDown_ = false;
    // The visibility check keeps a late release from calling done on a window that is already
    // hidden.
    if (isVisible())
        done(Rejected);
}

} // namespace kvr
