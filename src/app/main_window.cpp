/*
 * Builds the main window's toolbar, editor area and buttons, then starts a design, reads the
 * command line, hosts the family editor and shows the project. Toolbar actions all go through
 * OnToolClick, which picks the command by the action's id. A single-shot timer shows load failures
 * and the command-line help after the window is up, so they are not lost during construction.
 * Closing asks MayLeave unless Unload set unloading_, then closes the help and the allowed-ids
 * window and deletes the hosted editor.
 */
#include "app/main_window.h"

#include "allowed_ids/allowed_ids_window.h"
#include "app/command_line.h"
#include "app/editor_scroll_area.h"
#include "app/start_folder.h"
#include "editors/family_editor.h"
#include "ui/dialog_services.h"
#include "ui/ui_resources.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Serves both as the window title prefix and as the title of every message box.
const QString kProgramTitle = u"KorVadovava Rozodaze"_s;
// A design with no file yet; MakeFile compares against the same text to force the Save As dialog.
const QString kUntitled = u"Untitled.ZDC"_s;

} // namespace

// services_ is the first member, so StartFolder below can already read it; the timer and socket
// are parented to this window.
frmMain::frmMain(const MainServices& services, const QString& commandLine, QWidget* parent)
    : QMainWindow(parent), services_(services), project_(std::make_unique<clsProject>()),
      fonts_(FontTable::FromDesktop()), help_(services.helpFile), tmrOnLoad_(this),
      winsock1_(this) {
    setObjectName(u"frmMain"_s);
    designFileName_ = kUntitled;
    designFolder_ = StartFolder();
    // InitMainWindow reads idHelp_, which BuildToolBar creates, so the widgets are built first.
    BuildToolBar();
    BuildCentralArea();
    BuildSignatureStatus();

    tmrOnLoad_.setObjectName(u"tmrOnLoad"_s);
    tmrOnLoad_.setSingleShot(true);
    // 200 ms after construction ends, once the event loop runs and the window can be shown.
    tmrOnLoad_.setInterval(200);
    connect(&tmrOnLoad_, &QTimer::timeout, this, &frmMain::OnStartupTimer);
    winsock1_.setObjectName(u"Winsock1"_s);

    InitMainWindow();
    CreateDesign();
    // A command line that ParseCommandLine rejects makes OnStartupTimer show the command-line
    // help.
    showHelp_ = !ParseCommandLine(commandLine.trimmed());
    // ShowProject returns at once without a hosted editor, so the editor is hosted first.
    HostFamilyEditor();
    ShowProject();
    // A design opened from the command line enables the save commands like one opened later.
    UpdateCommandState();
    // Counted from the end of the load: a message the load shows cannot swallow it.
    tmrOnLoad_.start();
}

// hosted_ is a QPointer: if closeEvent already deleted the editor, data() is null and this delete
// does nothing.
frmMain::~frmMain() {
    // Both call back into this window or hold its state: they go first.
    delete hosted_.data();
    delete allowedIdsWindow_;
}

