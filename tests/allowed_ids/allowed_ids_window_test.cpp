/*
 * Drives the allowed PLC ID window with simulated keys, clicks and clipboard text, backed by fake
 * message boxes and file dialogs. Each test checks the rows the window shows, the messages it
 * raises and the bytes it leaves in the list it was given. Every test runs its actions from a
 * zero-delay timer inside the window's modal loop, so each session ends only when the window
 * closes or hides. The expected bytes hold each ID as four little-endian bytes, in row order, and
 * they change only when OK finishes a session.
 */
#include "allowed_ids/allowed_ids_window.h"
#include "gui_support/dialog_fakes.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kvr {
namespace {

using test::FakeFiles;
using test::FakeMessages;

class AllowedIdsWindowTest : public ::testing::Test {
protected:
    // Opens the window as the main window does and runs the user's actions inside it; the
    // actions must end by closing or hiding it.
    void Session(const std::function<void()>& actions) {
        // The timer fires once ShowModal's loop is running, so the actions see a shown window. The
        // by-reference capture stays valid because ShowModal blocks until the window is gone.
        QTimer::singleShot(0, [&] {
            actions();
            if (window_.isVisible()) {
                // Closing the window here turns a forgotten close into a failure instead of a test
                // that never returns.
                ADD_FAILURE() << "the window is still open";
                window_.done(0);
            }
        });
        window_.ShowModal();
    }

    template <class T> T* Find(const char* name) {
        // A missing name records a non-fatal failure naming the object, so the test goes on and
        // reports further checks.
        auto* widget = window_.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* Field() { return Find<QLineEdit>("txtPlcID"); }
    QTableWidget* Grid() { return Find<QTableWidget>("VLTGrid"); }

    void Type(const char* keys) { QTest::keyClicks(Field(), QLatin1String(keys)); }
    void ClearField() {
        // Select-all then Backspace empties the field through key events, the way a user would.
        QTest::keyClick(Field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(), Qt::Key_Backspace);
    }
    void Paste(const char* text) {
        // This sets the application clipboard, so each paste replaces whatever the previous step
        // left there.
        QApplication::clipboard()->setText(QLatin1String(text));
        QTest::keyClick(Field(), Qt::Key_V, Qt::ControlModifier);
    }
    void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    void AddId(const char* id) {
        Type(id);
        Click("cmdAdd");
    }
    void Tool(const char* name) {
        auto* bar = Find<QToolBar>("ActiveBar31");
        auto* action = Find<QAction>(name);
        // The click goes to the toolbar button made for the action, so it follows that button's
        // enabled state.
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    }
    bool ToolEnabled(const char* name) { return Find<QAction>(name)->isEnabled(); }
    void PressEscape() { QTest::keyClick(Field(), Qt::Key_Escape); }

    QStringList Rows() {
        QStringList rows;
        // Only column 0 is read; every row is expected to have an item there.
        for (int row = 0; row < Grid()->rowCount(); ++row)
            rows << Grid()->item(row, 0)->text();
        return rows;
    }

    // These fields are declared before window_, so they are constructed before it and destroyed
    // after it, as the window holds them from its constructor on.
    Bytes list_;
    FakeMessages messages_;
    FakeFiles files_;
    frmAllowedPlcIds window_{list_, messages_, files_, nullptr};
};

TEST_F(AllowedIdsWindowTest, ShowsItsCaptionAndHeader) {
    Session([&] {
        EXPECT_EQ(window_.windowTitle(), QStringLiteral("PLC Unique IDs Permissions"));
        EXPECT_EQ(Grid()->columnCount(), 1);
        EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("PLC Unique IDs"));
        EXPECT_EQ(Find<QAction>("ID_DeleteRow")->text(), QStringLiteral("Delete Selected Row"));
        EXPECT_EQ(Find<QAction>("ID_ClearAll")->text(), QStringLiteral("Clear All"));
        EXPECT_EQ(Grid()->rowCount(), 0);
        EXPECT_FALSE(ToolEnabled("ID_DeleteRow"));
        EXPECT_FALSE(ToolEnabled("ID_ClearAll"));
        EXPECT_FALSE(Find<QPushButton>("cmdAdd")->isEnabled());
        Click("cmdCancel");
    });
}

TEST_F(AllowedIdsWindowTest, FieldKeepsOnlyAPlainNumberUpToTheLargestId) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    Session([&] {
        // Characters are typed one by one. Non-digits and signs vanish ("12a3" gives 123), and
        // leading zeros go ("007" gives 7). A key that would take the value past 4294967295 is
        // refused, so "4294967296" stops at 429496729.
        for (const Case& c : {Case{"12a3", "123"}, Case{"-5 +x.7", "57"}, Case{"007", "7"},
                              Case{"4294967296", "429496729"}, Case{"4294967295", "4294967295"},
                              Case{"42949672951", "4294967295"}}) {
            ClearField();
            Type(c.typed);
            EXPECT_EQ(Field()->text(), QLatin1String(c.shown)) << c.typed;
            EXPECT_EQ(Field()->cursorPosition(), Field()->text().size()) << c.typed;
        }
        // Two backspaces from the last case's 4294967295 leave 42949672.
        Type("\b\b");
        EXPECT_EQ(Field()->text(), QStringLiteral("42949672"));
        ClearField();
        EXPECT_FALSE(Find<QPushButton>("cmdAdd")->isEnabled());
        Click("cmdCancel");
    });
}

