#include "modal_helper.h"
#include "qt_printers.h"
#include "ui/about_window.h"
#include "ui/link_opener.h"
#include "ui/ui_resources.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

class RecordingLinkOpener : public LinkOpener {
public:
    bool Open(const QUrl& url) override {
        opened.push_back(url.toString());
        return false; // a desktop that cannot open it: the window stays all the same
    }
    std::vector<QString> opened;
};

// The offscreen platform has no pointer: the move is delivered as the window system would.
void MoveMouseOver(QWidget* widget) {
    const QPointF pos(3, 3);
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QLabel* Link(QWidget* window, int i) {
    return window->findChild<QLabel*>(u"lblAddresses_"_s + QString::number(i));
}

TEST(AboutTest, ShowsNameVersionAndIconAndClosesOnOk) {
    RecordingLinkOpener links;
    clsAbout about(links);
    about.SetVersionSettings(u"2.1.17"_s);
    QString caption, mainCaption, version;
    bool hasIcon = false;
    test::WhenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle();
        mainCaption = modal->findChild<QLabel*>(u"lbMainCaption"_s)->text();
        version = modal->findChild<QLabel*>(u"lblVersion"_s)->text();
        hasIcon = !modal->windowIcon().isNull();
        QTest::mouseClick(modal->findChild<QPushButton*>(u"cmdOK"_s), Qt::LeftButton);
    });
    about.InitAboutScreen(u"Vadovava Rozodaze"_s, AppIcon(), nullptr);
    EXPECT_EQ(caption, u"About Vadovava Rozodaze"_s);
    EXPECT_EQ(mainCaption, u"Veltrane Vadovava Rozodaze"_s);
    EXPECT_EQ(version, u"Version 2.1.17"_s);
    EXPECT_TRUE(hasIcon);
}

TEST(AboutTest, EachLinkOpensItsOwnAddress) {
    RecordingLinkOpener links;
    clsAbout about(links);
    QStringList captions;
    test::WhenModalShows([&](QWidget* modal) {
        for (int i : {1, 2, 0}) {
            captions << Link(modal, i)->text();
            QTest::mouseClick(Link(modal, i), Qt::LeftButton);
        }
        EXPECT_TRUE(modal->isVisible()); // failures of the desktop are ignored
        modal->close();
    });
    about.InitAboutScreen(u"Vadovava Rozodaze"_s, AppIcon(), nullptr);
    EXPECT_EQ(captions, (QStringList{u"export@veltrane.example"_s, u"support@veltrane.example"_s,
                                     u"https://www.veltrane.example"_s}));
    EXPECT_EQ(links.opened, (std::vector<QString>{u"mailto:export@veltrane.example"_s,
                                                  u"mailto:support@veltrane.example"_s,
                                                  u"https://www.veltrane.example"_s}));
}

TEST(AboutTest, LinkUnderTheMouseGetsTheHoverFontAndTheWindowRestoresAll) {
    RecordingLinkOpener links;
    clsAbout about(links);
    const FontTable fonts(QFont(u"DejaVu Sans"_s, 10));
    frmAbout window(about, u"Vadovava Rozodaze"_s, AppIcon(), fonts, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QFont rest = fonts.Font(kFontLinkRest);
    const QFont hover = fonts.Font(kFontLinkHover);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Link(&window, i)->font(), rest) << i;
    EXPECT_EQ(window.LinkIndex(), -1);

    MoveMouseOver(Link(&window, 1));
    EXPECT_EQ(window.LinkIndex(), 1);
    EXPECT_EQ(Link(&window, 1)->font(), hover);
    EXPECT_EQ(Link(&window, 0)->font(), rest);

    MoveMouseOver(Link(&window, 2));
    EXPECT_EQ(Link(&window, 2)->font(), hover);
    MoveMouseOver(&window);
    EXPECT_EQ(window.LinkIndex(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Link(&window, i)->font(), rest) << i;
}

// Placed once shown, when its size is final: centred on the screen's available area.
TEST(AboutTest, StandsCentredOnTheScreen) {
    RecordingLinkOpener links;
    clsAbout about(links);
    frmAbout window(about, u"Vadovava Rozodaze"_s, AppIcon(), FontTable::FromDesktop(), nullptr);
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    const QPoint expected(screen.left() + (screen.width() - window.frameGeometry().width()) / 2,
                          screen.top() + (screen.height() - window.frameGeometry().height()) / 2);
    EXPECT_EQ(window.frameGeometry().topLeft(), expected);
}

} // namespace
} // namespace kvr
