/*
 * Builds a modal dialog with two tabs. The first is a read-only report of the design's file, with
 * buttons that copy it as text or JSON. The second shows the file's signature outcome, lists the
 * trusted public keys kept under the config folder, and edits the secret key Make File signs with.
 * The constructor builds both pages before calling FillTrustedKeys and ShowSignature, which use
 * widgets those pages create. Trusted-key changes refill the list and emit trustedKeysChanged, and
 * every signing-key change ends in SetSigningKey, which checks the key and writes it through
 * DesignerSettings before updating the line edit.
 */
#include "file_properties/file_properties_window.h"

#include "base/visible_text.h"
#include "file_properties/designer_settings.h"
#include "report/key_files.h"
#include "report/trusted_keys.h"
#include "signing/minisign_keys.h"
#include "token/token_uri.h"
#include "ui/dialog_services.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <system_error>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Title of every message box this dialog raises through Say.
const QString kMessageTitle = u"KorVadovava Rozodaze"_s;

// Every file name, path and helper error text passes through VisibleText before it reaches a
// label, list row or message box.
QString Shown(const std::string& text) {
    return QString::fromStdString(VisibleText(text));
}

// What keeps a token key out of the settings, said without the URI (it may hold the PIN);
// nullopt when it can be kept.
std::optional<QString> TokenKeyProblem(const std::string& uri) {
    // A URI that does not parse is refused with the parser's own message.
    auto parsed = token::TokenUri::Parse(uri);
    if (!parsed)
        return Shown(parsed.error().message);
    // The settings file is plain text that backups and other programs read.
    if (parsed->HoldsPinValue())
        return u"It holds the PIN (pin-value), which is not kept in the settings file. Give "
               "the PIN in a file with pin-source=, or leave it out and type it at each make."_s;
    // A pin-source must name a path that PinSourcePath accepts, and its error message becomes the
    // problem.
    if (const auto source = parsed->PinSource())
        if (auto path = token::PinSourcePath(*source); !path)
            return Shown(path.error().message);
    // No pin-value and no bad pin-source, so the key may be stored.
    return std::nullopt;
}

// Makes a named button that is not auto-default, so pressing Enter in the line edit or list does
// not fire it. The parent widget owns it.
QPushButton* Button(const QString& name, const QString& text, const QString& accessible,
                    QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The report text and JSON are copied into members so that the copy buttons' lambdas can use them
// after content is gone.
frmFileProperties::frmFileProperties(const FilePropertiesContent& content,
                                     std::filesystem::path configFolder, MessageService& messages,
                                     FileDialogService& files, QWidget* parent)
    : QDialog(parent), configFolder_(std::move(configFolder)), messages_(messages), files_(files),
      reportText_(content.reportText), reportJson_(content.reportJson) {
    setObjectName(u"frmFileProperties"_s);
    setWindowTitle(u"File Properties - "_s + content.fileName);
    setAccessibleName(windowTitle());
    setModal(true);

    // Building the pages sets txtReport_, lstTrustedKeys_ and the other widget pointers, which
    // FillTrustedKeys, ShowSignature and setFocus below dereference, so the pages must be built
    // first.
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(u"tabFileProperties"_s);
    tabs->setAccessibleName(u"File properties"_s);
    tabs->addTab(BuildFilePage(content), u"&File"_s);
    tabs->addTab(BuildSignaturePage(), u"&Signatures"_s);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(u"btnClose"_s);
    close->setAccessibleName(u"Close"_s);
    // The Close button emits rejected, so closing always ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addWidget(buttons);
    // Fills the list and sets the Remove button's state. The empty ShowSignature call shows the
    // no-signature line until the caller passes the real outcome.
    FillTrustedKeys();
    ShowSignature({}, false);
    // Focus starts in the report so keyboard users can scroll it right away.
    txtReport_->setFocus();
}

QWidget* frmFileProperties::BuildFilePage(const FilePropertiesContent& content) {
    auto* page = new QWidget;
    page->setObjectName(u"pgFile"_s);
    auto* layout = new QVBoxLayout(page);

    txtReport_ = new QPlainTextEdit(page);
    txtReport_->setObjectName(u"txtReport"_s);
    txtReport_->setAccessibleName(u"What the file holds"_s);
    txtReport_->setReadOnly(true);
    // Read-only, yet the keyboard moves through it and selects, and Tab leaves it.
    txtReport_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    txtReport_->setTabChangesFocus(true);
    // No wrapping and a fixed-width font keep the report's columns aligned. showEvent sizes the
    // window from this same font.
    txtReport_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtReport_->setPlainText(content.reportText);
    layout->addWidget(txtReport_, 1);

    auto* copy = new QHBoxLayout;
    btnCopyText_ = Button(u"btnCopyText"_s, u"Copy as &text"_s, u"Copy as text"_s, page);
    btnCopyJson_ = Button(u"btnCopyJson"_s, u"Copy as &JSON"_s, u"Copy as JSON"_s, page);
    // An empty JSON, meaning the design has no file, leaves the JSON copy button disabled.
    btnCopyJson_->setEnabled(!content.reportJson.isEmpty());
    copy->addWidget(btnCopyText_);
    copy->addWidget(btnCopyJson_);
    copy->addStretch(1);
    layout->addLayout(copy);
    connect(btnCopyText_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(reportText_); });
    connect(btnCopyJson_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(reportJson_); });
    return page;
}

