// The checks by which a program test knows that a key reached the program tell the key's effect from
// its absence on the program's own window: the console closed from open, the typed line from one a
// character shorter or longer or with other characters of the same width, whether the cursor blinks on
// or off, the chosen menu row from the others.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "console.h"
#include "launched_program.h"
#include "localization.h"
#include "screen_checks.h"
#include "window_input.h"

namespace quorvantile {
namespace {

using testing_support::consoleHidden;
using testing_support::consoleLineShows;
using testing_support::consoleShown;
using testing_support::LaunchedProgram;
using testing_support::menuRowChosen;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;
using testing_support::windowGone;
using testing_support::WindowImage;
using testing_support::WindowInput;

// Whether the console's cursor is drawn after `typed`: the underscore's row, under the glyphs.
bool cursorLit(const WindowImage& image, const std::string& typed) {
  const ConsoleLayout layout = computeConsoleLayout(image.width, image.height);
  const int left = layout.input_text_x + MeasureText(typed.c_str(), 22);
  const int right = layout.input_text_x + MeasureText((typed + "_").c_str(), 22);
  for (int y = layout.input_text_y + 15; y < layout.input_text_y + 18; ++y) {
    for (int x = left; x <= right; ++x) {
      const testing_support::Rgb pixel = image.at(x, y);
      if (pixel.r == kConsoleInput.r && pixel.g == kConsoleInput.g && pixel.b == kConsoleInput.b) {
        return true;
      }
    }
  }
  return false;
}

TEST(ScreenChecks, TellEachKeysEffectFromItsAbsence) {
  TempDirectory work;
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (work.path() / "config").c_str());
  LaunchedProgram program(work.path());
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.waitUntilStarted()) << program.standardError();
  WindowInput input;
  ASSERT_TRUE(input.findWindowOf(program.pid(), std::chrono::seconds(30)));
  const std::string continue_row(tr(TextId::MenuContinue));
  const std::string exit_row(tr(TextId::MenuExitGame));

  // The title starts with its menu open on the first row and the console closed.
  ASSERT_TRUE(input.waitUntilEveryWindowShows(menuRowChosen(ClientAppState::Title, false, continue_row)));
  const WindowImage title = input.firstWindowImage();
  EXPECT_TRUE(consoleHidden(title));
  EXPECT_FALSE(consoleShown(title));
  EXPECT_FALSE(consoleLineShows("")(title));
  EXPECT_FALSE(menuRowChosen(ClientAppState::Title, false, exit_row)(title));
  EXPECT_FALSE(windowGone(title));

  ASSERT_TRUE(input.tap("grave", consoleShown));
  const std::string typed = "connect 127.0.0.1";
  ASSERT_TRUE(input.type(typed, consoleLineShows));
  // The cursor blinks every half second: for a little over a second the line is read either way.
  bool seen_lit = false;
  bool seen_dark = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
  while (std::chrono::steady_clock::now() < until) {
    const WindowImage line = input.firstWindowImage();
    const bool lit = cursorLit(line, typed);
    (lit ? seen_lit : seen_dark) = true;
    EXPECT_TRUE(consoleShown(line));
    EXPECT_FALSE(consoleHidden(line));
    EXPECT_TRUE(consoleLineShows(typed)(line));
    // A space at the end draws nothing, but the lit cursor stands after it.
    EXPECT_EQ(consoleLineShows(typed + " ")(line), !lit);
    // Shorter, longer, a digit changed, two digits swapped, nothing.
    for (const std::string& other :
         {typed.substr(0, typed.size() - 1), typed + "1", typed + ".", std::string("connect 127.0.0.2"),
          std::string("connect 172.0.0.1"), std::string()}) {
      EXPECT_FALSE(consoleLineShows(other)(line)) << '"' << other << '"';
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EXPECT_TRUE(seen_lit && seen_dark) << "the cursor did not blink";

  ASSERT_TRUE(input.tap("Return", consoleLineShows("")));
  ASSERT_TRUE(input.tap("grave", consoleHidden));
  ASSERT_TRUE(input.tap("Up", menuRowChosen(ClientAppState::Title, false, exit_row)));
  EXPECT_FALSE(menuRowChosen(ClientAppState::Title, false, continue_row)(input.firstWindowImage()));
  ASSERT_TRUE(input.tap("z", windowGone));
  const std::optional<int> status = program.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
}  // namespace quorvantile
