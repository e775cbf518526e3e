/*
 * Checks the start placement scaled to a monitor's DPI, where 96 means unscaled, and turned back
 * by a screen's scale factor.
 */
#include "host/window_geometry.h"

#include <gtest/gtest.h>

namespace {

struct DpiCase {
  int dpi;
  QRect expected;
};

class ScaleForDpiTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(ScaleForDpiTest, ScalesTheStartPlacementAndTruncates) {
  EXPECT_EQ(host::ScaleForDpi({10, 10}, {1280, 720}, GetParam().dpi), GetParam().expected);
}

// Each value is multiplied by dpi / 96: 1280 * 120 / 96 = 1600.
INSTANTIATE_TEST_SUITE_P(Monitors, ScaleForDpiTest,
                         ::testing::Values(DpiCase{96, QRect(10, 10, 1280, 720)},
                                           DpiCase{120, QRect(12, 12, 1600, 900)},  // 12.5 -> 12
                                           DpiCase{144, QRect(15, 15, 1920, 1080)},
                                           DpiCase{192, QRect(20, 20, 2560, 1440)},
                                           DpiCase{72, QRect(7, 7, 960, 540)}),  // 7.5 -> 7
                         [](const auto& info) { return "dpi" + std::to_string(info.param.dpi); });

// -10 * 120 / 96 = -12.5 becomes -12; rounding down would give -13.
TEST(ScaleForDpi, TruncatesTowardZeroLeftOfThePrimaryMonitor) {
  EXPECT_EQ(host::ScaleForDpi({-10, 10}, {1280, 720}, 120).topLeft(), QPoint(-12, 12));
}

// 12 / 1.25 = 9.6 has to round to 10, as truncating would shift the window by a pixel. A scale of
// 0 leaves the rectangle as it is instead of dividing by it.
TEST(ToDeviceIndependent, UndoesTheScaleOfTheSameScreen) {
  EXPECT_EQ(host::ToDeviceIndependent(QRect(12, 12, 1600, 900), 1.25), QRect(10, 10, 1280, 720));
  EXPECT_EQ(host::ToDeviceIndependent(QRect(20, 20, 2560, 1440), 2.0), QRect(10, 10, 1280, 720));
  EXPECT_EQ(host::ToDeviceIndependent(QRect(10, 10, 1280, 720), 0.0), QRect(10, 10, 1280, 720));
}

}  // namespace
