#pragma once
// The About window: the program's name, version, icon and the maker's three links.

#include "ui/font_table.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <array>

class QLabel;
class QPushButton;

namespace kvr {

class LinkOpener;

// The maker's addresses, shown as the links' captions.
inline constexpr const char* kMakerWebAddress = "https://www.veltrane.example";
inline constexpr const char* kExportMailAddress = "export@veltrane.example";
inline constexpr const char* kSupportMailAddress = "support@veltrane.example";

class clsAbout {
public:
    explicit clsAbout(LinkOpener& links) : links_(links) {}

    const QString& VersionSettings() const { return versionSettings_; }
    void SetVersionSettings(const QString& value) { versionSettings_ = value; }

    // Shows the About window modally and returns when it is closed.
    void InitAboutScreen(const QString& applicationName, const QIcon& icon, QWidget* parent);

    void OpenVeltraneWebSite();
    // 0 the export address, 1 the support address; other indexes do nothing.
    void SendMailTo(int index);

private:
    LinkOpener& links_;
    QString versionSettings_;
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(clsAbout& about, const QString& applicationName, const QIcon& icon,
             const FontTable& fonts, QWidget* parent);

    // Index of the link under the mouse; -1 for none.
    int LinkIndex() const { return linkIndex_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls(const QString& applicationName, const QIcon& icon);
    void LinkClicked(int index);
    void HoverUpdate();

    clsAbout& about_;
    QFont linkRestFont_;
    QFont linkHoverFont_;
    QFont titleFont_;
    int linkIndex_ = -1;
    bool placed_ = false;
    QLabel* lbMainCaption_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    std::array<QLabel*, 3> lblAddresses_{};
    QPushButton* cmdOK_ = nullptr;
};

} // namespace kvr
