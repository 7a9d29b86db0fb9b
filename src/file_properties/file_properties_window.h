#pragma once
// The open design's file: what it holds (as zdc info shows it), its signature, the user's
// trusted keys and the key Make File signs with.

#include <QDialog>
#include <QString>

#include <filesystem>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kvr {

class FileDialogService;
class MessageService;

struct FilePropertiesContent {
    QString fileName;   // in the window's title
    QString reportText; // the file's report, or what a make would take
    QString reportJson; // exactly zdc info --json; empty when the design has no file
};

class frmFileProperties : public QDialog {
    Q_OBJECT
public:
    // configFolder holds the trusted keys and the signing key setting.
    frmFileProperties(const FilePropertiesContent& content, std::filesystem::path configFolder,
                      MessageService& messages, FileDialogService& files, QWidget* parent);

    // The signature line of the file; empty: it has none.
    void ShowSignature(const QString& text, bool warning);

Q_SIGNALS:
    // A trusted key was added or removed: signatures are to be checked again.
    void trustedKeysChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildFilePage(const FilePropertiesContent& content);
    QWidget* BuildSignaturePage();
    void FillTrustedKeys();
    void AddTrustedKey();
    void RemoveTrustedKey();
    void BrowseSigningKey();
    void ClearSigningKey();
    // Keeps the typed secret key file when it is one; says why not otherwise.
    void TakeSigningKeyText();
    bool SetSigningKey(const QString& typed);
    int Say(const QString& text, int flags);

    std::filesystem::path configFolder_;
    MessageService& messages_;
    FileDialogService& files_;
    QString reportText_;
    QString reportJson_;
    bool sized_ = false;

    QPlainTextEdit* txtReport_ = nullptr;
    QPushButton* btnCopyText_ = nullptr;
    QPushButton* btnCopyJson_ = nullptr;
    QLabel* lblSignatureOutcome_ = nullptr;
    QListWidget* lstTrustedKeys_ = nullptr;
    QPushButton* btnAddKey_ = nullptr;
    QPushButton* btnRemoveKey_ = nullptr;
    QLineEdit* txtSigningKey_ = nullptr;
    QPushButton* btnBrowseSigningKey_ = nullptr;
    QPushButton* btnClearSigningKey_ = nullptr;
};

} // namespace kvr
