// The built program itself: started with no configuration and no assets, it writes its start-up lines on
// the right streams, runs, and ends with status 0 when the window is asked to close or the player exits
// through the menu.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "window_keyboard.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;

// The program as the build tree holds it.
std::filesystem::path programPath() { return QV_CLIENT_PROGRAM; }

// The logger's lines ("[level][channel] message"); anything else the libraries print is left out.
std::vector<std::string> logLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      lines.push_back(line);
    }
  }
  return lines;
}

// How the running program is asked to end.
enum class Ending {
  // The desktop asks the window to close.
  CloseRequest,
  // The player picks "exit game" in the title menu: Up wraps from "continue" to it, Z confirms.
  MenuExit,
};

class ClientProgramTest : public ::testing::TestWithParam<Ending> {};

TEST_P(ClientProgramTest, StartsWithoutConfigurationOnItsBootLinesAndExitsWithStatusZero) {
  const std::filesystem::path program = programPath();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  TempDirectory work;
  // A working directory without assets, and a configuration directory that does not exist yet.
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (work.path() / "config").c_str());
  const std::filesystem::path out_path = work.path() / "out.txt";
  const std::filesystem::path err_path = work.path() / "err.txt";

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr) ||
        chdir(work.path().c_str()) != 0) {
      _exit(97);
    }
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool started = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (readWholeFile(out_path).find("Client app initialized.") != std::string::npos) {
      started = true;
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      FAIL() << "the program ended during start-up: " << readWholeFile(err_path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (GetParam() == Ending::MenuExit) {
    testing_support::WindowKeyboard keyboard;
    if (keyboard.findWindowOf(child, std::chrono::seconds(30))) {
      keyboard.tap("Up");
      keyboard.tap("z");
    } else {
      ADD_FAILURE() << "the program shows no window";
    }
  } else {
    // Let it run a few frames first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGTERM);
  }

  int status = -1;
  bool ended = false;
  const auto exit_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < exit_deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(started) << readWholeFile(err_path);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> out = logLines(readWholeFile(out_path));
  // SDL may or may not take the built-in pad mapping; either way it is the only optional line.
  std::erase(out, "[info][input] Loaded built-in gamepad mapping preset for INNEX SNES Controller");
  // The program beside its copied asset pack: the shader compiles and the sprites load without a word.
  EXPECT_EQ(out, (std::vector<std::string>{"[info][background] Background shader ready: tunnel",
                                           "[info][console] In-game console ready. Use the bound console toggle key.",
                                           "[info][boot] Client app initialized."}));
  EXPECT_EQ(logLines(readWholeFile(err_path)),
            (std::vector<std::string>{
                "[error][console] Console sink starts at error level; use commands to inspect framework state.",
                "[warn][boot] Console currently buffers errors only by default.",
                "[error][boot] Sample error line to validate in-game console visibility."}));
  // Shutdown saved the settings into the configuration directory it created.
  EXPECT_TRUE(std::filesystem::exists(work.path() / "config" / "quorvantile" / "input_config.txt"));
}

INSTANTIATE_TEST_SUITE_P(EitherWay, ClientProgramTest, ::testing::Values(Ending::CloseRequest, Ending::MenuExit),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return info.param == Ending::CloseRequest ? "CloseRequest" : "MenuExit";
                         });

}  // namespace
}  // namespace quorvantile
