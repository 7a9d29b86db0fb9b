#pragma once
// The designer's main window: the design, its family, the hosted family editor and the
// design commands. Editors call back through EditorHost.

#include "app/design_file_work.h"
#include "app/main_services.h"
#include "base/bytes.h"
#include "editors/editor_host.h"
#include "editors/family_editor.h"
#include "project/option_rules.h"
#include "project/project.h"
#include "ui/font_table.h"
#include "ui/help_viewer.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kvr {

class EditorScrollArea;
class frmAllowedPlcIds;

// How a Make File ended.
enum class MakeOutcome {
    Made,      // the file is written, the design is not modified any more
    Refused,   // the design needs a reset or init command first, or the target is one of
               // its inputs; nothing written
    Cancelled, // the user cancelled Save As; nothing written
    Stopped,   // the user stopped the make in its progress window; nothing written
    Failed,    // building, packing or writing failed; reported, nothing written
};

class frmMain : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    // commandLine: the program's arguments joined by spaces.
    frmMain(const MainServices& services, const QString& commandLine, QWidget* parent = nullptr);
    ~frmMain() override;

    // State of the design, as the window holds it.
    const clsProject& Project() const { return *project_; }
    bool IsModified() const { return modified_; }
    const QString& DesignFileName() const { return designFileName_; }
    const QString& DesignFolder() const { return designFolder_; }
    const QString& LastFolder() const { return lastFolder_; }
    const Bytes& AllowedPlcIds() const { return allowedPlcIds_; }
    const Bytes& EthFavorites() const { return ethFavorites_; }
    bool FavoritesTaken() const { return favoritesTaken_; }
    // Name of the hosted editor form ("frmDluClr"); empty when none.
    QString frnCurrentForm() const;
    FamilyEditor* HostedEditor() const { return hosted_; }
    const HelpViewer& Help() const { return help_; }

    // Design commands.
    void NewDesign();
    void OpenDesign();
    void LoadDesign(const QString& path);
    MakeOutcome MakeFile(bool saveAsForced);
    void ExitDesigner();
    void ChangeFamily(int listIndex);
    void ShowHelp();
    void ShowAbout();
    // The window of the open design's file, its signature and the signing settings.
    void ShowFileProperties();

    // Shows the message box of the window (title "KorVadovava Rozodaze"); returns the answer.
    int MsgBoxCentered(const QString& text, int flags);

    // EditorHost.
    bool IsFilling() const override { return filling_; }
    bool IsSwitching() const override { return switching_; }
    void BrowseAppFile() override;
    void BrowseOsFile() override;
    void BrowseBootFile() override;
    void BrowseFpgaFile() override;
    void BrowseFontsFile() override;
    void ClearAppSlot() override;
    void ClearOsSlot(bool refresh) override;
    void ClearBootSlot(bool refresh) override;
    void ClearFpgaSlot(bool refresh) override;
    void ClearFontsSlot(bool refresh) override;
    void SetSyncRTC(std::int16_t value) override;
    void SetAllowSelectTask(std::int16_t value) override;
    void SetWithUpload(std::int16_t value) override;
    void SetWithDataTables(std::int16_t value) override;
    void SetUserPrompt(std::int16_t value) override;
    void SetBurnApp(bool& value) override;
    void SetAfterDownloadCommand(std::int32_t command) override;
    void EditCommSettings(std::int16_t& value) override;
    void EnableSerialOnlySlots(bool enabled) override;
    void EditAllowedIds() override;
    void ApplyEditorFonts(QWidget* form) override;
    OptionsOutOfReach OptionsKeptOutOfReach() const override;
    const DataFolders& MiscDataFolders() const override { return services_.dataFolders; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Window construction and start-up (main_window.cpp).
    void BuildToolBar();
    void BuildCentralArea();
    void InitMainWindow();
    void OnToolClick(const QString& id);
    void OnStartupTimer();
    void SetTitle();
    void ShowProject();
    void UpdateCommandState();
    bool MayLeave();
    void Unload();

    // Leaving a design for another (unsaved_work.cpp, design_switch.cpp).
    bool HasUnsavedWork() const;
    // beforeWhat ends the question: "opening another design".
    bool MayDropDesign(const QString& beforeWhat);
    void ForgetEarlierDesign();
    void DropIdsTheEditorHides();

    // Options (option_setters.cpp).
    void SetOption(DesignOption option, std::int16_t value);

    // Command line (command_line_ops.cpp).
    bool ParseCommandLine(const QString& line);

    // Family list and editor (family_list.cpp).
    void FillFamilyList();
    bool ShowFamilyInList(std::int32_t family);
    void HostFamilyEditor();
    void KeepButtonsAfterEditor();
    void FitToEditor();

    // Designs (design_commands.cpp, make_file.cpp).
    void CreateDesign();
    void StartBlankDesign();
    bool SaveAsDialog();
    // Says why target cannot take the design's file (one of its inputs, a folder, a FIFO);
    // false when it can.
    bool RefusedAsTarget(const QString& target);
    // Where Open and Save As start before a folder has been used.
    QString StartFolder() const;
    // A load failure: shown at once, or once the window is up when the load runs at start-up.
    void ReportLoadFailure(const QString& text);
    DesignFileWork& Work();
    void WriteFileComment(const QString& target);

    // Signatures (file_properties_ops.cpp, make_signature.cpp).
    void BuildSignatureStatus();
    // Checks the signature beside file against the trusted keys and shows the outcome in
    // the status bar; an empty file shows nothing.
    void ShowSignatureOf(const QString& file);
    // After a make: signs target when a signing key is set; an earlier file's signature
    // never stays beside it.
    void SignMadeFile(const QString& target);
    // The file of the design on the disk; empty when it has none.
    QString DesignFilePath() const;

    // File slots (file_slots.cpp).
    // Asks for a file, starting in startFolder.
    QString SelectFile(const QString& namePart, const QString& extension, const QString& kindName,
                       const QString& startFolder);
    // Where the file dialog of the slot holding currentFile starts.
    QString SlotStart(const std::string& currentFile) const;
    bool TakeChosenFile(const QString& path, const char* nameField, void (clsProject::*clear)(),
                        std::string clsProject::*field);
    void ClearSlot(bool hadData, void (clsProject::*clear)(), bool refresh);

    MainServices services_;
    CoreDesignFileWork coreWork_;
    std::unique_ptr<clsProject> project_;
    QPointer<FamilyEditor> hosted_;
    FontTable fonts_;
    HelpViewer help_;

    bool modified_ = false;
    bool showHelp_ = false;
    bool helpOpened_ = false;
    bool filling_ = false;
    bool switching_ = false;
    bool favoritesTaken_ = false;
    bool unloading_ = false;
    QString designFileName_;
    QString designFolder_;
    QString lastFolder_;     // a design was last opened from or saved to
    QString lastSlotFolder_; // a slot last took a file from
    Bytes ethFavorites_;
    Bytes allowedPlcIds_;
    OptionsOutOfReach optionsOutOfReach_; // of the hosted editor, for an opened image
    int familyListIndex_ = -1;            // entry the family list showed last
    QStringList pendingLoadMessages_;     // start-up load failures, shown once the window is up

    QToolBar* abrMenues_ = nullptr;
    QAction* idNew_ = nullptr;
    QAction* idOpen_ = nullptr;
    QAction* idSave_ = nullptr;
    QAction* idSaveAs_ = nullptr;
    QAction* idHelp_ = nullptr;
    QAction* idAbout_ = nullptr;
    QAction* idExit_ = nullptr;
    QAction* idFileProperties_ = nullptr;
    QLabel* lblSignature_ = nullptr;
    QString signatureFile_; // the file whose signature the status bar shows
    QComboBox* cboPlcFamily_ = nullptr;
    QToolButton* helpTool_ = nullptr;
    QMenu* popHelp_ = nullptr;
    EditorScrollArea* editorArea_ = nullptr; // scrolls idCurrForm_ on a small screen
    QWidget* idCurrForm_ = nullptr;
    QVBoxLayout* currFormLayout_ = nullptr;
    QFrame* frame1_ = nullptr;
    QPushButton* cmdSaveFile_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QTimer tmrOnLoad_;
    QTcpSocket winsock1_;
    frmAllowedPlcIds* allowedIdsWindow_ = nullptr; // created on first use, kept
};

} // namespace kvr
