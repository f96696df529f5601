#pragma once

// The binding and gamepad console commands on a console of their own, with the pads given as a frame's
// input snapshot and every change saved to a real input configuration file in a temporary
// configuration home. The tests without a window and the one with a window share it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding_commands.h"
#include "common/config_home.h"
#include "common/console_reply.h"
#include "console.h"
#include "gamepad_commands.h"
#include "input_config.h"
#include "input_settings.h"
#include "log.h"
#include "raylib.h"

namespace quorvantile {

class InputCommandsTest : public ::testing::Test {
 protected:
  using Reply = testing_support::ConsoleReply;

  InputCommandsTest() {
    logger_.addSink(sink_);
    registerBindingConsoleCommands(console_, settings_);
    GamepadCommandTargets pads;
    pads.settings = &settings_;
    pads.frame_input = [this]() -> const FrameInput& { return frame_; };
    pads.set_gamepad_mappings = [](const std::string& mappings) { return SetGamepadMappings(mappings.c_str()); };
    pads.pad_viewer = &viewer_;
    registerGamepadConsoleCommands(console_, pads);
    console_.toggleVisible();
  }

  // What the file on disk holds, read into fresh defaults.
  InputConfigSnapshot savedConfig() const {
    InputConfigSnapshot snapshot = captureInputConfigSnapshot(ControlMap(), ControlMap(true), GamepadInputConfig{},
                                                              PlayerPrimaryShotKind::Straight);
    std::string error;
    EXPECT_TRUE(InputConfigStore{}.load(inputConfigFilePath(), snapshot, error)) << error;
    return snapshot;
  }

  // Runs one line; the reply is every line the console echoed for it, joined, and whether it succeeded.
  Reply run(std::string_view line) {
    const std::size_t before = sink_->lines().size();
    ConsoleFrameInput input;
    for (char c : line) input.characters.push_back(static_cast<unsigned char>(c));
    input.enter_pressed = true;
    console_.handleInput(input);
    return testing_support::consoleReplyAfter(sink_->lines(), before);
  }

  void expectReplies(const std::vector<std::pair<std::string, Reply>>& cases) {
    for (const auto& [line, expected] : cases) {
      const Reply reply = run(line);
      EXPECT_EQ(reply.output, expected.output) << line;
      EXPECT_EQ(reply.success, expected.success) << line;
    }
  }

  GamepadFrameState& plugPad(int index, const char* name) {
    GamepadFrameState& pad = frame_.gamepads[static_cast<std::size_t>(index)];
    pad.available = true;
    pad.name = name;
    pad.axis_count = 6;
    return pad;
  }

  testing_support::TemporaryConfigHome config_home_;
  Logger logger_;
  std::shared_ptr<ConsoleBufferSink> sink_ = std::make_shared<ConsoleBufferSink>(LogLevel::Error);
  // The settings as the application holds them, saved to the input configuration file of the
  // temporary configuration home after every change.
  InputSettings settings_{logger_};
  const std::shared_ptr<ControlMap>& controls_ = settings_.sharedControls();
  InGameConsole console_{logger_, sink_, controls_};
  ControlMap& controls_player_two_ = settings_.controlsPlayerTwo();
  GamepadInputConfig& gamepad_ = settings_.playerTwoGamepad();
  FrameInput frame_;
  // The viewer as the command set sees it; the application's keeps and restores its state around it.
  struct Viewer final : PadViewerControl {
    bool active() const override { return active_; }
    std::int32_t gamepadIndex() const override { return index_; }
    void setGamepadIndex(std::int32_t index) override { index_ = index; }
    void enter() override { active_ = true; }
    void leave() override { active_ = false; }
    bool active_ = false;
    std::int32_t index_ = -1;
  } viewer_;
};

}  // namespace quorvantile
