#pragma once
// The editor of the PLC unique IDs a download file may be loaded into.

#include "base/bytes.h"

#include <QDialog>

#include <cstdint>
#include <string_view>
#include <vector>

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kvr {

class FileDialogService;
class MessageService;

class frmAllowedPlcIds : public QDialog {
    Q_OBJECT
public:
    // allowedPlcIds is the main window's list; OK replaces it, Cancel and Escape do not.
    // files asks for the text files that Import reads.
    frmAllowedPlcIds(Bytes& allowedPlcIds, MessageService& messages, FileDialogService& files,
                     QWidget* parent);

    // Loads the grid from the list unless the window was only hidden (Escape), then runs
    // modally until OK, Cancel or Escape.
    void ShowModal();

    // Grid from the list / list from the grid.
    void LoadAllowedIds();
    void StoreAllowedIds();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    void BuildControls();
    void OnIdTextChanged(const QString& text);
    void OnAdd();
    void OnPaste();
    void OnImport();
    // Adds every ID of text below the grid's rows, or none of them and says why; nothing
    // names what the text came from when it holds no ID.
    void AddIdList(std::string_view text, const QString& nothing);
    std::vector<std::uint32_t> GridIds() const;
    void OnOk();
    void OnCancel();
    bool IdExists(std::int64_t value);
    void DeleteRow();
    void ClearAll();
    void AppendRow(const QString& text);
    void EnableTools(bool enabled);
    void Unload(int result);
    void HideWindow();

    Bytes& allowedPlcIds_;
    MessageService& messages_;
    FileDialogService& files_;
    QString importFolder_; // where the last imported file was
    bool loaded_ = false;  // false after OK, Cancel or closing: the next opening reloads
    // Escape pressed in this window; its release then hides it. A release whose press
    // closed a message box over the window does not.
    bool escapeDown_ = false;
    QString previousText_;

    QTableWidget* grid_ = nullptr;
    QLineEdit* txtPlcID_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdPasteIds_ = nullptr;
    QPushButton* cmdImportIds_ = nullptr;
    QAction* deleteRow_ = nullptr;
    QAction* clearAll_ = nullptr;
};

} // namespace kvr