TEST_F(AllowedIdsWindowTest, PastedTextGoesThroughTheSameRule) {
    Session([&] {
        // Leading zeros are stripped from pasted text as well.
        Paste("0012");
        EXPECT_EQ(Field()->text(), QStringLiteral("12"));
        // The paste is inserted at the cursor after "12". Its trailing words are dropped, so only
        // the digits "34" remain.
        Paste("34 and more");
        EXPECT_EQ(Field()->text(), QStringLiteral("1234"));
        // Appending these digits would exceed 4294967295, so the whole paste is refused and the
        // field keeps 1234.
        Paste("99999999999");
        EXPECT_EQ(Field()->text(), QStringLiteral("1234"));
        Click("cmdCancel");
    });
}

TEST_F(AllowedIdsWindowTest, AddRefusesDuplicatesAndNegativeValues) {
    Session([&] {
        AddId("1");
        Type("4294967295");
        QTest::keyClick(Field(), Qt::Key_Return); // Enter adds too
        EXPECT_TRUE(window_.isVisible());
        EXPECT_EQ(Rows(), (QStringList{QStringLiteral("1"), QStringLiteral("4294967295")}));
        EXPECT_TRUE(Field()->text().isEmpty());
        EXPECT_TRUE(ToolEnabled("ID_DeleteRow"));
        EXPECT_TRUE(ToolEnabled("ID_ClearAll"));
        EXPECT_TRUE(messages_.shown.empty());

        // The field shows 1 after typing 0001, so Add meets an ID already in the rows.
        AddId("0001"); // the same ID once leading zeros are gone
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].text, QStringLiteral("PLC ID already exist!"));
        EXPECT_EQ(messages_.shown[0].title, QStringLiteral("PLC Unique IDs Permissions"));
        EXPECT_EQ(messages_.shown[0].flags, MB_OK | MB_ICONCRITICAL);
        // A refused Add leaves the text in the field for correction.
        EXPECT_EQ(Field()->text(), QStringLiteral("1"));
        EXPECT_EQ(Rows().size(), 2);

        ClearField();
        // The entry rule lets a leading minus through when pasted, so Add itself must refuse the
        // value.
        Paste("-7");
        Click("cmdAdd");
        ASSERT_EQ(messages_.shown.size(), 2u);
        EXPECT_EQ(messages_.shown[1].text, QStringLiteral("PLC Unique ID Value not valid!"));
        EXPECT_EQ(messages_.shown[1].flags, MB_OK | MB_ICONCRITICAL);
        EXPECT_EQ(Field()->text(), QStringLiteral("-7"));
        EXPECT_EQ(Rows().size(), 2);
        Click("cmdOk");
    });
    // 1 and 4294967295, each as four little-endian bytes.
    EXPECT_EQ(list_, (Bytes{0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The two ways of pasting a list: the Paste button, and Ctrl+V in the list itself.
class PasteListTest : public AllowedIdsWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // GetParam() true uses the Paste button; false sends Ctrl+V to the grid.
    void PasteList(const QString& text) {
        QApplication::clipboard()->setText(text);
        if (GetParam())
            Click("cmdPasteIds");
        else
            QTest::keyClick(Grid(), Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_P(PasteListTest, AddsEveryIdBelowTheRowsInTheirOrder) {
    list_ = Bytes{9, 0, 0, 0};
    Session([&] {
        // Line breaks (LF or CRLF), commas, spaces and quotes all separate values, and 0006 loses
        // its zeros.
        PasteList(QStringLiteral("5\n0006, 7 \"4294967295\"\r\n"));
        EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text.toStdString();
        EXPECT_EQ(Rows(),
                  (QStringList{QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("6"),
                               QStringLiteral("7"), QStringLiteral("4294967295")}));
        EXPECT_EQ(Grid()->currentRow(), 1); // where the new IDs begin
        EXPECT_TRUE(Field()->text().isEmpty());
        Click("cmdOk");
    });
    // The existing 9 comes first, then the pasted IDs in clipboard order, each in four
    // little-endian bytes.
    EXPECT_EQ(list_,
              (Bytes{9, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_P(PasteListTest, BadAndRepeatedValuesAreNamedTogetherAndNothingIsAdded) {
    list_ = Bytes{9, 0, 0, 0};
    Session([&] {
        PasteList(QStringLiteral("5\n9\n12x, -3\n05"));
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].title, QStringLiteral("PLC Unique IDs Permissions"));
        EXPECT_EQ(messages_.shown[0].flags, MB_OK | MB_ICONCRITICAL);
        EXPECT_EQ(messages_.shown[0].text,
                  QStringLiteral("No ID was added, because of these values:\n"
                                 "Line 2: \"9\" is already in the list.\n"
                                 "Line 3: \"12x\" is not a PLC Unique ID.\n"
                                 "Line 3: \"-3\" is not a PLC Unique ID.\n"
                                 "Line 4: \"05\" is given again (first on line 1).\n\n"
                                 "A PLC Unique ID is a whole number from 0 to 4294967295."));
        EXPECT_EQ(Rows(), QStringList{QStringLiteral("9")});

        // Text made only of separators is reported as holding no ID, rather than as bad values.
        PasteList(QStringLiteral(" ,\n"));
        ASSERT_EQ(messages_.shown.size(), 2u);
        EXPECT_EQ(messages_.shown[1].text, QStringLiteral("The clipboard holds no PLC Unique ID."));
        EXPECT_EQ(Rows(), QStringList{QStringLiteral("9")});
        Click("cmdOk");
    });
    EXPECT_EQ(list_, (Bytes{9, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Ways, PasteListTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Gives the instances readable names instead of parameter indexes.
                             return param.param ? std::string("Button")
                                                : std::string("CtrlVInList");
                         });

TEST_F(AllowedIdsWindowTest, ImportReadsTheChosenFileAndStartsNextTimeInItsFolder) {
    test::TempDir dir;
    const auto good = test::WriteFile(dir / "ids" / "plcs.csv", "\"PLC\";\"10\"\n\"11\";\"12\"\n");
    const auto fixed = test::WriteFile(dir / "ids" / "fixed.txt", "10\n11\n12\n");
    const QString missing = QString::fromStdString((dir / "gone.txt").string());
    Session([&] {
        // One answer is used per dialog, in order: the CSV, a cancel (empty path), the plain list,
        // and a path that does not exist.
        files_.openAnswers = {QString::fromStdString(good.string()), QString(),
                              QString::fromStdString(fixed.string()), missing};
        Click("cmdImportIds");
        ASSERT_EQ(files_.opens.size(), 1u);
        EXPECT_EQ(files_.opens[0].title, QStringLiteral("Import PLC Unique IDs"));
        EXPECT_EQ(files_.opens[0].filter, QStringLiteral("Text or CSV files|*.txt;*.csv"));
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_TRUE(messages_.shown[0].text.contains(
            QStringLiteral("Line 1: \"PLC\" is not a PLC Unique ID.")))
            << messages_.shown[0].text.toStdString();
        EXPECT_TRUE(Rows().isEmpty());

        Click("cmdImportIds"); // cancelled: nothing happens
        EXPECT_EQ(messages_.shown.size(), 1u);

        Click("cmdImportIds");
        // The third dialog starts in the folder of the first chosen file, even though that import
        // added nothing.
        EXPECT_EQ(files_.opens[2].startFolder, QString::fromStdString((dir / "ids").string()));
        EXPECT_EQ(Rows(),
                  (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
        EXPECT_TRUE(ToolEnabled("ID_ClearAll"));

        Click("cmdImportIds");
        ASSERT_EQ(messages_.shown.size(), 2u);
        EXPECT_EQ(messages_.shown[1].text,
                  QStringLiteral("File not found: \"") + missing + QStringLiteral("\"."));
        EXPECT_EQ(Rows().size(), 3);
        Click("cmdOk");
    });
    EXPECT_EQ(list_, (Bytes{10, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0}));
}

TEST_F(AllowedIdsWindowTest, DeleteRemovesTheSelectedRowAndSelectsTheLast) {
    list_ = Bytes{10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0};
    Session([&] {
        EXPECT_EQ(Rows(),
                  (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
        EXPECT_TRUE(ToolEnabled("ID_DeleteRow"));
        // Row 0 is deleted; the current row then becomes the last of the two remaining rows.
        Grid()->selectRow(0);
        Tool("ID_DeleteRow");
        EXPECT_EQ(Rows(), (QStringList{QStringLiteral("20"), QStringLiteral("30")}));
        EXPECT_EQ(Grid()->currentRow(), 1);
        Tool("ID_DeleteRow");
        Tool("ID_DeleteRow");
        EXPECT_TRUE(Rows().isEmpty());
        EXPECT_TRUE(ToolEnabled("ID_DeleteRow")); // Delete leaves the tools as they are
        Tool("ID_DeleteRow");                     // and then does nothing
        EXPECT_TRUE(messages_.shown.empty());
        Click("cmdOk");
    });
    EXPECT_TRUE(list_.empty());
}

TEST_F(AllowedIdsWindowTest, ClearAllAsksFirst) {
    list_ = Bytes{10, 0, 0, 0, 20, 0, 0, 0};
    Session([&] {
        // Answers are queued before the tool is used, one per question; the No answer leaves the
        // rows and both tools as they were.
        messages_.answers.push_back(IDNO);
        Tool("ID_ClearAll");
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].text, QStringLiteral("Are you sure to clear all?"));
        EXPECT_EQ(messages_.shown[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
        EXPECT_EQ(Rows().size(), 2);
        EXPECT_TRUE(ToolEnabled("ID_ClearAll"));

        messages_.answers.push_back(IDYES);
        Tool("ID_ClearAll");
        EXPECT_TRUE(Rows().isEmpty());
        // Both tools are disabled once the rows are gone. Adding an ID enables Clear All again.
        EXPECT_FALSE(ToolEnabled("ID_DeleteRow"));
        EXPECT_FALSE(ToolEnabled("ID_ClearAll"));
        AddId("5");
        EXPECT_TRUE(ToolEnabled("ID_ClearAll"));
        Click("cmdOk");
    });
    EXPECT_EQ(list_, (Bytes{5, 0, 0, 0}));
}

TEST_F(AllowedIdsWindowTest, CancelStoresNothingAndTheNextOpeningReloads) {
    list_ = Bytes{7, 0, 0, 0};
    Session([&] {
        // The added rows are thrown away by Cancel; the list passed in keeps only 7.
        AddId("8");
        AddId("9");
        Click("cmdCancel");
    });
    EXPECT_EQ(list_, (Bytes{7, 0, 0, 0}));
    // Reopening rebuilds the rows from the list, so the cancelled 8 and 9 are gone.
    Session([&] {
        EXPECT_EQ(Rows(), QStringList{QStringLiteral("7")});
        Click("cmdCancel");
    });
}

TEST_F(AllowedIdsWindowTest, EscapeHidesAndTheNextOpeningShowsTheWindowAsLeft) {
    list_ = Bytes{7, 0, 0, 0};
    Session([&] {
        AddId("8");
        Type("12");
        // Escape hides the window without storing anything.
        PressEscape();
    });
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(list_, (Bytes{7, 0, 0, 0}));
    // The next opening does not reload, so both the unsaved row and the half-typed text are still
    // there.
    Session([&] {
        EXPECT_EQ(Rows(), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
        EXPECT_EQ(Field()->text(), QStringLiteral("12"));
        Click("cmdOk");
    });
    // OK then stores both 7 and the row added before Escape.
    EXPECT_EQ(list_, (Bytes{7, 0, 0, 0, 8, 0, 0, 0}));
}

TEST_F(AllowedIdsWindowTest, EscapeThatClosedAMessageBoxLeavesTheWindowOpen) {
    Session([&] {
        AddId("8");
        // The press closed the message box over the window; only the release arrives here.
        QTest::keyRelease(Field(), Qt::Key_Escape);
        // A release without a press does not close the window.
        EXPECT_TRUE(window_.isVisible());
        EXPECT_EQ(Rows(), QStringList{QStringLiteral("8")});
        PressEscape();
    });
    EXPECT_FALSE(window_.isVisible());
}

TEST_F(AllowedIdsWindowTest, ClosingTheWindowUnloadsLikeCancel) {
    Session([&] {
        AddId("8");
        // Closing the window drops the rows like Cancel, so the next opening rebuilds them from
        // the still-empty list.
        window_.close();
    });
    EXPECT_TRUE(list_.empty());
    Session([&] {
        EXPECT_TRUE(Rows().isEmpty());
        Click("cmdCancel");
    });
}

} // namespace
} // namespace kvr
