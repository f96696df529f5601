// The built program itself: started with no configuration and no assets, it writes its start-up lines on
// the right streams, runs, and ends with status 0 when the window is asked to close or the player exits
// through the menu.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/disk_audio_capture.h"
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

// The built program started as a child process in `work` (its working directory, without assets), with
// standard output and standard error going to files there.
class LaunchedProgram {
 public:
  explicit LaunchedProgram(const std::filesystem::path& work)
      : out_path_(work / "out.txt"), err_path_(work / "err.txt") {
    const std::filesystem::path program = programPath();
    child_ = fork();
    if (child_ == 0) {
      if (!freopen(out_path_.c_str(), "w", stdout) || !freopen(err_path_.c_str(), "w", stderr) ||
          chdir(work.c_str()) != 0) {
        _exit(97);
      }
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(98);
    }
  }
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;
  ~LaunchedProgram() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  pid_t pid() const { return child_; }
  std::string standardOutput() const { return readWholeFile(out_path_); }
  std::string standardError() const { return readWholeFile(err_path_); }

  // Waits for the start-up line; false (with a test failure when the program ended) otherwise.
  bool waitUntilStarted() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (standardOutput().find("Client app initialized.") != std::string::npos) {
        return true;
      }
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        ended_ = true;
        ADD_FAILURE() << "the program ended during start-up: " << standardError();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Waits up to 30 s for the program to end; its wait status, or none when it had to be killed.
  std::optional<int> waitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(child_, &status, WNOHANG) == child_) {
        ended_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

 private:
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
  pid_t child_ = -1;
  bool ended_ = false;
};

class ClientProgramTest : public ::testing::TestWithParam<Ending> {};

TEST_P(ClientProgramTest, StartsWithoutConfigurationOnItsBootLinesAndExitsWithStatusZero) {
  ASSERT_TRUE(std::filesystem::exists(programPath())) << programPath();
  TempDirectory work;
  // A working directory without assets, and a configuration directory that does not exist yet.
  ScopedEnvironment xdg("XDG_CONFIG_HOME", (work.path() / "config").c_str());
  LaunchedProgram program(work.path());
  ASSERT_GT(program.pid(), 0);
  const pid_t child = program.pid();
  const bool started = program.waitUntilStarted();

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

INSTANTIATE_TEST_SUITE_P(EitherWay, ClientProgramTest, ::testing::Values(Ending::CloseRequest, Ending::MenuExit),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return info.param == Ending::CloseRequest ? "CloseRequest" : "MenuExit";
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
