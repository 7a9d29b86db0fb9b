/*
 * Checks the designer's tool bar, Help menu, family list, tab order, help window and About box.
 * Each test calls Start() first, then finds actions and widgets by object name and compares their
 * text, shortcuts, item data and focus chain. Commands run through key clicks or Trigger, and the
 * tests read what the fixture recorded: file dialogs, message answers and opened links. Answers
 * and modal scripts must therefore be set before the command that asks for them.
 */
#include "../ui/modal_helper.h"
#include "../ui/qt_printers.h"
#include "designer_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

class ToolBarTest : public DesignerTest {};

TEST_F(ToolBarTest, ToolsCarryTheirIdsTextsAndShortcuts) {
    Start();
    struct Case {
        QString id, text, tip;
        QKeySequence keys;
    };
    // There is one row per file command, and every row must also be on the abrMenues tool bar with
    // an icon.
    const Case cases[] = {
        {u"ID_New"_s, u"New"_s, u"New Configuration"_s, QKeySequence(u"Ctrl+N"_s)},
        {u"ID_Open"_s, u"Open"_s, u"Open Design file"_s, QKeySequence(u"Ctrl+O"_s)},
        {u"ID_Save"_s, u"Save"_s, u"Save Design"_s, QKeySequence(u"Ctrl+S"_s)},
        {u"ID_SaveAs"_s, u"Save As"_s, u"Save Design As.."_s, QKeySequence(u"Ctrl+Shift+S"_s)},
        {u"ID_Exit"_s, u"Exit"_s, u"Exit"_s, QKeySequence(u"Ctrl+Q"_s)},
    };
    auto* bar = W().findChild<QToolBar*>(u"abrMenues"_s);
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        // The loop reports every failure from the same line, so this names the case that failed.
        SCOPED_TRACE(c.id.toStdString());
        QAction* action = Tool(c.id);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(bar->actions().contains(action));
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ(action->toolTip(), c.tip);
        EXPECT_EQ(action->shortcut(), c.keys);
        EXPECT_FALSE(action->icon().isNull());
    }
    auto* help = W().findChild<QMenu*>(u"popHelp"_s);
    ASSERT_NE(help, nullptr);
    // The Help menu must hold exactly these two actions in this order; an extra or reordered entry
    // fails the list comparison.
    EXPECT_EQ(help->actions(), (QList<QAction*>{Tool(u"ID_Help"_s), Tool(u"ID_About"_s)}));
    EXPECT_EQ(FamilyList()->toolTip(), u"PLC Family"_s);
    EXPECT_EQ(FamilyList()->count(), 15);
    EXPECT_EQ(W().HostedEditor()->parentWidget(), Control(u"ID_CurrForm"_s));
    EXPECT_EQ(qobject_cast<QPushButton*>(Control(u"cmdSaveFile"_s))->text(), u"Make File"_s);
    EXPECT_EQ(qobject_cast<QPushButton*>(Control(u"cmdExit"_s))->text(), u"Exit"_s);
    EXPECT_EQ(Control(u"cmdSaveFile"_s)->parentWidget(), Control(u"Frame1"_s));
    EXPECT_FALSE(W().windowIcon().isNull());
}

TEST_F(ToolBarTest, FamilyListCarriesTheFamilyValues) {
    Start();
    QList<int> values;
    for (int i = 0; i < FamilyList()->count(); ++i)
        values << FamilyList()->itemData(i).toInt();
    // The item data is not the item index: index 1 carries 7, and 1 and 15 never appear. A lookup
    // by position would give the wrong value for most entries.
    EXPECT_EQ(values, (QList<int>{0, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16}));
    EXPECT_EQ(FamilyList()->itemText(1), u"NX-RM1"_s);
    EXPECT_EQ(FamilyList()->itemText(14), u"Q900-D24BJ"_s);
}

