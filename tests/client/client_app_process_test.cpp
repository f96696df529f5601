// The built program itself: started with no configuration and no assets, it writes its start-up lines on
// the right streams, runs, and ends with status 0 when it gets a SIGTERM, when the window is asked to
// close or when the player exits through the menu.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/disk_audio_capture.h"
#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "launched_program.h"
#include "localization.h"
#include "screen_checks.h"
#include "window_input.h"

namespace quorvantile {
namespace {

using testing_support::LaunchedProgram;
using testing_support::logLines;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;

// How the running program is asked to end.
enum class Ending {
  // The desktop asks the program to end with a SIGTERM.
  CloseRequest,
  // The window manager asks the window to close (its close button).
  WindowClose,
  // The player picks "exit game" in the title menu: Up wraps from "continue" to it, Z confirms.
  MenuExit,
};

class ClientProgramTest : public ::testing::TestWithParam<Ending> {};

TEST_P(ClientProgramTest, StartsWithoutConfigurationOnItsBootLinesAndExitsWithStatusZero) {
  ASSERT_TRUE(std::filesystem::exists(testing_support::clientProgramPath())) << testing_support::clientProgramPath();
  TempDirectory work;
  // A working directory without assets, and a configuration directory that does not exist yet.
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (work.path() / "config").c_str());
  LaunchedProgram program(work.path());
  ASSERT_GT(program.pid(), 0);
  const pid_t child = program.pid();
  const bool started = program.waitUntilStarted();

  if (GetParam() != Ending::CloseRequest) {
    testing_support::WindowInput input;
    if (!input.findWindowOf(child, std::chrono::seconds(30))) {
      ADD_FAILURE() << "the program shows no window";
    } else if (GetParam() == Ending::MenuExit) {
      ASSERT_TRUE(input.tap(
          "Up", testing_support::menuRowChosen(ClientAppState::Title, false, std::string(tr(TextId::MenuExitGame)))))
          << "the title menu did not move to its last row";
      ASSERT_TRUE(input.tap("z", testing_support::windowGone)) << "the window stayed";
    } else {
      input.requestClose();
    }
  } else {
    // Let it run a few frames first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGTERM);
  }

  const std::optional<int> status = program.waitForExit();
  ASSERT_TRUE(started) << program.standardError();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  std::vector<std::string> out = logLines(program.standardOutput());
  // SDL may or may not take the built-in pad mapping; either way it is the only optional line.
  std::erase(out, "[info][input] Loaded built-in gamepad mapping preset for INNEX SNES Controller");
  // The program beside its copied asset pack: the shader compiles and the sprites load without a word.
  EXPECT_EQ(out, (std::vector<std::string>{"[info][background] Background shader ready: tunnel",
                                           "[info][console] In-game console ready. Use the bound console toggle key.",
                                           "[info][boot] Client app initialized."}));
  EXPECT_EQ(logLines(program.standardError()),
            (std::vector<std::string>{
                "[error][console] Console sink starts at error level; use commands to inspect framework state.",
                "[warn][boot] Console currently buffers errors only by default.",
                "[error][boot] Sample error line to validate in-game console visibility."}));
  // Shutdown saved the settings into the configuration directory it created.
  EXPECT_TRUE(std::filesystem::exists(work.path() / "config" / "quorvantile" / "input_config.txt"));
}

INSTANTIATE_TEST_SUITE_P(EachWay, ClientProgramTest,
                         ::testing::Values(Ending::CloseRequest, Ending::WindowClose, Ending::MenuExit),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           switch (info.param) {
                             case Ending::CloseRequest:
                               return "CloseRequest";
                             case Ending::WindowClose:
                               return "WindowClose";
                             case Ending::MenuExit:
                               return "MenuExit";
                           }
                           return "";
                         });

TEST(ClientProgramSound, PlaysTheMusicOfThePackBesideItOnTheTitle) {
  TempDirectory work;
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (work.path() / "config").c_str());
  // The child inherits the disk driver: the program's own mixed output lands in the capture file.
  testing_support::DiskAudioCapture capture;
  LaunchedProgram program(work.path());
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.waitUntilStarted());
  const testing_support::SignalLevel title = capture.listen(0.5, 1.0);
  kill(program.pid(), SIGTERM);
  const std::optional<int> status = program.waitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  // The music of the pack, ducked under the title's menu, is clearly there for the whole second.
  EXPECT_TRUE(title.complete);
  EXPECT_GT(title.rms, 500.0);
}

}  // namespace
}  // namespace quorvantile
