#pragma once

// Helpers for tests that drive the real window, on top of the window test support: key taps, a fresh
// configuration directory, capture of standard output and standard error, and a running application
// to drive.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client_app.h"
#include "common/config_home.h"
#include "platform/platform_test_support.h"

namespace quorvantile::testing_support {

// Makes the window smaller than the application allows (it lowers the window's minimum first), for
// tests whose many frames nobody looks at: the software renderer draws a small window fastest.
inline void shrinkWindowForSpeed(int width, int height) {
  SetWindowMinSize(width, height);
  SetWindowSize(width, height);
}

// One physical press and release of a key, spread over frames so that whichever end of the frame the
// window polls its events at, exactly one frame sees the key as pressed. `frame` advances one frame.
inline void tapKey(SDL_Scancode scancode, const std::function<void()>& frame) {
  platform_test::pushKey(scancode, true);
  frame();
  platform_test::pushKey(scancode, false);
  frame();
}

// Types `line` into the application's console and runs it: the console is opened with its toggle key,
// the line typed and entered, and the console closed again, with a frame time of zero so that nothing
// steps meanwhile. Returns the console lines the command wrote (after its "> " echo).
inline std::vector<std::string> runConsoleCommand(ClientApp& app, const std::string& line) {
  const auto frame = [&] { app.tickFrame(); };
  app.setFrameTimeOverride(0.0f);
  tapKey(SDL_SCANCODE_GRAVE, frame);
  // The window queues at most 16 typed characters a frame, so longer lines take several frames.
  for (std::size_t offset = 0; offset < line.size(); offset += 16) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    const std::string chunk = line.substr(offset, 16);
    std::copy(chunk.begin(), chunk.end(), event.text.text);
    SDL_PushEvent(&event);
    frame();
  }
  tapKey(SDL_SCANCODE_RETURN, frame);
  tapKey(SDL_SCANCODE_GRAVE, frame);
  const auto& lines = app.consoleBufferSink()->lines();
  std::vector<std::string> output;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->text == "> " + line) {
      for (auto after = it.base(); after != lines.end(); ++after) {
        output.push_back(after->text);
      }
      break;
    }
  }
  return output;
}

// Redirects standard output and standard error (the file descriptors, so C and C++ streams alike)
// into files until stop() or destruction.
class StreamCapture {
 public:
  explicit StreamCapture(const std::filesystem::path& directory)
      : out_path_(directory / "stdout.txt"), err_path_(directory / "stderr.txt") {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = dup(STDOUT_FILENO);
    saved_err_ = dup(STDERR_FILENO);
    const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
  }
  ~StreamCapture() { stop(); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  void stop() {
    if (saved_out_ < 0) {
      return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_err_, STDERR_FILENO);
    close(saved_out_);
    close(saved_err_);
    saved_out_ = saved_err_ = -1;
  }
  std::string standardOutput() const { return readWholeFile(out_path_); }
  std::string standardError() const { return readWholeFile(err_path_); }

 private:
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
  int saved_out_ = -1;
  int saved_err_ = -1;
};

// Starts the running round over from `seed` at rank 1 with the equipped loadout: a round started from
// the menu draws its seed at random, and what its arenas do then differs from run to run.
inline void restartRoundWithSeed(ClientApp& app, std::uint64_t seed) {
  app.initializeLiveGameSession(seed, 1, app.equippedPlayerAbilities());
}

// What the match screen's header shows of the application's running practice round: both arenas'
// score lines, the round's clock and the frame rate.
inline MatchScreenInputs practiceHeaderInputs(const ClientApp& app) {
  MatchScreenInputs inputs;
  inputs.practice = true;
  inputs.primary = &app.liveGame();
  inputs.secondary = &app.secondLiveGame();
  inputs.practice_frames_remaining = app.practiceRoundFramesRemaining();
  inputs.fps = GetFPS();
  return inputs;
}

// A ClientApp started in a real window, with its own empty configuration directory and a frame time of
// zero; it is shut down after the test.
class RunningClientAppTest : public ::testing::Test {
 protected:
  void SetUp() override { startApp(); }
  void TearDown() override {
    if (initialized_) {
      app_->shutdown();
    }
  }

  // Builds and starts a fresh application (after the previous one was shut down).
  void startApp() {
    initialized_ = false;
    app_ = std::make_unique<ClientApp>();
    ASSERT_TRUE(app_->init());
    initialized_ = true;
    app_->setFrameTimeOverride(0.0f);
    // The tunnel backdrop costs the software rasteriser most of a frame, and these tests run thousands
    // of frames: they see the flat fill. Tests of the backdrop turn a preset back on.
    app_->backgroundShader().setPreset(BackgroundPreset::Off);
  }
  void frame() { app_->tickFrame(); }
  // Resizes the window as a window manager would and lets the application draw a few frames at the size.
  void resizeWindow(int width, int height) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), width, height);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(GetScreenWidth(), width);
    ASSERT_EQ(GetScreenHeight(), height);
  }
  // The application's screen as it draws it now, over the frame's clear colour.
  std::unique_ptr<platform_test::ScreenCapture> drawScreen() {
    BeginDrawing();
    ClearBackground(Color{12, 16, 24, 255});
    app_->drawAppState();
    auto capture = std::make_unique<platform_test::ScreenCapture>();
    EndDrawing();
    return capture;
  }
  void tap(SDL_Scancode scancode) {
    tapKey(scancode, [this] { frame(); });
  }
  void restartRoundWithSeed(std::uint64_t seed) { testing_support::restartRoundWithSeed(*app_, seed); }

  TemporaryConfigHome config_home_;
  std::unique_ptr<ClientApp> app_;
  bool initialized_ = false;
};

}  // namespace quorvantile::testing_support
