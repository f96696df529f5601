// The application's window is never smaller than the smallest size its screens are laid out and checked
// for (800x600): a resize request below it, from the program or from outside as a window manager's
// would come, is held at it on each axis, and the screens are drawn at the size held.

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "raylib.h"
#include "screen_layout.h"

namespace quorvantile {
namespace {

class WindowMinimumSize : public testing_support::RunningClientAppTest {};

TEST_F(WindowMinimumSize, AResizeBelowTheSmallestLaidOutSizeIsHeldAtIt) {
  EXPECT_EQ(kMinimumWindowWidth, 800);
  EXPECT_EQ(kMinimumWindowHeight, 600);
  platform_test::expectSizesHeldAt800x600([this] { frame(); });
}

}  // namespace
}  // namespace quorvantile
