// The screenshot key on a disk that fills up: the log says the screenshot failed, not that it was saved,
// and no empty or cut image is left behind; once there is room again the next screenshot is saved.

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "common/file_size_limit.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Room for the log files, not for a screenshot of the title screen.
constexpr rlim_t kRoom = 16 * 1024;

// The application's "[capture]" log lines so far, with the screenshot directory written as "<dir>".
std::string captureLines(const testing_support::StreamCapture& streams) {
  const std::string directory = screenshotDirectoryPath().string();
  std::istringstream logged(streams.standardOutput() + streams.standardError());
  std::string lines;
  for (std::string line; std::getline(logged, line);) {
    if (line.find("[capture]") == std::string::npos) continue;
    if (const std::size_t at = line.find(directory); at != std::string::npos) {
      line.replace(at, directory.size(), "<dir>");
    }
    lines += line + "\n";
  }
  return lines;
}

// The screenshot directory's files, each as "left <name> <whether it outgrew kRoom>".
std::string screenshotsLeft() {
  std::string lines;
  for (const auto& entry : std::filesystem::directory_iterator(screenshotDirectoryPath())) {
    lines += "left " + entry.path().filename().string() + (entry.file_size() > kRoom ? " large" : " small") + "\n";
  }
  return lines;
}

// In a child process: one screenshot with no room on the disk, then one with room again.
std::vector<std::string> screenshotsOnAFullDiskThenWithRoom() {
  const std::optional<std::string> report = testing_support::runInChildProcess([] {
    testing_support::TemporaryConfigHome config_home;
    auto streams = std::make_unique<testing_support::StreamCapture>(config_home.path());
    ClientApp app;
    if (!app.init()) return std::string("the application did not start");
    app.setFrameTimeOverride(0.0f);
    app.backgroundShader().setPreset(BackgroundPreset::Off);
    const auto frame = [&] { app.tickFrame(); };
    frame();
    testing_support::limitFileSize(kRoom);
    testing_support::tapKey(SDL_SCANCODE_P, frame);
    std::string result = captureLines(*streams) + screenshotsLeft();
    testing_support::limitFileSize(RLIM_INFINITY);
    // The lines of the second screenshot go to files of their own.
    streams.reset();
    const std::filesystem::path with_room = config_home.path() / "with_room";
    std::filesystem::create_directories(with_room);
    streams = std::make_unique<testing_support::StreamCapture>(with_room);
    testing_support::tapKey(SDL_SCANCODE_P, frame);
    result += "with room\n" + captureLines(*streams) + screenshotsLeft();
    app.shutdown();
    return result;
  });
  std::vector<std::string> lines;
  std::istringstream text(report.value_or("the child process failed"));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

TEST(ScreenshotOnAFullDisk, IsReportedAsFailedAndLeavesNoFile) {
  EXPECT_THAT(screenshotsOnAFullDiskThenWithRoom(),
              ElementsAre(MatchesRegex("\\[warn\\]\\[capture\\] Failed to save screenshot to <dir>/[0-9_]+\\.png"),
                          "with room", MatchesRegex("\\[info\\]\\[capture\\] Saved screenshot to <dir>/[0-9_]+\\.png"),
                          MatchesRegex("left [0-9_]+\\.png large")));
}

}  // namespace
}  // namespace quorvantile
