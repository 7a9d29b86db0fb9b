/*
 * Builds the modal communication settings dialog, fills it from the settings and favourites files
 * in the request's folder, and writes them back only when OK passes its checks. The constructor
 * builds the controls, then loads favourites, then settings, then sets which groups are enabled.
 * loaded_ keeps every value read from the settings file, so ChosenSettings starts from it and
 * overwrites only what the controls show. favorites_ and the table stay row for row alike: Add and
 * Remove change the vector, set favoritesChanged_ and rebuild the table through
 * FillFavoritesTable. accept writes the favourites first, then the settings, and closes only when
 * both succeed.
 */
#include "comm_settings_dialog.h"

#include "comm/comm_settings_file.h"
#include "comm/comm_settings_location.h"
#include "dlfile/file_io.h"
#include "ui/window_fit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kvr {
namespace {

// Item data of the connection type combo; UpdateEnabling, ChosenSettings and accept compare
// currentData with these.
constexpr int kSerial = kConnectionSerial;
constexpr int kEthernet = kConnectionEthernet;
constexpr int kTcpListen = kConnectionTcpListen;

// Rates offered in the bit rate combo; ShowSettings appends a stored rate that is not in this list
// instead of replacing it.
const int kBitRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// QFile and the messages take a QString, built here from the path's narrow string.
QString QPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A missing or unopenable file gives an empty array, which ParseFavorites takes as an empty list;
// exists is set before the open is tried.
QByteArray ReadWhole(const std::filesystem::path& path, bool* exists) {
    QFile file(QPath(path));
    *exists = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The whole file is replaced at once, so a reader never sees half of it. Empty when
// written, else what went wrong and where.
QString WriteWhole(const std::filesystem::path& path, const std::string& content) {
    // The string's bytes are viewed in place, not copied, for WriteFileBytes.
    const ByteView bytes(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    const Result<void> written = WriteFileBytes(path, bytes);
    return written ? QString() : QString::fromStdString(written.error().message);
}

// The spin box is owned by parent, carries an object name so that it can be found by name, and
// clamps to min..max inclusive.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int min, int max) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(min, max);
    return spin;
}

} // namespace

CommSettingsDialog::CommSettingsDialog(const CommDialogRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setObjectName(QStringLiteral("frmCommSettings"));
    setWindowTitle(QStringLiteral("Communication Settings"));
    setModal(true);
    BuildControls();
    // Favourites come first: ShowSettings, reached through LoadSettings, selects the stored
    // favourite's row, which must already exist in the table.
    LoadFavorites();
    LoadSettings();
    // Needed even though the combo's signal also calls it: when the stored type is the first item
    // the index stays 0, and no change signal fires.
    UpdateEnabling();
}

// Both files sit in request_.settingsFolder, so the caller's folder decides where they are read
// and written.
std::filesystem::path CommSettingsDialog::SettingsFile() const {
    return request_.settingsFolder / CommSettingsLocation::SettingsFileName();
}

std::filesystem::path CommSettingsDialog::FavoritesFile() const {
    return request_.settingsFolder / CommSettingsLocation::FavoritesFileName();
}

void CommSettingsDialog::BuildControls() {
    // Hidden until ShowProblem; load, check and write failures all report in this one label, each
    // message replacing the last.
    lblProblem_ = new QLabel(this);
    lblProblem_->setObjectName(QStringLiteral("lblProblem"));
    lblProblem_->setWordWrap(true);
    lblProblem_->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblProblem_->hide();

    cboConnectionType_ = new QComboBox(this);
    cboConnectionType_->setObjectName(QStringLiteral("cboConnectionType"));
    // The item data holds the stored type value, so ShowSettings finds the item with findData and
    // the item order need not follow the values.
    cboConnectionType_->addItem(QStringLiteral("Serial port"), kSerial);
    cboConnectionType_->addItem(QStringLiteral("Ethernet (favourites list)"), kEthernet);
    cboConnectionType_->addItem(QStringLiteral("TCP/IP (Listen)"), kTcpListen);
    connect(cboConnectionType_, &QComboBox::currentIndexChanged, this,
            [this] { UpdateEnabling(); });
    // Built once, since the request the note depends on does not change while the dialog lives.
    auto* lblFamilyNote = new QLabel(FamilyNote(), this);
    lblFamilyNote->setObjectName(QStringLiteral("lblFamilyNote"));
    lblFamilyNote->setWordWrap(true);

    fraSerial_ = new QGroupBox(QStringLiteral("Serial port"), this);
    fraSerial_->setObjectName(QStringLiteral("fraSerial"));
    // 1 to 255 fits the uint8_t that ChosenSettings narrows the port to.
    spnCommPort_ = MakeSpin(fraSerial_, "spnCommPort", 1, 255);
    spnCommPort_->setPrefix(QStringLiteral("COM "));
    cboBaudrate_ = new QComboBox(fraSerial_);
    cboBaudrate_->setObjectName(QStringLiteral("cboBaudrate"));
    for (int rate : kBitRates)
        cboBaudrate_->addItem(QString::number(rate), rate);
    // 0 is shown as the special text; like the port, the value is narrowed to uint8_t.
    spnNetworkID_ = MakeSpin(fraSerial_, "spnNetworkID", 0, 255);
    spnNetworkID_->setSpecialValueText(QStringLiteral("0 (direct connection)"));
    auto* serialForm = new QFormLayout(fraSerial_);
    serialForm->addRow(QStringLiteral("Port:"), spnCommPort_);
    serialForm->addRow(QStringLiteral("Bit rate:"), cboBaudrate_);
    serialForm->addRow(QStringLiteral("PLC network ID:"), spnNetworkID_);

    fraEthernet_ = new QGroupBox(QStringLiteral("Ethernet"), this);
    fraEthernet_->setObjectName(QStringLiteral("fraEthernet"));
    // Starts with no rows; rows come only from FillFavoritesTable.
    tblFavorites_ = new QTableWidget(0, 3, fraEthernet_);
    tblFavorites_->setObjectName(QStringLiteral("tblFavorites"));
    tblFavorites_->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("Port")});
    tblFavorites_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblFavorites_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tblFavorites_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tblFavorites_->verticalHeader()->hide();
    // Cells cannot be edited in place, so entries change only through Add and Remove, which keep
    // favorites_ and the rows alike.
    tblFavorites_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblFavorites_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the current row is what ChosenSettings stores as the favourite
    // number.
    tblFavorites_->setSelectionMode(QAbstractItemView::SingleSelection);
    tblFavorites_->setMinimumHeight(110);

    txtFavName_ = new QLineEdit(fraEthernet_);
    txtFavName_->setObjectName(QStringLiteral("txtFavName"));
    txtFavName_->setPlaceholderText(QStringLiteral("Name"));
    txtFavAddress_ = new QLineEdit(fraEthernet_);
    txtFavAddress_->setObjectName(QStringLiteral("txtFavAddress"));
    txtFavAddress_->setPlaceholderText(QStringLiteral("IPv4 address or host name"));
    txtFavAddress_->setAccessibleName(QStringLiteral("Address"));
    // Only what an address can hold is typed; the whole is checked by Add.
    txtFavAddress_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.-]{0,253}")), txtFavAddress_));
    // The minimum of 1 matches FavoriteProblem, which refuses port 0.
    spnFavPort_ = MakeSpin(fraEthernet_, "spnFavPort", 1, 65535);
    spnFavPort_->setValue(20256);
    cmdFavAdd_ = new QPushButton(QStringLiteral("Add"), fraEthernet_);
    cmdFavAdd_->setObjectName(QStringLiteral("cmdFavAdd"));
    cmdFavRemove_ = new QPushButton(QStringLiteral("Remove"), fraEthernet_);
    cmdFavRemove_->setObjectName(QStringLiteral("cmdFavRemove"));
    // Neither button becomes the dialog's default button when it takes focus.
    for (QPushButton* button : {cmdFavAdd_, cmdFavRemove_})
        button->setAutoDefault(false);
    connect(cmdFavAdd_, &QPushButton::clicked, this, &CommSettingsDialog::AddFavorite);
    connect(cmdFavRemove_, &QPushButton::clicked, this, &CommSettingsDialog::RemoveFavorite);
    // Created on the dialog and moved into the Connection group below, where its form row is; 0 to
    // 32767 fits the int16_t it is stored as.
    spnLocalPort_ = MakeSpin(this, "spnLocalPort", 0, 32767);
    spnLocalPort_->setSpecialValueText(QStringLiteral("0 (any)"));

    auto* newFavorite = new QHBoxLayout;
    newFavorite->addWidget(txtFavName_, 2);
    newFavorite->addWidget(txtFavAddress_, 2);
    newFavorite->addWidget(spnFavPort_, 1);
    newFavorite->addWidget(cmdFavAdd_);
    newFavorite->addWidget(cmdFavRemove_);
    lblForcedFavorite_ = new QLabel(fraEthernet_);
    lblForcedFavorite_->setObjectName(QStringLiteral("lblForcedFavorite"));
    lblForcedFavorite_->setWordWrap(true);
    lblForcedFavorite_->setTextFormat(Qt::PlainText);
    // Each change of selection refreshes the label naming the entry an Ethernet connection forces.
    connect(tblFavorites_, &QTableWidget::itemSelectionChanged, this,
            [this] { ShowForcedFavorite(); });
    auto* ethernetLayout = new QVBoxLayout(fraEthernet_);
    ethernetLayout->addWidget(tblFavorites_, 1);
    ethernetLayout->addWidget(lblForcedFavorite_);
    ethernetLayout->addLayout(newFavorite);

    auto* fraGeneral = new QGroupBox(QStringLiteral("Connection"), this);
    fraGeneral->setObjectName(QStringLiteral("fraGeneral"));
    // The whole int range; ChosenSettings stores the value without narrowing.
    spnTimeOut_ = MakeSpin(fraGeneral, "spnTimeOut", 0, 2147483647);
    spnTimeOut_->setSuffix(QStringLiteral(" ms"));
    spnRetries_ = MakeSpin(fraGeneral, "spnRetries", 0, 255);
    spnLocalPort_->setParent(fraGeneral);
    auto* generalForm = new QFormLayout(fraGeneral);
    generalForm->addRow(QStringLiteral("Time-out:"), spnTimeOut_);
    generalForm->addRow(QStringLiteral("Retries:"), spnRetries_);
    generalForm->addRow(QStringLiteral("Local Ethernet port:"), spnLocalPort_);

    // OK goes to the overridden accept, which can refuse and keep the dialog open.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CommSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CommSettingsDialog::reject);

    auto* typeForm = new QFormLayout;
    typeForm->addRow(QStringLiteral("Connection type:"), cboConnectionType_);
    // Everything but OK and Cancel scrolls on a screen too small for it; the buttons stay.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("commContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(lblProblem_);
    contentLayout->addLayout(typeForm);
    contentLayout->addWidget(lblFamilyNote);
    contentLayout->addWidget(fraSerial_);
    // Stretch 1 gives the favourites group any spare height.
    contentLayout->addWidget(fraEthernet_, 1);
    contentLayout->addWidget(fraGeneral);
    auto* scroll = new WholeContentScrollArea(this);
    scroll->setObjectName(QStringLiteral("commScroll"));
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
}