QWidget* frmFileProperties::BuildSignaturePage() {
    auto* page = new QWidget;
    page->setObjectName(u"pgSignatures"_s);
    auto* layout = new QVBoxLayout(page);

    auto* signature = new QGroupBox(u"Signature of this file"_s, page);
    auto* signatureLayout = new QVBoxLayout(signature);
    lblSignatureOutcome_ = new QLabel(signature);
    lblSignatureOutcome_->setObjectName(u"lblSignatureOutcome"_s);
    lblSignatureOutcome_->setWordWrap(true);
    lblSignatureOutcome_->setTextInteractionFlags(Qt::TextSelectableByKeyboard |
                                                  Qt::TextSelectableByMouse);
    // StrongFocus lets Tab reach the outcome label, so a keyboard user can read and select the
    // text.
    lblSignatureOutcome_->setFocusPolicy(Qt::StrongFocus);
    signatureLayout->addWidget(lblSignatureOutcome_);
    layout->addWidget(signature);

    auto* trusted = new QGroupBox(u"Trusted keys"_s, page);
    auto* trustedLayout = new QVBoxLayout(trusted);
    auto* folder = new QLabel(u"Public keys (.pub) a signature is checked against, kept in "_s +
                                  Shown(TrustedKeysFolder(configFolder_).string()),
                              trusted);
    folder->setObjectName(u"lblTrustedKeysFolder"_s);
    folder->setWordWrap(true);
    trustedLayout->addWidget(folder);
    auto* keyRow = new QHBoxLayout;
    lstTrustedKeys_ = new QListWidget(trusted);
    lstTrustedKeys_->setObjectName(u"lstTrustedKeys"_s);
    lstTrustedKeys_->setAccessibleName(u"Trusted keys"_s);
    folder->setBuddy(lstTrustedKeys_);
    keyRow->addWidget(lstTrustedKeys_, 1);
    auto* keyButtons = new QVBoxLayout;
    btnAddKey_ = Button(u"btnAddKey"_s, u"&Add key..."_s, u"Add a trusted key"_s, trusted);
    btnRemoveKey_ =
        Button(u"btnRemoveKey"_s, u"&Remove key"_s, u"Remove the selected trusted key"_s, trusted);
    keyButtons->addWidget(btnAddKey_);
    keyButtons->addWidget(btnRemoveKey_);
    keyButtons->addStretch(1);
    keyRow->addLayout(keyButtons);
    trustedLayout->addLayout(keyRow, 1);
    layout->addWidget(trusted, 1);
    connect(btnAddKey_, &QPushButton::clicked, this, &frmFileProperties::AddTrustedKey);
    connect(btnRemoveKey_, &QPushButton::clicked, this, &frmFileProperties::RemoveTrustedKey);
    // Remove is enabled only while a row is current. A row of -1 means none.
    connect(lstTrustedKeys_, &QListWidget::currentRowChanged, this,
            [this](int row) { btnRemoveKey_->setEnabled(row >= 0); });

    auto* signing = new QGroupBox(u"Signing on Make File"_s, page);
    auto* signingLayout = new QVBoxLayout(signing);
    auto* about =
        new QLabel(u"With a secret key file or a key on a PKCS#11 token (pkcs11:...) set, Make "
                   "File also writes FILE.ZDC.minisig. Its passphrase or PIN is asked for at each "
                   "make and never kept."_s,
                   signing);
    about->setWordWrap(true);
    signingLayout->addWidget(about);
    auto* keyLine = new QHBoxLayout;
    auto* caption = new QLabel(u"Secret &key:"_s, signing);
    txtSigningKey_ = new QLineEdit(signing);
    txtSigningKey_->setObjectName(u"txtSigningKey"_s);
    txtSigningKey_->setAccessibleName(u"Secret key file or token key (pkcs11:...)"_s);
    // Short enough to show whole at twice the scale.
    txtSigningKey_->setPlaceholderText(u"Key file or pkcs11:...; none: unsigned"_s);
    txtSigningKey_->setToolTip(
        u"Secret key file or token key (pkcs11:...); none: files are made unsigned"_s);
    // Starts from the stored setting, which TakeSigningKeyText compares against to skip unchanged
    // text.
    txtSigningKey_->setText(DesignerSettings(configFolder_).SigningKeyFile());
    caption->setBuddy(txtSigningKey_);
    btnBrowseSigningKey_ =
        Button(u"btnBrowseSigningKey"_s, u"&Browse..."_s, u"Choose the secret key file"_s, signing);
    btnClearSigningKey_ =
        Button(u"btnClearSigningKey"_s, u"&Don't sign"_s, u"Make files unsigned"_s, signing);
    keyLine->addWidget(caption);
    keyLine->addWidget(txtSigningKey_, 1);
    keyLine->addWidget(btnBrowseSigningKey_);
    keyLine->addWidget(btnClearSigningKey_);
    signingLayout->addLayout(keyLine);
    layout->addWidget(signing);
    // editingFinished fires on Enter or on focus loss, and TakeSigningKeyText then checks and
    // stores the text.
    connect(txtSigningKey_, &QLineEdit::editingFinished, this,
            &frmFileProperties::TakeSigningKeyText);
    connect(btnBrowseSigningKey_, &QPushButton::clicked, this,
            &frmFileProperties::BrowseSigningKey);
    connect(btnClearSigningKey_, &QPushButton::clicked, this, &frmFileProperties::ClearSigningKey);

    // With an empty config folder the whole page is disabled, outcome label included, so no key
    // can be added, removed or set.
    if (configFolder_.empty())
        page->setEnabled(false);
    return page;
}

