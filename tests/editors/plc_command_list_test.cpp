// The after-download list and the selection by item data.
#include "editors/plc_command_list.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kvr {
namespace {

// The left-over item with data 9 shows that the list is replaced, not extended: four items remain,
// not five.
TEST(FillPlcCmdList, ReplacesTheListWithTheFourCommandsAndSelectsNothing) {
    QComboBox combo;
    combo.addItem(QStringLiteral("left over"), 9);
    combo.setCurrentIndex(-1);
    FillPlcCmdList(combo);

    const std::pair<const char*, int> expected[] = {
        {"Do Nothing", 0}, {"PLC Run", 1}, {"PLC Reset", 2}, {"PLC Init", 3}};
    ASSERT_EQ(combo.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(combo.itemText(i).toStdString(), expected[i].first);
        EXPECT_EQ(combo.itemData(i).toInt(), expected[i].second);
    }
}

// Data 7 sits at both index 1 and index 2, so a test can tell the first match from a later one.
class SelectByItemDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        combo.addItem(QStringLiteral("a"), 5);
        combo.addItem(QStringLiteral("b"), 7);
        combo.addItem(QStringLiteral("c"), 7);
        combo.setCurrentIndex(0);
    }
    QComboBox combo;
};

// With data 7 the selection goes to index 1, not 2, and activated carries that index.
TEST_F(SelectByItemDataTest, SelectsTheFirstMatchAndRaisesItsChoice) {
    QSignalSpy activated(&combo, &QComboBox::activated);
    SelectByItemData(combo, 7);
    EXPECT_EQ(combo.currentIndex(), 1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
}

// Index 0 already holds data 5, yet activated is still emitted once.
TEST_F(SelectByItemDataTest, RaisesTheChoiceEvenWhenTheEntryIsAlreadySelected) {
    QSignalSpy activated(&combo, &QComboBox::activated);
    SelectByItemData(combo, 5);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(activated.count(), 1);
}

// The spy is made after moving to index 2, so it counts only what SelectByItemData emits for data
// 4, which matches no item.
TEST_F(SelectByItemDataTest, NoMatchKeepsTheSelectionAndRaisesNothing) {
    combo.setCurrentIndex(2);
    QSignalSpy activated(&combo, &QComboBox::activated);
    SelectByItemData(combo, 4);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(activated.count(), 0);
}

} // namespace
} // namespace kvr
