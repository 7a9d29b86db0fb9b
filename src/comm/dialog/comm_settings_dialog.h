#pragma once
// The communication settings dialog: connection type, serial and Ethernet values and the
// Ethernet favourites. OK writes the settings file (and the favourites file when the list
// changed) before the dialog closes; Cancel writes nothing.

#include "comm/favorites_file.h"
#include "comm_dialog_service.h"
#include "project/comm_settings.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kvr {

class CommSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CommSettingsDialog(const CommDialogRequest& request, QWidget* parent);

    std::filesystem::path SettingsFile() const;
    std::filesystem::path FavoritesFile() const;

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void LoadSettings();
    void LoadFavorites();
    void ShowSettings(const CommSettings& settings);
    CommSettings ChosenSettings() const;
    void UpdateEnabling();
    void FillFavoritesTable();
    // Names the entry an Ethernet connection forces: the selected one.
    void ShowForcedFavorite();
    void AddFavorite();
    void RemoveFavorite();
    bool WriteFavorites();
    bool WriteSettings();
    void ShowProblem(const QString& text);
    QString FamilyNote() const;

    CommDialogRequest request_;
    CommSettings loaded_;
    std::vector<Favorite> favorites_;
    bool favoritesChanged_ = false;
    bool sized_ = false;

    QLabel* lblProblem_ = nullptr;
    QComboBox* cboConnectionType_ = nullptr;
    QGroupBox* fraSerial_ = nullptr;
    QSpinBox* spnCommPort_ = nullptr;
    QComboBox* cboBaudrate_ = nullptr;
    QSpinBox* spnNetworkID_ = nullptr;
    QSpinBox* spnTimeOut_ = nullptr;
    QSpinBox* spnRetries_ = nullptr;
    QGroupBox* fraEthernet_ = nullptr;
    QTableWidget* tblFavorites_ = nullptr;
    QLabel* lblForcedFavorite_ = nullptr;
    QLineEdit* txtFavName_ = nullptr;
    QLineEdit* txtFavAddress_ = nullptr;
    QSpinBox* spnFavPort_ = nullptr;
    QPushButton* cmdFavAdd_ = nullptr;
    QPushButton* cmdFavRemove_ = nullptr;
    QSpinBox* spnLocalPort_ = nullptr;
};

} // namespace kvr