void frmFileProperties::ShowSignature(const QString& text, bool warning) {
    // Empty text shows a fixed no-signature line. The accessible name mirrors the shown text so
    // screen readers announce the outcome.
    lblSignatureOutcome_->setText(text.isEmpty() ? u"No signature beside this file."_s : text);
    lblSignatureOutcome_->setAccessibleName(lblSignatureOutcome_->text());
    // A warning shows in bold. Otherwise the style sheet is cleared, so bold from an earlier
    // warning does not stay.
    if (warning)
        lblSignatureOutcome_->setStyleSheet(u"font-weight: bold;"_s);
    else
        lblSignatureOutcome_->setStyleSheet({});
}

void frmFileProperties::FillTrustedKeys() {
    // The list is rebuilt from the folder on every call, so it also reflects files changed outside
    // this dialog.
    lstTrustedKeys_->clear();
    for (const TrustedKeyFile& file : ListTrustedKeyFiles(TrustedKeysFolder(configFolder_))) {
        QString line = Shown(file.file.filename().string());
        // A usable key shows its key id. An unusable file is still listed with its problem, so it
        // can be seen and removed.
        if (file.key)
            line += u"  (key "_s + QString::fromStdString(signing::KeyIdText(file.key->id)) + u')';
        else
            line += u"  (not used: "_s + Shown(file.problem) + u')';
        auto* item = new QListWidgetItem(line, lstTrustedKeys_);
        // UserRole keeps the raw file name, not the VisibleText form. AddTrustedKey matches
        // against it and RemoveTrustedKey passes it to RemoveTrustedKeyFile.
        item->setData(Qt::UserRole, QString::fromStdString(file.file.filename().string()));
    }
    // Enables Remove only if a row is current after the refill.
    btnRemoveKey_->setEnabled(lstTrustedKeys_->currentRow() >= 0);
}

