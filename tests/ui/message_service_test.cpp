/*
 * Drives QtMessageService::Show against real QMessageBox windows. Each test calls
 * test::WhenModalShows before Show. The scripted action then runs from inside the box's own event
 * loop, records what the box shows and presses a button or closes it, and Show returns that
 * answer. The parameterised cases map flag combinations to the buttons, icon and ID value each
 * case expects. The other tests cover placement over an owner that is smaller than the box, the
 * "Don't Save" label, width for a long title, and closing with no button pressed.
 */
#include "modal_helper.h"
#include "qt_printers.h"
#include "ui/message_box_placement.h"
#include "ui/qt_message_service.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// One flag combination: the flags passed to Show, the buttons and icon the box must show, the
// button the action presses, and the ID Show must return. The name field becomes the test name.
struct FlagsCase {
    const char* name;
    int flags;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton press;
    int answer;
};

class MessageBoxFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

// The real box: buttons and icon of the flags, placed over the owner, answer of the
// pressed button.
TEST_P(MessageBoxFlagsTest, ShowsButtonsIconAndAnswersOverItsOwner) {
    const FlagsCase& c = GetParam();
    QWidget owner;
    // The owner is shown at a set geometry, so the box's expected position can be computed from
    // the owner's frame.
    owner.setGeometry(123, 77, 641, 401);
    owner.show();

    QString seenTitle, seenText;
    QMessageBox::StandardButtons seenButtons;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QPoint seenPos, expectedPos;
    // The action must be registered before Show, because Show blocks in the box's event loop until
    // a button is clicked. The expected position is taken from the box's own frame size while it
    // is on screen.
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenButtons = box->standardButtons();
        seenIcon = box->icon();
        seenPos = box->frameGeometry().topLeft();
        expectedPos = CenteredOverWindow(owner.frameGeometry(), box->frameGeometry().size());
        box->button(c.press)->click();
    });
    QtMessageService program;
    // Calling through a MessageService reference tests the service through that interface, not
    // only through the concrete class.
    MessageService& service = program;
    const int answer =
        service.Show(&owner, u"KorVadovava Rozodaze"_s, u"First line.\r\nSecond line."_s, c.flags);

    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seenTitle, u"KorVadovava Rozodaze"_s);
    // The "\r\n" passed to Show must reach the box as a single "\n".
    EXPECT_EQ(seenText, u"First line.\nSecond line."_s);
    EXPECT_EQ(seenButtons, c.buttons);
    EXPECT_EQ(seenIcon, c.icon);
    EXPECT_EQ(seenPos, expectedPos);
}

// The last case passes MB_SAVEDONTSAVECANCEL with no icon flag, so it expects NoIcon. It presses
// Discard, which the service answers as IDDONTSAVE.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlagsTest,
    ::testing::Values(FlagsCase{"YesNoQuestion", MB_YESNO | MB_ICONQUESTION,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                                QMessageBox::No, IDNO},
                      FlagsCase{"YesNoCancelQuestion", MB_YESNOCANCEL | MB_ICONQUESTION,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Question, QMessageBox::Cancel, IDCANCEL},
                      FlagsCase{"OkExclamation", MB_OK | MB_ICONEXCLAMATION, QMessageBox::Ok,
                                QMessageBox::Warning, QMessageBox::Ok, IDOK},
                      FlagsCase{"OkInformation", MB_OK | MB_ICONINFORMATION, QMessageBox::Ok,
                                QMessageBox::Information, QMessageBox::Ok, IDOK},
                      FlagsCase{"OkCritical", MB_OK | MB_ICONCRITICAL, QMessageBox::Ok,
                                QMessageBox::Critical, QMessageBox::Ok, IDOK},
                      FlagsCase{"YesOfYesNoCancel", MB_YESNOCANCEL | MB_ICONQUESTION,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Question, QMessageBox::Yes, IDYES},
                      FlagsCase{"SaveOfSaveDontSaveCancel", MB_SAVEDONTSAVECANCEL | MB_ICONQUESTION,
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::Question, QMessageBox::Save, IDSAVE},
                      FlagsCase{"DontSaveOfSaveDontSaveCancel", MB_SAVEDONTSAVECANCEL,
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                QMessageBox::NoIcon, QMessageBox::Discard, IDDONTSAVE}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MessageBoxTest, BoxLargerThanItsOwnerStartsLeftOfAndAboveIt) {
    QWidget owner;
    // A 40 by 30 owner is smaller than any box, so centring the box over it must give a top-left
    // corner left of and above the owner.
    owner.setGeometry(400, 300, 40, 30);
    owner.show();
    QPoint seenPos;
    QRect ownerRect;
    test::WhenModalShows([&](QWidget* modal) {
        seenPos = modal->frameGeometry().topLeft();
        ownerRect = owner.frameGeometry();
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    QtMessageService().Show(&owner, u"T"_s, u"A text wider than the tiny owner window."_s,
                            MB_ICONINFORMATION);
    EXPECT_LT(seenPos.x(), ownerRect.left());
    EXPECT_LT(seenPos.y(), ownerRect.top());
}

TEST(MessageBoxTest, DontSaveIsSaidInPlainWords) {
    QWidget owner;
    owner.show();
    QString discardText;
    test::WhenModalShows([&](QWidget* modal) {
        auto* box = static_cast<QMessageBox*>(modal);
        // The Discard button's label is read before Cancel is clicked, so the test checks both the
        // label and the IDCANCEL answer.
        discardText = box->button(QMessageBox::Discard)->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(QtMessageService().Show(&owner, u"T"_s, u"Save changes?"_s, MB_SAVEDONTSAVECANCEL),
              IDCANCEL);
    EXPECT_EQ(discardText, u"Don't Save"_s);
}

// A short text under a long title: the box is wide enough for the whole title.
TEST(MessageBoxTest, LongTitleIsNotCutOff) {
    QWidget owner;
    owner.show();
    const QString title = u"KorVadovava Rozodaze - A rather long design name for Line 3.ZDC"_s;
    int width = 0;
    int titleWidth = 0;
    test::WhenModalShows([&](QWidget* modal) {
        width = modal->width();
        // The title width is measured with the box's own font, so it matches what the box would
        // need to show the whole title.
        titleWidth = QFontMetrics(modal->font()).horizontalAdvance(title);
        static_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    QtMessageService().Show(&owner, title, u"Done."_s, MB_OK);
    EXPECT_GT(width, titleWidth);
}

TEST(MessageBoxTest, ClosedWithoutAButtonAnswersCancel) {
    QWidget owner;
    owner.show();
    // Closing the window without pressing any button must still return, and it answers IDCANCEL.
    test::WhenModalShows([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(QtMessageService().Show(&owner, u"T"_s, u"Text"_s, MB_YESNOCANCEL), IDCANCEL);
}

} // namespace
} // namespace kvr
