// Every window opens inside the available area of its screen, with its buttons in reach.
// Run also on a screen too small for them (a scale factor of 2 on the test screen).

#include "../ui/modal_helper.h"
#include "app/progress_window.h"
#include "comm/dialog/comm_settings_dialog.h"
#include "designer_fixture.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace kvr::test {
namespace {

// Fixture whose ExpectInside check holds both the whole window against the screen and each named
// button against the window.
class SmallScreenTest : public DesignerTest {
protected:
    // The window lies inside the available area and shows each named button whole.
    void ExpectInside(const QWidget& shown, const QStringList& buttons) {
        const QRect area = shown.screen()->availableGeometry();
        // frameGeometry includes the title bar and frame, and availableGeometry leaves out the
        // screen's reserved areas, so the decorated window must fit the usable area; on failure
        // the message prints both sizes.
        EXPECT_TRUE(area.contains(shown.frameGeometry()))
            << shown.objectName().toStdString() << " " << shown.width() << "x" << shown.height()
            << " on " << area.width() << "x" << area.height();
        for (const QString& name : buttons) {
            auto* button = shown.findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << name.toStdString();
            // The button's top-left mapped into window coordinates plus its size; compared with
            // rect(), which starts at 0,0, so a button cut off by the window's own edge fails even
            // when the window fits the screen.
            const QRect inWindow(button->mapTo(&shown, QPoint(0, 0)), button->size());
            EXPECT_TRUE(shown.rect().contains(inWindow)) << name.toStdString();
            EXPECT_TRUE(button->isVisible()) << name.toStdString();
        }
    }
};

TEST_F(SmallScreenTest, SmallScreenHoldsTheModalWindows) {
    Start(u"/t:Q870"_s);
    ExpectInside(W(), {u"cmdSaveFile"_s, u"cmdExit"_s});

    // The handler is registered before the action that opens the modal; it checks the modal and
    // then clicks a button to close it.
    WhenModalShows([&](QWidget* modal) {
        ExpectInside(*modal, {u"cmdOK"_s});
        modal->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    Trigger(u"ID_About"_s);

    WhenModalShows([&](QWidget* modal) {
        ExpectInside(*modal, {u"cmdOk"_s, u"cmdCancel"_s});
        modal->findChild<QPushButton*>(u"cmdCancel"_s)->click();
    });
    Click(u"cmdSetPlcIds"_s);
}

TEST_F(SmallScreenTest, SmallScreenHoldsTheSettingsHelpAndProgressWindows) {
    helpFile = WriteFile(root / "help" / "KorDownloadDesigner.html",
                         "<html><body><h1 id=\"index\">Contents</h1></body></html>");
    Start(u"/t:Q870"_s);

    CommDialogRequest request;
    request.settingsFolder = root.path() / "comm";
    // Built directly with a request whose settings folder lies under the test root, owned by the
    // main window.
    CommSettingsDialog settings(request, &W());
    settings.show();
    ExpectInside(settings, {u"cmdOk"_s, u"cmdCancel"_s});
    settings.close();

    Trigger(u"ID_Help"_s);
    // ASSERT stops the test before the next line dereferences a null help window.
    ASSERT_NE(W().Help().Window(), nullptr);
    ExpectInside(*W().Help().Window(), {});

    // The long file name makes the progress window's text wide; the window must still fit the
    // small screen.
    ProgressWindow progress(&W(), u"Making a design with a long name.ZDC"_s,
                            {ProgressStep::ReadingInputs, ProgressStep::Packing});
    progress.show();
    ExpectInside(progress, {u"cmdCancel"_s});
}

} // namespace
} // namespace kvr::test
