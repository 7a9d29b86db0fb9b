/*
 * Drives the allowed PLC IDs window from the designer's editor, end to end. Confirmed IDs reach
 * the design, change the button's picture and mark the design modified. They are written into a
 * saved download file and come back when that file is opened, while Cancel and Escape store
 * nothing.
 */
#include "designer_fakes.h"

#include "allowed_ids/allowed_ids_window.h"
#include "dlfile/download_file.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace kvr {
namespace {

using test::DesignerTest;

// Presses the editor's allowed-IDs button and acts in the window it opens; the actions
// must close or hide it.
void InAllowedIdsWindow(DesignerTest& d, const std::function<void(frmAllowedPlcIds&)>& actions) {
    // The click below blocks in the modal window's own loop, so the actions are queued to run once
    // that loop starts.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<frmAllowedPlcIds*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        actions(*window);
        // A window left open would keep the click from returning, so it is closed after the
        // failure is recorded.
        if (window->isVisible()) {
            ADD_FAILURE() << "the window is still open";
            window->done(0);
        }
    });
    QTest::mouseClick(d.Find<QPushButton>("cmdSetPlcIds"), Qt::LeftButton);
}

// Types each ID into the field and presses Add once per ID.
void AddIds(frmAllowedPlcIds& window, std::initializer_list<const char*> ids) {
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("txtPlcID"));
    for (const char* id : ids) {
        QTest::keyClicks(field, QLatin1String(id));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    }
}

void Press(frmAllowedPlcIds& window, const char* button) {
    QTest::mouseClick(window.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

QStringList Rows(frmAllowedPlcIds& window) {
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("VLTGrid"));
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->item(row, 0)->text();
    return rows;
}

// The button's picture reads locked once a list is stored and unlocked while it is empty.
QString Picture(const DesignerTest& d) {
    return d.Find<QPushButton>("cmdSetPlcIds")->property("picture").toString();
}

// Each ID is four bytes, lowest first: 1 gives 01 00 00 00 and 4294967295 gives FF FF FF FF, just
// as 7 gives 07 00 00 00 below.
const Bytes kTwoIds = {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(AllowedIdsThroughTheDesigner, ListReachesTheFileAndComesBackOnOpen) {
    DesignerTest d(QStringLiteral("/t:Q6XX"));
    EXPECT_EQ(Picture(d), QStringLiteral("unlocked"));
    EXPECT_FALSE(d.window->IsModified());

    InAllowedIdsWindow(d, [](frmAllowedPlcIds& w) {
        AddIds(w, {"1", "4294967295"});
        Press(w, "cmdOk");
    });
    EXPECT_EQ(d.window->AllowedPlcIds(), kTwoIds);
    EXPECT_EQ(Picture(d), QStringLiteral("locked"));
    EXPECT_TRUE(d.window->IsModified()); // a changed list is work to save

    const auto target = d.root / "restricted.ZDC";
    // The fake file dialog answers the save prompt with this path.
    d.files.saveAnswers.push_back(QString::fromStdString(target.string()));
    ASSERT_EQ(d.window->MakeFile(false), MakeOutcome::Made);
    clsProject written;
    ASSERT_TRUE(OpenDownloadFile(target, written));
    EXPECT_EQ(written.AllowedPlcIds(), kTwoIds);

    // A new design has no list; opening the file brings it back.
    DesignerTest other(QStringLiteral("/t:Q6XX"));
    other.files.openAnswers.push_back(QString::fromStdString(target.string()));
    other.window->OpenDesign();
    EXPECT_EQ(other.window->AllowedPlcIds(), kTwoIds);
    EXPECT_EQ(Picture(other), QStringLiteral("locked"));
    InAllowedIdsWindow(other, [](frmAllowedPlcIds& w) {
        EXPECT_EQ(Rows(w), (QStringList{QStringLiteral("1"), QStringLiteral("4294967295")}));
        Press(w, "cmdCancel");
    });
}

TEST(AllowedIdsThroughTheDesigner, CancelAndEscapeStoreNothing) {
    DesignerTest d(QStringLiteral("/t:Q870"));
    InAllowedIdsWindow(d, [](frmAllowedPlcIds& w) {
        AddIds(w, {"5", "6"});
        Press(w, "cmdCancel");
    });
    EXPECT_TRUE(d.window->AllowedPlcIds().empty());
    EXPECT_EQ(Picture(d), QStringLiteral("unlocked"));

    // The Cancel above left no rows behind. The Escape below also stores nothing, yet the next
    // opening still lists the 7.
    InAllowedIdsWindow(d, [](frmAllowedPlcIds& w) {
        EXPECT_TRUE(Rows(w).isEmpty());
        AddIds(w, {"7"});
        QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("txtPlcID")), Qt::Key_Escape);
    });
    EXPECT_TRUE(d.window->AllowedPlcIds().empty());
    EXPECT_EQ(Picture(d), QStringLiteral("unlocked"));

    InAllowedIdsWindow(d, [](frmAllowedPlcIds& w) {
        EXPECT_EQ(Rows(w), QStringList{QStringLiteral("7")});
        Press(w, "cmdOk");
    });
    EXPECT_EQ(d.window->AllowedPlcIds(), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(Picture(d), QStringLiteral("locked"));
}

} // namespace
} // namespace kvr
