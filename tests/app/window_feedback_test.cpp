// What the window offers a person beyond the design itself: names for screen readers,
// focus, long names, the help window's Escape, and a screen smaller than the window.

#include "../ui/modal_helper.h"
#include "designer_fixture.h"
#include "editors/clickable_label.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextBrowser>

#include <set>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The text of the label that names widget, through the label relation.
QString LabelOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {};
    for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
        return label->text(QAccessible::Name);
    return {};
}

// Controls a person can act on or must read: buttons, lists, fields and the value labels.
std::vector<QWidget*> ControlsOf(QWidget* root) {
    std::vector<QWidget*> controls;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
            qobject_cast<ClickableLabel*>(widget))
            controls.push_back(widget);
    }
    return controls;
}

class FeedbackTest : public DesignerTest {};

class AccessibleNamesTest : public FeedbackTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(AccessibleNamesTest, EveryControlHasANameAndNoTwoInTheEditorShareOne) {
    Start(u"/t:"_s + QString::fromLatin1(GetParam()));
    for (QWidget* control : ControlsOf(&W()))
        EXPECT_FALSE(AccessibleName(control).trimmed().isEmpty())
            << control->objectName().toStdString() << " " << control->metaObject()->className();
    std::set<QString> names;
    for (QWidget* control : ControlsOf(W().HostedEditor()))
        EXPECT_TRUE(names.insert(AccessibleName(control)).second)
            << AccessibleName(control).toStdString();
    // The slot controls say which slot they serve.
    EXPECT_EQ(AccessibleName(Control(u"cmdOsBrowse"_s)), u"Browse for the O/S file"_s);
    EXPECT_EQ(AccessibleName(Control(u"cmdOsClear"_s)), u"Clear the O/S file"_s);
    EXPECT_EQ(AccessibleName(Control(u"lblOsPath"_s)), u"O/S file"_s);
    // A list is named by the entry it shows; its caption reaches the reader as its label.
    EXPECT_EQ(LabelOf(FamilyList()), u"PLC Family"_s);
    EXPECT_EQ(LabelOf(Control(u"cboPlcCmd"_s)), u"After Download:"_s);
}

INSTANTIATE_TEST_SUITE_P(Editors, AccessibleNamesTest,
                         ::testing::Values("Q870", "Q315", "Q6XX", "K40_LARK"));

TEST_F(FeedbackTest, AddReturnsToTheIdFieldAndTheLockSaysWhatItMeans) {
    Start();
    EXPECT_TRUE(Control(u"cmdSetPlcIds"_s)->accessibleDescription().startsWith(u"Unlocked"_s));
    std::vector<bool> focusBack;
    QString gridName;
    WhenModalShows([&](QWidget* modal) {
        auto* entry = modal->findChild<QLineEdit*>(u"txtPlcID"_s);
        auto* add = modal->findChild<QPushButton*>(u"cmdAdd"_s);
        ASSERT_TRUE(entry && add);
        gridName = AccessibleName(modal->findChild<QAbstractItemView*>(u"VLTGrid"_s));
        // A new ID, then the same one again, which is refused.
        for (const QString& id : {u"17"_s, u"17"_s}) {
            QTest::keyClicks(entry, id);
            QTest::mouseClick(add, Qt::LeftButton);
            focusBack.push_back(modal->focusWidget() == entry);
            entry->clear();
        }
        QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdOk"_s), Qt::LeftButton);
    });
    Click(u"cmdSetPlcIds"_s);
    EXPECT_EQ(focusBack, (std::vector<bool>{true, true}));
    EXPECT_EQ(gridName, u"PLC Unique IDs"_s);
    EXPECT_TRUE(Control(u"cmdSetPlcIds"_s)->accessibleDescription().startsWith(u"Locked"_s));
}

TEST_F(FeedbackTest, LongNameIsShortenedInTheMiddleAndKeptWholeInTheToolTip) {
    Start();
    const QSize before = W().size();
    // Long, yet short enough for the name field of a download file.
    const QString name = u"QCO"_s + QString(150, u'x') + u"_end_4_1_15.ZOS"_s;
    const auto path = root / "firmware" / name.toStdString();
    Browse(u"cmdOsBrowse"_s, path);
    auto* label = qobject_cast<ClickableLabel*>(Control(u"lblOsPath"_s));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith(name));
    EXPECT_EQ(label->toolTip(), Q(path));
    // A screen reader hears the whole name, its version and the folder.
    EXPECT_EQ(label->accessibleDescription(),
              label->text().simplified() + u", in "_s + Q(path.parent_path()));
    const QString shown = label->DisplayedText();
    EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(u"QCOx"_s));
    EXPECT_TRUE(shown.endsWith(label->text().right(4)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(W().size(), before);

    // A name that fits is shown as it is.
    Browse(u"cmdOsBrowse"_s, root / "QCO_1_2_3.ZOS");
    EXPECT_EQ(label->DisplayedText(), label->text());
}

TEST_F(FeedbackTest, EscapeClosesTheHelpWindow) {
    helpFile = WriteFile(root / "help" / "KorDownloadDesigner.html",
                         "<html><body><h1 id=\"index\">Contents</h1></body></html>");
    Start();
    Trigger(u"ID_Help"_s);
    QTextBrowser* help = W().Help().Window();
    ASSERT_NE(help, nullptr);
    QTest::keyClick(help, Qt::Key_Down);
    EXPECT_EQ(W().Help().Window(), help);
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return W().Help().Window() == nullptr; }));
    EXPECT_TRUE(W().isVisible());
}

// Run also on a screen too small for the editor (a scale factor of 2 on the test screen).
TEST_F(FeedbackTest, SmallScreenKeepsMakeFileAndExitInReachAndTheEditorScrolls) {
    Start(u"/t:Q870"_s);
    const QRect screen = W().screen()->availableGeometry();
    EXPECT_LE(W().frameGeometry().height(), screen.height());
    EXPECT_LE(W().frameGeometry().width(), screen.width());
    for (const QString& name : {u"cmdSaveFile"_s, u"cmdExit"_s}) {
        QWidget* button = Control(name);
        const QRect inWindow(button->mapTo(&W(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(W().rect().contains(inWindow)) << name.toStdString();
        EXPECT_TRUE(button->isVisible());
    }
    auto* area = W().findChild<QScrollArea*>(u"scrCurrForm"_s);
    ASSERT_NE(area, nullptr);
    if (W().HostedEditor()->height() <= area->viewport()->height())
        return; // the editor fits this screen: nothing to scroll
    // The lowest control of the editor can be brought into view.
    QWidget* lowest = Control(u"chkSyncRTC"_s);
    area->ensureWidgetVisible(lowest);
    const QPoint top = lowest->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + lowest->height(), area->viewport()->height());
}

} // namespace
} // namespace kvr::test