void frmFileProperties::AddTrustedKey() {
    const QString chosen = files_.GetOpenFileName(this, u"Add Trusted Key"_s, QString(),
                                                  u"Minisign public key (*.pub)|*.pub"_s);
    // An empty choice means the dialog was cancelled, and nothing changes.
    if (chosen.isEmpty())
        return;
    // On success AddTrustedKeyFile returns the stored path. On failure its message is shown, and
    // the list and signal are left alone.
    auto added = AddTrustedKeyFile(TrustedKeysFolder(configFolder_), chosen.toStdString());
    if (!added) {
        Say(u"The key was not added.\r\n"_s + QString::fromStdString(added.error().message),
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    FillTrustedKeys();
    const QString name = QString::fromStdString(added->filename().string());
    // After the refill, selects the row whose stored raw name matches the added file's name.
    for (int row = 0; row < lstTrustedKeys_->count(); ++row)
        if (lstTrustedKeys_->item(row)->data(Qt::UserRole).toString() == name)
            lstTrustedKeys_->setCurrentRow(row);
    // Emitted only after a successful add, so listeners check signatures again.
    Q_EMIT trustedKeysChanged();
}

void frmFileProperties::RemoveTrustedKey() {
    QListWidgetItem* item = lstTrustedKeys_->currentItem();
    // With no current row there is nothing to remove.
    if (!item)
        return;
    const QString name = item->data(Qt::UserRole).toString();
    // Any answer other than Yes keeps the key.
    if (Say(u"Remove the trusted key "_s + name +
                u"?\r\nFiles signed with it will show as signed by an unknown key."_s,
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Whether or not removal succeeds, the list is refilled and the signal emitted, so the list
    // shows what the folder now holds.
    auto removed = RemoveTrustedKeyFile(TrustedKeysFolder(configFolder_), name.toStdString());
    if (!removed)
        Say(u"The key was not removed.\r\n"_s + QString::fromStdString(removed.error().message),
            MB_OK | MB_ICONEXCLAMATION);
    FillTrustedKeys();
    Q_EMIT trustedKeysChanged();
}

void frmFileProperties::BrowseSigningKey() {
    const QString chosen = files_.GetOpenFileName(this, u"Secret Key to Sign With"_s, QString(),
                                                  u"Minisign secret key (*.key)|*.key;*"_s);
    if (chosen.isEmpty())
        return;
    // The result is not needed here: on refusal SetSigningKey has already said why and left the
    // line edit as it was.
    SetSigningKey(chosen);
}

void frmFileProperties::ClearSigningKey() {
    // Storing an empty path means files are made unsigned.
    txtSigningKey_->clear();
    SetSigningKey({});
}

void frmFileProperties::TakeSigningKeyText() {
    const QString typed = txtSigningKey_->text().trimmed();
    // Trimmed text equal to the stored setting needs no check or write, so leaving the field
    // untouched raises no message.
    if (typed == DesignerSettings(configFolder_).SigningKeyFile())
        return;
    if (!SetSigningKey(typed))
        txtSigningKey_->setText(DesignerSettings(configFolder_).SigningKeyFile());
}

bool frmFileProperties::SetSigningKey(const QString& typed) {
    // A pkcs11: URI is stored as typed. Anything else is treated as a file path.
    const bool onToken = token::IsTokenUri(typed.toStdString());
    // A key file is kept in full: the next make may run from anywhere. A token key is kept
    // as typed.
    std::error_code ec;
    // absolute resolves against the current directory. If it fails it sets ec, and the typed text
    // is kept unchanged.
    const std::filesystem::path absolute =
        onToken ? std::filesystem::path() : std::filesystem::absolute(typed.toStdString(), ec);
    // Example: "keys/../me.key" typed while in /home/u becomes /home/u/me.key after
    // lexically_normal. Empty text stays empty and means unsigned.
    const QString path = typed.isEmpty() || onToken || ec
                             ? typed
                             : QString::fromStdString(absolute.lexically_normal().string());
    if (onToken) {
        // A token key is checked only as a URI here. The token itself is not opened.
        if (const std::optional<QString> problem = TokenKeyProblem(typed.toStdString())) {
            Say(u"Files cannot be signed with the token key.\r\n"_s + *problem,
                MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    } else if (!path.isEmpty()) {
        // Only a secret key file is kept: a public key or a signature named by mistake is
        // said now, not at the next make.
        auto key = ReadSecretKeyFile(path.toStdString());
        if (!key) {
            Say(u"Files cannot be signed with this file.\r\n"_s +
                    QString::fromStdString(key.error().message),
                MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    // Reached for an empty path too, so clearing writes an empty setting.
    DesignerSettings settings(configFolder_);
    // If the settings cannot be written the key is not kept and false is returned, so
    // TakeSigningKeyText restores the stored value.
    if (!settings.SetSigningKeyFile(path)) {
        Say(u"The setting could not be kept: "_s + settings.SettingsFile() +
                u" cannot be written."_s,
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The edit shows the stored form, e.g. the absolute path rather than the text as typed.
    txtSigningKey_->setText(path);
    return true;
}

void frmFileProperties::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Sizing happens on the first show only, so a window the user resized keeps its size when
    // shown again.
    if (sized_)
        return;
    sized_ = true;
    // A report line whole where the screen has room; the report scrolls on a smaller one.
    const QFontMetrics metrics(txtReport_->font());
    // Width is 112 advances of the digit zero plus 60, and height is 30 lines plus 120. Example:
    // with 8-pixel glyphs and 16-pixel lines that is 956 by 600, grown to sizeHint if larger, then
    // limited by SizeWithinScreen.
    const QSize wanted(metrics.horizontalAdvance(QString(112, u'0')) + 60,
                       metrics.lineSpacing() * 30 + 120);
    resize(SizeWithinScreen(*this, wanted.expandedTo(sizeHint())));
    FitWindowToScreen(*this);
}

int frmFileProperties::Say(const QString& text, int flags) {
    // Returns the service's answer code, e.g. IDYES, which RemoveTrustedKey tests.
    return messages_.Show(this, kMessageTitle, text, flags);
}

} // namespace kvr