void frmMain::BuildToolBar() {
    abrMenues_ = new QToolBar(u"Tools"_s, this);
    abrMenues_->setObjectName(u"abrMenues"_s);
    abrMenues_->setMovable(false);
    abrMenues_->setFloatable(false);
    abrMenues_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    abrMenues_->setIconSize(QSize(24, 24));
    // Removes the toolbar's entry from the context menu, so the toolbar cannot be hidden.
    abrMenues_->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, abrMenues_);

    // Makes one window-owned action with the icon ":/icons/<icon>.png", the given tip and
    // shortcut.
    auto tool = [this](const QString& id, const QString& icon, const QString& text,
                       const QString& tip, const QKeySequence& shortcut) {
        auto* action = new QAction(QIcon(u":/icons/"_s + icon + u".png"_s), text, this);
        action->setObjectName(id);
        action->setToolTip(tip);
        action->setShortcut(shortcut);
        // Tools are told apart by their ids.
        connect(action, &QAction::triggered, this, [this, id] { OnToolClick(id); });
        return action;
    };
    idNew_ = tool(u"ID_New"_s, u"new"_s, u"New"_s, u"New Configuration"_s, QKeySequence::New);
    idOpen_ = tool(u"ID_Open"_s, u"open"_s, u"Open"_s, u"Open Design file"_s, QKeySequence::Open);
    idSave_ = tool(u"ID_Save"_s, u"save"_s, u"Save"_s, u"Save Design"_s, QKeySequence::Save);
    idSaveAs_ = tool(u"ID_SaveAs"_s, u"saveas"_s, u"Save As"_s, u"Save Design As.."_s,
                     QKeySequence(u"Ctrl+Shift+S"_s));
    idHelp_ = tool(u"ID_Help"_s, u"help"_s, u"Help"_s, u"Help"_s, QKeySequence::HelpContents);
    idAbout_ = tool(u"ID_About"_s, u"app"_s, u"About"_s, u"About"_s, QKeySequence());
    idExit_ = tool(u"ID_Exit"_s, u"exit"_s, u"Exit"_s, u"Exit"_s, QKeySequence(u"Ctrl+Q"_s));
    idFileProperties_ = tool(u"ID_FileProperties"_s, u"app"_s, u"Info"_s,
                             u"File properties and signatures"_s, QKeySequence(u"Ctrl+I"_s));
    // Info uses the style's standard info icon instead of the app icon.
    idFileProperties_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));

    abrMenues_->addAction(idNew_);
    abrMenues_->addAction(idOpen_);
    abrMenues_->addAction(idSave_);
    abrMenues_->addAction(idSaveAs_);
    abrMenues_->addSeparator();

    auto* family = new QWidget(abrMenues_);
    auto* familyLayout = new QHBoxLayout(family);
    familyLayout->setContentsMargins(6, 0, 6, 0);
    auto* familyCaption = new QLabel(u"PLC Family"_s, family);
    familyCaption->setObjectName(u"lblPlcFamily"_s);
    cboPlcFamily_ = new QComboBox(family);
    cboPlcFamily_->setObjectName(u"cboPlcFamily"_s);
    cboPlcFamily_->setToolTip(u"PLC Family"_s);
    cboPlcFamily_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    familyCaption->setBuddy(cboPlcFamily_);
    familyLayout->addWidget(familyCaption);
    familyLayout->addWidget(cboPlcFamily_);
    abrMenues_->addWidget(family);
    // activated fires only on the user's choice, not when code sets the index, so ChangeFamily
    // sees only user changes.
    connect(cboPlcFamily_, &QComboBox::activated, this, &frmMain::ChangeFamily);
    abrMenues_->addSeparator();

    // Help and About sit in a menu that opens on the first click of the Help tool button.
    popHelp_ = new QMenu(this);
    popHelp_->setObjectName(u"popHelp"_s);
    popHelp_->addAction(idHelp_);
    popHelp_->addAction(idAbout_);
    helpTool_ = new QToolButton(abrMenues_);
    helpTool_->setObjectName(u"cmdHelpTool"_s);
    helpTool_->setText(u"Help"_s);
    helpTool_->setToolTip(u"Help"_s);
    helpTool_->setIcon(QIcon(u":/icons/help.png"_s));
    helpTool_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    helpTool_->setPopupMode(QToolButton::InstantPopup);
    helpTool_->setMenu(popHelp_);
    abrMenues_->addWidget(helpTool_);
    abrMenues_->addAction(idFileProperties_);
    abrMenues_->addAction(idExit_);
    // Shortcuts of the menu's entries work while the menu is closed.
    addAction(idHelp_);
    addAction(idAbout_);
}

void frmMain::BuildCentralArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);

    editorArea_ = new EditorScrollArea(central);
    editorArea_->setObjectName(u"scrCurrForm"_s);
    // Made without a parent; setWidget below gives the scroll area ownership.
    idCurrForm_ = new QWidget;
    idCurrForm_->setObjectName(u"ID_CurrForm"_s);
    currFormLayout_ = new QVBoxLayout(idCurrForm_);
    currFormLayout_->setContentsMargins(0, 0, 0, 0);
    editorArea_->setWidget(idCurrForm_);
    layout->addWidget(editorArea_, 1);

    frame1_ = new QFrame(central);
    frame1_->setObjectName(u"Frame1"_s);
    auto* buttons = new QHBoxLayout(frame1_);
    buttons->setContentsMargins(0, 6, 0, 0);
    cmdSaveFile_ = new QPushButton(u"Make File"_s, frame1_);
    cmdSaveFile_->setObjectName(u"cmdSaveFile"_s);
    cmdSaveFile_->setToolTip(u"Make the download file of this design"_s);
    cmdExit_ = new QPushButton(u"Exit"_s, frame1_);
    cmdExit_->setObjectName(u"cmdExit"_s);
    // Both buttons get the same minimum width, the width of "Make File" plus 40 px; if that text
    // is 60 px wide, each is at least 100 px.
    for (QPushButton* button : {cmdSaveFile_, cmdExit_})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(u"Make File"_s) + 40);
    buttons->addStretch(1);
    buttons->addWidget(cmdSaveFile_);
    buttons->addWidget(cmdExit_);
    layout->addWidget(frame1_);
    // The button always goes through Save As, unlike Ctrl+S, which asks only for an untitled
    // design.
    connect(cmdSaveFile_, &QPushButton::clicked, this, [this] { MakeFile(true); });
    connect(cmdExit_, &QPushButton::clicked, this, &frmMain::ExitDesigner);

    setCentralWidget(central);
}