TEST_F(ToolBarTest, KeyboardShortcutsRunTheCommands) {
    Start();
    Browse(u"cmdAppBrowse"_s, WriteFile(root / "APP.QDF", MakeEnhancedAppImage()));
    QTest::keyClick(&W(), Qt::Key_S, Qt::ControlModifier); // Save of an untitled design asks
    // Exactly one save dialog is recorded, because an untitled design has no name to save under.
    EXPECT_EQ(files.saves.size(), 1u);
    messages.answers = {IDDONTSAVE, IDDONTSAVE}; // leave the unsaved design for Open, then for New
    QTest::keyClick(&W(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(files.opens.back().title, u"Select Configuration file"_s);
    EXPECT_EQ(files.opens.back().filter, u"Configuration file (*.ZDC)|*.ZDC"_s);
    QTest::keyClick(&W(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(W().Project().IsEmpty());
    QTest::keyClick(&W(), Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q is checked only by its effect: the window is no longer visible.
    EXPECT_FALSE(W().isVisible());
}

TEST_F(ToolBarTest, TabRunsFromTheFamilyListThroughTheEditorToTheButtons) {
    Start();
    // Every exchange of editors must keep the order, not only the first one.
    for (const QString& family : {u"Q870, Q860, Q690-Color"_s, u"K40, K41, Lark"_s,
                                  u"Q630, Q660, Q680, Q690, Q635"_s, u"Q315-33"_s}) {
        SCOPED_TRACE(family.toStdString());
        PickFamily(family);
        QStringList chain;
        QWidget* start = FamilyList();
        // Walks the focus chain once around, from the family list back to itself. Only named
        // widgets that accept Tab are kept, so unnamed containers and click-only widgets do not
        // break the adjacency checks below.
        for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
                chain << w->objectName();
        const std::string shown = chain.join(u' ').toStdString();
        // Tool bar, then the editor from its first slot to its last box, then the buttons.
        EXPECT_EQ(chain.indexOf(u"cmdAppBrowse"_s), chain.indexOf(u"cmdHelpTool"_s) + 1) << shown;
        const qsizetype make = chain.indexOf(u"cmdSaveFile"_s);
        // Make File must come right after chkSyncRTC, the editor's last box, and Exit right after
        // Make File.
        EXPECT_EQ(make, chain.indexOf(u"chkSyncRTC"_s) + 1) << shown;
        EXPECT_EQ(chain.indexOf(u"cmdExit"_s), make + 1) << shown;
    }
}

TEST_F(ToolBarTest, HelpIsOfferedOnlyWithItsPageAndClosesWithTheWindow) {
    Start();
    // No help page has been written yet, so the Help tool stays hidden.
    EXPECT_FALSE(Tool(u"ID_Help"_s)->isVisible());

    helpFile = WriteFile(root / "help" / "KorDownloadDesigner.html",
                         "<html><body><h1 id=\"index\">Contents</h1><p>How to make a design."
                         "</p></body></html>");
    // Start() runs again only after the page exists; the first run showed the tool hidden without
    // it.
    Start();
    ASSERT_TRUE(Tool(u"ID_Help"_s)->isVisible());
    Trigger(u"ID_Help"_s);
    QTextBrowser* help = W().Help().Window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->toPlainText().contains(u"How to make a design."_s));
    Trigger(u"ID_Exit"_s);
    // Exit also disposes of the help window, so Window() returns null afterwards.
    EXPECT_EQ(W().Help().Window(), nullptr);
}

TEST_F(ToolBarTest, AboutShowsNameVersionAndOpensTheMakersLinks) {
    Start();
    QString caption, mainCaption, version;
    // The About box is modal and blocks inside Trigger. Its reads and clicks are therefore
    // registered first and run when it shows, and clicking OK lets Trigger return.
    WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle();
        mainCaption = modal->findChild<QLabel*>(u"lbMainCaption"_s)->text();
        version = modal->findChild<QLabel*>(u"lblVersion"_s)->text();
        QTest::mouseClick(modal->findChild<QLabel*>(u"lblAddresses_1"_s), Qt::LeftButton);
        // lblAddresses_1 is clicked before lblAddresses_0 and opened[0] is the mailto link, so
        // label 1 carries the mail address and label 0 the web address.
        QTest::mouseClick(modal->findChild<QLabel*>(u"lblAddresses_0"_s), Qt::LeftButton);
        QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdOK"_s), Qt::LeftButton);
    });
    Trigger(u"ID_About"_s);
    EXPECT_EQ(caption, u"About Vadovava Rozodaze"_s);
    EXPECT_EQ(mainCaption, u"Veltrane Vadovava Rozodaze"_s);
    // The expected version comes from the KVR_TEST_VERSION macro, so the test follows whatever
    // version the build defines.
    EXPECT_EQ(version, u"Version "_s + QString::fromLatin1(KVR_TEST_VERSION));
    ASSERT_EQ(links.opened.size(), 2u);
    EXPECT_EQ(links.opened[0], QUrl(u"mailto:export@veltrane.example"_s));
    EXPECT_EQ(links.opened[1], QUrl(u"https://www.veltrane.example"_s));
}

} // namespace
} // namespace kvr::test
