// The window input reads a program's window whatever lies over it: on a display that tests share, the
// windows of other programs cover it at times, and a key's effect is still seen where it is drawn.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "common/virtual_display.h"
#include "launched_program.h"
#include "screen_checks.h"
#include "window_input.h"

namespace quorvantile {
namespace {

using testing_support::consoleHidden;
using testing_support::consoleShown;
using testing_support::LaunchedProgram;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;
using testing_support::VirtualDisplay;
using testing_support::WindowInput;

TEST(WindowInputTest, SeesAKeysEffectInAWindowAnotherCovers) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no virtual X server (Xvfb) started";
  ScopedEnvironment on_display("DISPLAY", display.name().c_str());
  TempDirectory work;
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (work.path() / "config").c_str());
  std::filesystem::create_directories(work.path() / "under");
  std::filesystem::create_directories(work.path() / "over");
  LaunchedProgram under(work.path() / "under");
  ASSERT_TRUE(under.waitUntilStarted()) << under.standardError();
  WindowInput under_input;
  ASSERT_TRUE(under_input.findWindowOf(under.pid(), std::chrono::seconds(30)));
  // The program centres its window: the second one shows up on top of the first, over all of it.
  LaunchedProgram over(work.path() / "over");
  ASSERT_TRUE(over.waitUntilStarted()) << over.standardError();
  WindowInput over_input;
  ASSERT_TRUE(over_input.findWindowOf(over.pid(), std::chrono::seconds(30)));
  ASSERT_TRUE(over_input.waitUntilEveryWindowShows(consoleHidden));

  EXPECT_TRUE(under_input.tap("grave", consoleShown));
  EXPECT_TRUE(consoleHidden(over_input.firstWindowImage()));
}

}  // namespace
}  // namespace quorvantile
