#include "ui/message_box_placement.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

struct CentreCase {
    const char* name;
    QRect window;
    QSize box;
    QPoint expected;
};

class CentredOverWindowTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentredOverWindowTest, PlacesBoxByHalvesTruncated) {
    const CentreCase& c = GetParam();
    EXPECT_EQ(CenteredOverWindow(c.window, c.box), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CentredOverWindowTest,
    ::testing::Values(
        CentreCase{"Even", QRect(100, 50, 400, 300), QSize(200, 100), QPoint(200, 150)},
        // 301 / 2 = 150, 100 / 2 = 50: 100 pixels right of the window's left edge.
        CentreCase{"OddWindowWidth", QRect(0, 0, 301, 201), QSize(100, 100), QPoint(100, 50)},
        CentreCase{"OddBoxWidth", QRect(0, 0, 300, 200), QSize(101, 51), QPoint(100, 75)},
        // Larger box: left of and above the window, negative offsets kept.
        CentreCase{"BoxLargerThanWindow", QRect(10, 20, 100, 80), QSize(301, 181),
                   QPoint(10 + 50 - 150, 20 + 40 - 90)},
        // Window partly off screen: centred on the window all the same.
        CentreCase{"WindowPartlyOffScreen", QRect(-300, -100, 400, 300), QSize(100, 50),
                   QPoint(-300 + 150, -100 + 125)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CentredOnScreenTest, CentresAndGoesNegativeForAWindowLargerThanTheScreen) {
    EXPECT_EQ(CenteredOnScreen(QRect(0, 0, 1920, 1080), QSize(400, 300)), QPoint(760, 390));
    EXPECT_EQ(CenteredOnScreen(QRect(0, 0, 800, 600), QSize(1000, 700)), QPoint(-100, -50));
    EXPECT_EQ(CenteredOnScreen(QRect(1920, 0, 1280, 1024), QSize(280, 24)), QPoint(2420, 500));
}

} // namespace
} // namespace kvr