QString CommSettingsDialog::FamilyNote() const {
    QString note = QStringLiteral(
        "A download file can force a serial or an Ethernet connection; TCP/IP (Listen) "
        "cannot be forced.");
    // The classic-family sentence is added only when the request sets neither k40Family nor
    // enhancedFamily.
    if (!request_.k40Family && !request_.enhancedFamily)
        note += QStringLiteral(" Some classic families accept a serial connection only.");
    return note;
}

void CommSettingsDialog::LoadFavorites() {
    bool exists = false;
    const QByteArray bytes = ReadWhole(FavoritesFile(), &exists);
    auto parsed = ParseFavorites(bytes.toStdString());
    // On a parse error favorites_ and the table stay empty and favoritesChanged_ stays false, so
    // WriteFavorites leaves the file alone unless Add or Remove is used.
    if (!parsed) {
        // Keep the unreadable file unless the user builds a new list.
        ShowProblem(
            QStringLiteral("%1 (%2) It is left as it is unless you change the list.")
                .arg(QString::fromStdString(parsed.error().message), QPath(FavoritesFile())));
        return;
    }
    favorites_ = std::move(*parsed);
    FillFavoritesTable();
}

// A failed read falls back to DefaultCommSettings, which then also give the values of fields
// without a control when OK writes.
void CommSettingsDialog::LoadSettings() {
    auto read = ReadCommSettingsFile(SettingsFile());
    if (read) {
        loaded_ = *read;
    } else {
        loaded_ = DefaultCommSettings();
        ShowProblem(QString::fromStdString(read.error().message) +
                    QStringLiteral(" The defaults are shown."));
    }
    ShowSettings(loaded_);
}

