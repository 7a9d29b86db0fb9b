/*
 * Drives the real main window from tests. The constructor lays out folders under a temporary root.
 * Start builds the window's services from the fixture's scripted fakes and shows the window. The
 * helpers then find actions and widgets by object name and press them the way a user would. Browse
 * and MakeFileAs queue a dialog answer before the click or call that opens the dialog.
 * TakeMessages drains the recorded message texts, which ExpectSigningOutcome then checks for a
 * single signing message and for leaked secrets.
 */
#include "designer_fixture.h"

#include "comm/comm_settings_location.h"
#include "dlfile/download_file.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace kvr::test {

// Only the program and documents folders are created here; commFolder and configFolder are named
// but not created.
DesignerTest::DesignerTest()
    : programDir(root / "program"), commFolder(root / "config" / "KorComGui2"),
      documents(root / "Documents"), configFolder(root / "config" / "korvadovava-rozodaze") {
    std::filesystem::create_directories(programDir);
    std::filesystem::create_directories(documents);
}

// Every helper below dereferences window, so Start must run before any of them; calling it again
// destroys the previous window and replaces it.
frmMain& DesignerTest::Start(const QString& commandLine) {
    MainServices services{messages, files,      commDialog, links,      programDir,
                          helpFile, commFolder, documents,  designFiles};
    services.passphrases = &passphrases;
    services.configFolder = configFolder;
    window = std::make_unique<frmMain>(services, commandLine);
    window->show();
    // ASSERT_* cannot be used in a function that returns a value, so a window that never becomes
    // exposed is only recorded as a failure and the reference is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

QAction* DesignerTest::Tool(const QString& id) {
    auto* action = window->findChild<QAction*>(id);
    // Returns nullptr after recording a failure, so a caller that goes on must check it, as
    // Trigger does.
    EXPECT_NE(action, nullptr) << id.toStdString();
    return action;
}

QComboBox* DesignerTest::FamilyList() {
    return window->findChild<QComboBox*>(QStringLiteral("cboPlcFamily"));
}

QWidget* DesignerTest::Control(const QString& name) {
    auto* widget = window->findChild<QWidget*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

QLabel* DesignerTest::Label(const QString& name) {
    return qobject_cast<QLabel*>(Control(name));
}

void DesignerTest::Click(const QString& name) {
    QWidget* widget = Control(name);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled()) << name.toStdString() << " is disabled";
    // The click lands 6 pixels from the left edge at half the height, so on a check box or value
    // label it hits where the box or text begins.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
}

void DesignerTest::Trigger(const QString& toolId) {
    QAction* action = Tool(toolId);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << toolId.toStdString() << " is disabled";
    action->trigger();
}

void DesignerTest::PickFamily(const QString& listText) {
    QComboBox* list = FamilyList();
    const int index = list->findText(listText);
    ASSERT_GE(index, 0) << listText.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so it is
    // emitted by hand to run the same handlers a real pick would.
    Q_EMIT list->activated(index);
}

void DesignerTest::PickPlcCommand(int index) {
    auto* list = window->findChild<QComboBox*>(QStringLiteral("cboPlcCmd"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isEnabled());
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}

bool DesignerTest::Enabled(const QString& name) {
    // Actions are looked up first without a failure check; a name that is neither an action nor a
    // widget records one failure through Control and yields false.
    if (auto* action = window->findChild<QAction*>(name))
        return action->isEnabled();
    QWidget* widget = Control(name);
    return widget && widget->isEnabled();
}

bool DesignerTest::Checked(const QString& name) {
    auto* button = qobject_cast<QAbstractButton*>(Control(name));
    return button && button->isChecked();
}

void DesignerTest::Browse(const QString& browseButton, const std::filesystem::path& path) {
    // The answer must be queued before the click, because the dialog opened by the click takes it
    // from the file fake.
    files.openAnswers.push_back(Q(path));
    Click(browseButton);
}

MakeOutcome DesignerTest::MakeFileAs(const std::filesystem::path& target) {
    // MakeFile(true) is called directly rather than through a button; the queued path answers its
    // Save As dialog.
    files.saveAnswers.push_back(Q(target));
    return window->MakeFile(true);
}

QStringList DesignerTest::TakeMessages() {
    QStringList texts;
    for (const MessageRecord& record : messages.shown)
        texts << record.text;
    messages.shown.clear();
    return texts;
}

bool DesignerTest::SaveCommandsEnabled(bool save, bool saveAs) {
    return Enabled(QStringLiteral("ID_Save")) == save &&
           Enabled(QStringLiteral("ID_SaveAs")) == saveAs &&
           Enabled(QStringLiteral("cmdSaveFile")) == saveAs;
}

std::filesystem::path MakeDesignFile(clsProject project, const std::filesystem::path& programDir,
                                     const std::filesystem::path& target) {
    // The target folder is created first so the make can write there; a failed make is recorded
    // with its message, and the path is returned either way.
    std::filesystem::create_directories(target.parent_path());
    const Result<MadeFile> made = MakeDownloadFile(project, programDir, target);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().message);
    return target;
}

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void ExpectSigningOutcome(const QStringList& shown, const std::filesystem::path& target,
                          const char* reason, const QStringList& secrets) {
    using namespace Qt::StringLiterals;
    QStringList aboutSigning;
    for (const QString& text : shown) {
        for (const QString& secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        // Every text is checked against each secret, whether or not it is about signing; only
        // texts holding "unsigned" or "signature" count as signing messages.
        if (text.contains(u"unsigned"_s) || text.contains(u"signature"_s))
            aboutSigning << text;
    }
    // An empty reason expects no signing message at all.
    if (std::string(reason).empty()) {
        EXPECT_TRUE(aboutSigning.isEmpty()) << aboutSigning.join(u'\n').toStdString();
        return;
    }
    // ASSERT stops the check when there is not exactly one signing message, which keeps the index
    // below in range.
    ASSERT_EQ(aboutSigning.size(), 1);
    EXPECT_TRUE(aboutSigning[0].startsWith(u"The download file "_s + Q(target) +
                                           u" was made, but it is unsigned: "_s))
        << aboutSigning[0].toStdString();
    EXPECT_TRUE(aboutSigning[0].contains(QString::fromLatin1(reason)))
        << aboutSigning[0].toStdString();
}

} // namespace kvr::test