void frmMain::InitMainWindow() {
    ApplyEditorFonts(this);
    FillFamilyList();
    setWindowIcon(AppIcon());
    // Without the help file, Help is hidden and disabled, so its shortcut does nothing either.
    idHelp_->setVisible(help_.HelpFileExists());
    idHelp_->setEnabled(help_.HelpFileExists());
}

// An id not listed here does nothing.
void frmMain::OnToolClick(const QString& id) {
    if (id == u"ID_New"_s)
        NewDesign();
    else if (id == u"ID_Open"_s)
        OpenDesign();
    else if (id == u"ID_Save"_s)
        MakeFile(false);
    else if (id == u"ID_SaveAs"_s)
        MakeFile(true);
    else if (id == u"ID_FileProperties"_s)
        ShowFileProperties();
    else if (id == u"ID_Help"_s)
        ShowHelp();
    else if (id == u"ID_About"_s)
        ShowAbout();
    else if (id == u"ID_Exit"_s)
        ExitDesigner();
}

void frmMain::OnStartupTimer() {
    tmrOnLoad_.stop();
    // A file from the command line that failed to load is reported over the shown window.
    const QStringList pending = std::exchange(pendingLoadMessages_, {});
    for (const QString& text : pending)
        MsgBoxCentered(text, MB_OK | MB_ICONEXCLAMATION);
    if (showHelp_)
        MsgBoxCentered(CommandLineHelpText(), MB_OK | MB_ICONINFORMATION);
}

// Every message of the window goes through the injected service, with this window as owner and the
// fixed program title.
int frmMain::MsgBoxCentered(const QString& text, int flags) {
    return services_.messages.Show(this, kProgramTitle, text, flags);
}

// The injected documentsFolder wins; when it is empty the desktop's documents folder is used.
QString frmMain::StartFolder() const {
    if (!services_.documentsFolder.empty())
        return QString::fromStdString(services_.documentsFolder.string());
    return DesktopDocumentsFolder();
}

// The injected file work when given, else the window's own core work.
DesignFileWork& frmMain::Work() {
    return services_.designFiles ? *services_.designFiles : coreWork_;
}

void frmMain::SetTitle() {
    // For a new design this gives "KorVadovava Rozodaze - Untitled.ZDC".
    setWindowTitle(kProgramTitle + u" - "_s + designFileName_);
}

// Empty as well once the hosted editor has been deleted, since the QPointer is then null.
QString frmMain::frnCurrentForm() const {
    return hosted_ ? hosted_->objectName() : QString();
}

void frmMain::ShowProject() {
    if (!hosted_)
        return;
    // While true, IsFilling tells the editor's callbacks that the values come from the project,
    // not from the user.
    filling_ = true;
    hosted_->pubProjectToGUI(*project_);
    filling_ = false;
    // The list the next file will carry is the window's, not the project's copy.
    hosted_->SetLockPicture(allowedPlcIds_.size() >= 2);
}

void frmMain::UpdateCommandState() {
    // An empty project, or an invalid OS and fonts pair, disables every make command; Save also
    // needs unsaved changes, so a design just made has only Save As and Make File enabled.
    const bool canMake = !project_->IsEmpty() && project_->IsOsFontsPairValid();
    idSave_->setEnabled(canMake && modified_);
    idSaveAs_->setEnabled(canMake);
    cmdSaveFile_->setEnabled(canMake);
}

void frmMain::ApplyEditorFonts(QWidget* form) {
    if (form)
        form->setFont(fonts_.Font(kFontStandard));
}

// A close started by Unload skips the question; unloading_ is reset so a later close asks again.
void frmMain::closeEvent(QCloseEvent* event) {
    // Closing by the window frame asks like Exit does.
    if (!unloading_ && !MayLeave()) {
        event->ignore();
        return;
    }
    unloading_ = false;
    if (helpOpened_)
        help_.CloseAllHelp();
    // Only hidden here; the destructor deletes it.
    if (allowedIdsWindow_)
        allowedIdsWindow_->hide();
    // Deleting the editor here nulls hosted_, so the destructor's delete does nothing.
    delete hosted_.data();
    event->accept();
}

// Closes without asking whether unsaved work may be dropped.
void frmMain::Unload() {
    unloading_ = true;
    close();
}

} // namespace kvr
