/*
 * Shows whether the open design file's signature checks out, in a status-bar label with a warning
 * icon, and opens the File Properties window for the design. ShowSignatureOf checks the signature
 * against the trusted keys in the configuration folder. It stores the result in the label's text
 * and its warning property, and ShowFileProperties reads both back from the label.
 * BuildSignatureStatus must run first; until it has, ShowSignatureOf does nothing.
 */
#include "app/main_window.h"

#include "app/background_work.h"
#include "file_properties/file_facts.h"
#include "file_properties/file_properties_window.h"
#include "report/signature_check.h"
#include "report/trusted_keys.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace kvr {

namespace fs = std::filesystem;

namespace {

const char* const kWarning = "warning";

} // namespace

void frmMain::BuildSignatureStatus() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(u"sbrStatus"_s);
    bar->setSizeGripEnabled(false);
    auto* icon = new QLabel(bar);
    // ShowSignatureOf finds the icon by this object name, so the two names must stay alike.
    icon->setObjectName(u"imgSignatureWarning"_s);
    const int side = fontMetrics().height();
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    icon->hide();
    lblSignature_ = new QLabel(bar);
    lblSignature_->setObjectName(u"lblSignature"_s);
    lblSignature_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long reason never widens the window: it is cut at the window's edge, and said whole
    // in the tool tip and in the file properties window.
    lblSignature_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(icon);
    bar->addWidget(lblSignature_, 1);
    // Nothing to say takes no room from the editor.
    bar->hide();
}

QString frmMain::DesignFilePath() const {
    // An untitled design, or one whose file is gone, has no file; the properties window then
    // describes the make plan instead.
    if (designFileName_ == u"Untitled.ZDC"_s)
        return {};
    const QString path = designFolder_ + u'/' + designFileName_;
    return QFileInfo(path).isFile() ? path : QString();
}

void frmMain::ShowSignatureOf(const QString& file) {
    if (!lblSignature_)
        return;
    // Kept so that a change of trusted keys can check the same file again.
    signatureFile_ = file;
    QString text;
    bool warning = false;
    if (!file.isEmpty()) {
        const fs::path path = file.toStdString();
        std::vector<TrustedKey> keys;
        // With no configuration folder, the check runs with no trusted keys.
        if (!services_.configFolder.empty())
            keys =
                UsableTrustedKeys(ListTrustedKeyFiles(TrustedKeysFolder(services_.configFolder)));
        auto report = CheckFileSignature(path, DefaultSignatureFile(path), keys);
        if (report) {
            text = QString::fromStdString(SignatureStatusText(*report));
            warning = SignatureIsWarning(*report);
        } else {
            text = u"Warning: the signature could not be checked: "_s +
                   QString::fromStdString(report.error().message);
            warning = true;
        }
    }
    lblSignature_->setText(text);
    lblSignature_->setAccessibleName(text);
    lblSignature_->setToolTip(text);
    lblSignature_->setProperty(kWarning, warning);
    statusBar()->findChild<QLabel*>(u"imgSignatureWarning"_s)->setVisible(warning);
    // An empty path gives empty text, which hides the whole bar.
    statusBar()->setVisible(!text.isEmpty());
}

void frmMain::ShowFileProperties() {
    FilePropertiesContent content;
    content.fileName = designFileName_;
    const QString file = DesignFilePath();
    if (file.isEmpty()) {
        content.reportText =
            QString::fromStdString(DescribeMakePlan(*project_, services_.dataFolders));
    } else {
        // A large file takes a moment to unpack and hash: the window keeps painting.
        Result<FileFacts> facts = MakeError(ErrorCode::Cancelled, {});
        RunInBackground(this, u"Reading "_s + designFileName_, {ProgressStep::Reading},
                        [&](const ProgressFn&) { facts = ReadFileFacts(file.toStdString()); });
        if (facts) {
            content.reportText = QString::fromStdString(facts->text);
            content.reportJson = QString::fromStdString(facts->report.dump(2) + "\n");
            if (modified_)
                content.reportText.prepend(
                    u"The design has changes that are not in this file yet.\n\n"_s);
        } else {
            content.reportText = u"The file "_s + file + u" cannot be read.\n"_s +
                                 QString::fromStdString(facts.error().message) + u'\n';
        }
    }
    frmFileProperties window(content, services_.configFolder, services_.messages, services_.files,
                             this);
    // Reads the label at each call, so after a recheck the window gets the new text and warning.
    const auto showSignature = [this, &window] {
        window.ShowSignature(lblSignature_->text(), lblSignature_->property(kWarning).toBool());
    };
    showSignature();
    connect(&window, &frmFileProperties::trustedKeysChanged, this, [this, showSignature] {
        ShowSignatureOf(signatureFile_);
        showSignature();
    });
    window.exec();
}

} // namespace kvr