void CommSettingsDialog::ShowSettings(const CommSettings& s) {
    const int type = cboConnectionType_->findData(static_cast<int>(s.ConnectionType));
    // A stored type that is not among the items falls back to the first item, the serial port.
    cboConnectionType_->setCurrentIndex(type >= 0 ? type : 0);
    spnCommPort_->setValue(s.CommPort);
    // A stored rate outside kBitRates, such as 14400, becomes an eleventh item, so the findData on
    // the next line always finds it.
    if (cboBaudrate_->findData(s.Baudrate) < 0)
        cboBaudrate_->addItem(QString::number(s.Baudrate), s.Baudrate);
    cboBaudrate_->setCurrentIndex(cboBaudrate_->findData(s.Baudrate));
    spnNetworkID_->setValue(s.NetworkID);
    spnTimeOut_->setValue(s.TimeOut);
    spnRetries_->setValue(s.NumRetries);
    spnLocalPort_->setValue(s.EthernetLocalPort);
    // The stored number counts from 1: 3 selects row 2; 0 or a number past the last row selects
    // the first row when there is one.
    const int favorite = s.EthernetFavoritesID - 1;
    if (favorite >= 0 && favorite < tblFavorites_->rowCount())
        tblFavorites_->selectRow(favorite);
    else if (tblFavorites_->rowCount() > 0)
        tblFavorites_->selectRow(0);
}

CommSettings CommSettingsDialog::ChosenSettings() const {
    // Starting from loaded_ keeps the read values of fields this dialog has no control for.
    CommSettings s = loaded_;
    s.ConnectionType = static_cast<std::uint8_t>(cboConnectionType_->currentData().toInt());
    s.CommPort = static_cast<std::uint8_t>(spnCommPort_->value());
    s.Baudrate = cboBaudrate_->currentData().toInt();
    s.NetworkID = static_cast<std::uint8_t>(spnNetworkID_->value());
    s.TimeOut = spnTimeOut_->value();
    s.NumRetries = static_cast<std::uint8_t>(spnRetries_->value());
    s.EthernetLocalPort = static_cast<std::int16_t>(spnLocalPort_->value());
    // Entries are counted from 1; the field tool shows the zero-based index.
    if (s.ConnectionType == kEthernet && tblFavorites_->currentRow() >= 0)
        s.EthernetFavoritesID = static_cast<std::int16_t>(tblFavorites_->currentRow() + 1);
    // For a type other than Ethernet, or with no current row, the loaded favourite number is kept.
    return s;
}

// Serial values apply only to the serial port and the favourites only to Ethernet; the local port
// applies to Ethernet and to TCP/IP (Listen).
void CommSettingsDialog::UpdateEnabling() {
    const int type = cboConnectionType_->currentData().toInt();
    fraSerial_->setEnabled(type == kSerial);
    fraEthernet_->setEnabled(type == kEthernet);
    spnLocalPort_->setEnabled(type != kSerial);
}

void CommSettingsDialog::ShowForcedFavorite() {
    // The row must exist in favorites_ and be selected: currentRow can still name a row after the
    // selection has been cleared.
    const int row = tblFavorites_->currentRow();
    if (row < 0 || row >= static_cast<int>(favorites_.size()) ||
        tblFavorites_->selectedItems().isEmpty()) {
        lblForcedFavorite_->setText(QStringLiteral("Forced entry: none selected"));
        return;
    }
    const Favorite& f = favorites_[static_cast<std::size_t>(row)];
    lblForcedFavorite_->setText(
        QStringLiteral("Forced entry: %1 at %2, port %3")
            .arg(QString::fromStdString(f.name), QString::fromStdString(f.address))
            .arg(f.port));
}

void CommSettingsDialog::FillFavoritesTable() {
    // The table is rebuilt from scratch, so the rows always follow favorites_ in order;
    // setRowCount(0) deletes the old items.
    tblFavorites_->setRowCount(0);
    for (const Favorite& f : favorites_) {
        const int row = tblFavorites_->rowCount();
        tblFavorites_->insertRow(row);
        tblFavorites_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(f.name)));
        tblFavorites_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(f.address)));
        tblFavorites_->setItem(row, 2, new QTableWidgetItem(QString::number(f.port)));
    }
    // Rebuilding can leave no row selected, so the label is refreshed here.
    ShowForcedFavorite();
}

void CommSettingsDialog::AddFavorite() {
    // Surrounding spaces are trimmed before the check, so " plc1 " is stored as "plc1".
    Favorite favorite{txtFavName_->text().trimmed().toStdString(),
                      txtFavAddress_->text().trimmed().toStdString(),
                      static_cast<std::uint16_t>(spnFavPort_->value())};
    if (const auto problem = FavoriteProblem(favorite)) {
        ShowProblem(QString::fromStdString(*problem));
        // The field at fault takes the keyboard, so that the user corrects it there.
        QLineEdit* field = favorite.name.empty() ? txtFavName_ : txtFavAddress_;
        field->setFocus();
        field->selectAll();
        return;
    }
    // A valid entry clears an earlier problem message.
    lblProblem_->hide();
    favorites_.push_back(std::move(favorite));
    favoritesChanged_ = true;
    FillFavoritesTable();
    // The new entry is appended, so it is the last row and becomes the selected one.
    tblFavorites_->selectRow(static_cast<int>(favorites_.size()) - 1);
    txtFavName_->clear();
    txtFavAddress_->clear();
}

void CommSettingsDialog::RemoveFavorite() {
    const int row = tblFavorites_->currentRow();
    if (row < 0 || row >= static_cast<int>(favorites_.size()))
        return;
    favorites_.erase(favorites_.begin() + row);
    favoritesChanged_ = true;
    FillFavoritesTable();
    // The selection stays at the removed index or moves to the new last row: removing row 1
    // (counted from 0) of three selects row 1, formerly the third; removing row 2 also selects row
    // 1.
    if (!favorites_.empty())
        tblFavorites_->selectRow(std::min(row, static_cast<int>(favorites_.size()) - 1));
}

void CommSettingsDialog::ShowProblem(const QString& text) {
    lblProblem_->setText(text);
    lblProblem_->show();
}

bool CommSettingsDialog::WriteFavorites() {
    // An unchanged list is not written, so an unreadable favourites file survives OK.
    if (!favoritesChanged_)
        return true;
    const QString error = WriteWhole(FavoritesFile(), FormatFavorites(favorites_));
    if (error.isEmpty())
        return true;
    ShowProblem(error);
    return false;
}

bool CommSettingsDialog::WriteSettings() {
    const CommSettings s = ChosenSettings();
    bool exists = false;
    const QByteArray old = ReadWhole(SettingsFile(), &exists);
    // WithCommSettings builds the new text from the file's current content and the chosen values;
    // a missing file gives it empty text.
    const QString error = WriteWhole(SettingsFile(), WithCommSettings(old.toStdString(), s));
    if (error.isEmpty())
        return true;
    ShowProblem(error);
    return false;
}

void CommSettingsDialog::showEvent(QShowEvent* event) {
    // Sized once the style's fonts apply: everything whole, never smaller than the usual
    // size, as far as the screen has room; the content scrolls on a smaller one.
    QDialog::showEvent(event);
    // Only the first show sizes the window; later shows keep whatever size it has.
    if (sized_)
        return;
    sized_ = true;
    FitWindowToContent(*this, QSize(520, 560));
}

void CommSettingsDialog::accept() {
    const int type = cboConnectionType_->currentData().toInt();
    // Ethernet needs a selected row; without one, ChosenSettings would keep the old favourite
    // number.
    if (type == kEthernet && tblFavorites_->currentRow() < 0) {
        ShowProblem(QStringLiteral("Add a favourite and select it for an Ethernet connection."));
        return;
    }
    // Favourites are written first; when that fails the settings file is not touched, and when the
    // settings write fails the favourites file stays written and the dialog stays open.
    if (!WriteFavorites() || !WriteSettings())
        return;
    QDialog::accept();
}

} // namespace kvr
