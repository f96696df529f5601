// The binding and gamepad console commands typed into a real console, with the pads given as a frame's
// input snapshot, every change saved to a real input configuration file and read back from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_permissions_enforced.h"
#include "gamepad_mapping_presets.h"
#include "input_commands_fixture.h"
#include "input_config.h"
#include "raylib.h"

namespace quorvantile {
namespace {

// The reply of pad_find_active, pad_use_active_p2 and pad_device_p2 active when no pad of the
// frame has a pressed button or an axis past the activity threshold.
constexpr std::string_view kNoActivePad =
    "no active gamepad detected; move an axis or hold a button while running the command";

TEST_F(InputCommandsTest, KeyBindingsAreCheckedByWordCountThenActionThenKeyAndSavedAtOnce) {
  // Checks run word count, then action, then key: "bind fire b" fails on the action, and "bind
  // primary b" passes it only to fail on the key. Case and hyphens are accepted ("Left-Ctrl" is
  // LeftCtrl), "secondary" names ability_1, and replies use the canonical names.
  expectReplies({
      {"bind", {false, "usage: bind <action> <key>"}},
      {"bind primary z x", {false, "usage: bind <action> <key>"}},
      {"bind_p2 primary", {false, "usage: bind_p2 <action> <key>"}},
      {"bind fire b", {false, "unknown action"}},
      {"bind primary b", {false, "unknown key"}},
      {"bind Primary Left-Ctrl", {true, "primary = LeftCtrl"}},
      {"bind_p2 secondary TAB", {true, "p2 ability_1 = Tab"}},
      {"bind console-toggle backtick", {true, "console_toggle = `"}},
  });
  // No save is called here: each successful bind has already written the file that savedConfig
  // reads back.
  EXPECT_EQ(controls_->keyFor(ControlAction::Primary), KEY_LEFT_CONTROL);
  EXPECT_EQ(controls_player_two_.keyFor(ControlAction::Ability1), KEY_TAB);
  const InputConfigSnapshot saved = savedConfig();
  EXPECT_EQ(saved.player_one_keys[static_cast<std::size_t>(ControlAction::Primary)], KEY_LEFT_CONTROL);
  EXPECT_EQ(saved.player_two_keys[static_cast<std::size_t>(ControlAction::Ability1)], KEY_TAB);

  // Unlike bind, the reset commands take extra words without complaint.
  expectReplies({{"bind_defaults extra words", {true, "bindings reset to defaults"}},
                 {"bind_defaults_p2", {true, "p2 bindings reset to defaults"}}});
  EXPECT_EQ(*controls_, ControlMap());
  EXPECT_EQ(controls_player_two_, ControlMap(true));
  // Z is player one's default primary key, so the file holds the defaults again.
  EXPECT_EQ(savedConfig().player_one_keys[static_cast<std::size_t>(ControlAction::Primary)], KEY_Z);
}

TEST_F(InputCommandsTest, BindingListsNameEveryKeyAndPlayerTwosPad) {
  // The argument is ignored; each action is listed in a fixed order with its key's display name.
  const Reply one = run("binds anything");
  EXPECT_TRUE(one.success);
  EXPECT_EQ(one.output,
            "bindings\n - move_left: Left\n - move_right: Right\n - move_up: Up\n - move_down: Down\n"
            " - primary: Z\n - send_garbage: F\n - ability_1: X\n - ability_2: C\n - ability_3: V\n"
            " - menu_up: Up\n - menu_down: Down\n - menu_confirm: Z\n - menu_cancel: X\n - console_toggle: `");
  // A negative preferred pad prints as auto, and an unset move_y axis as unknown.
  gamepad_.preferred_gamepad = -1;
  gamepad_.move_y_axis = -1;
  const Reply two = run("binds_p2");
  // Player two's list drops the menu and console entries and adds the pad device, axes and each
  // pad binding, an axis binding with its sign.
  EXPECT_EQ(two.output,
            "p2 bindings\n - move_left: A\n - move_right: D\n - move_up: W\n - move_down: S\n"
            " - primary: LeftCtrl\n - send_garbage: G\n - ability_1: Q\n - ability_2: E\n - ability_3: R\n"
            " - pad_device: auto\n - pad_move_axes: left_x/unknown\n - pad_fire: b\n - pad_focus_button: l1\n"
            " - pad_focus_axis: +left_trigger\n - pad_garbage: r1\n - pad_ability_1: y\n - pad_ability_2: x\n"
            " - pad_ability_3: a");
}

TEST_F(InputCommandsTest, WithoutPadsOnlyTheAutomaticDeviceCanBeChosen) {
  // With no pad in the frame, pad_status fails with or without an index and every way of picking
  // the active pad fails; only auto needs no pad.
  expectReplies({
      {"pads", {true, "gamepads\n - none"}},
      {"pad_status", {false, "no gamepad available at that index"}},
      {"pad_status 0", {false, "no gamepad available at that index"}},
      {"pad_find_active", {false, std::string(kNoActivePad)}},
      {"pad_use_active_p2", {false, std::string(kNoActivePad)}},
      {"pad_device_p2 active", {false, std::string(kNoActivePad)}},
      {"pad_device_p2 auto", {true, "p2 gamepad device = auto"}},
  });
  EXPECT_EQ(gamepad_.preferred_gamepad, -1);
  EXPECT_EQ(savedConfig().player_two_gamepad_config.preferred_gamepad, -1);
}

TEST_F(InputCommandsTest, PadListAndStatusDescribeThePadsOfTheFrame) {
  GamepadFrameState& pad = plugPad(1, "Pad One");
  // Axis 1 at 0.03 is left out while -0.5 and 1.0 are shown, so only axes moved far enough are
  // listed; buttons 7 and 15 print as a and start.
  pad.axes = {-0.5f, 0.03f, 0.0f, 1.0f, 0.0f, 0.0f};
  pad.buttons_down.set(7);
  pad.buttons_down.set(15);
  frame_.last_gamepad_button_pressed = 15;
  gamepad_.preferred_gamepad = 3;  // not plugged in: player two falls back to pad 1
  const std::string pad_one_status =
      "gamepad 1: Pad One\naxis_count: 6\nlast_button: start\nbuttons_down: a, start\naxes: left_x=-0.50, "
      "right_y=1.00";
  // Only leading digits count, so "1abc" is pad 1, and a number past int range fails like a word.
  // Without an index pad_status describes the pad marked [viewer], here pad 1, the only one
  // plugged while the viewer's index is still -1.
  expectReplies({
      {"pads", {true, "gamepads\n - 1: Pad One [p2] [viewer]"}},
      {"pad_status 1abc", {true, pad_one_status}},
      {"pad_status", {true, pad_one_status}},
      {"pad_status x", {false, "gamepad index must be an integer"}},
      {"pad_status 99999999999", {false, "gamepad index must be an integer"}},
      {"pad_status -1", {false, "no gamepad available at that index"}},
      {"pad_status 2", {false, "no gamepad available at that index"}},
      {"pad_status 1 2", {false, "usage: pad_status [index]"}},
  });
  // With pad 0 plugged and the viewer on it, the [viewer] mark and the default status move to pad
  // 0, while pad 1, now plugged and preferred, keeps [p2].
  plugPad(0, "Pad Zero");
  pad.buttons_down.reset();
  // A last button of 0 reads as none, as does a pad with no buttons held or axes moved.
  frame_.last_gamepad_button_pressed = 0;
  viewer_.setGamepadIndex(0);
  gamepad_.preferred_gamepad = 1;
  expectReplies({
      {"pads", {true, "gamepads\n - 0: Pad Zero [viewer]\n - 1: Pad One [p2]"}},
      {"pad_status", {true, "gamepad 0: Pad Zero\naxis_count: 6\nlast_button: none\nbuttons_down: none\naxes: none"}},
  });
}

TEST_F(InputCommandsTest, TheActivePadIsTheFirstWithAButtonOrAFarEnoughAxis) {
  plugPad(0, "Resting");
  GamepadFrameState& moving = plugPad(2, "Moving");
  frame_.gamepads[0].axes[0] = 0.19f;  // noise below the activity threshold
  // At -0.2, axis 3 counts as active, so the threshold lies between 0.19 and 0.2 in size and
  // covers negative moves; pad 2 wins though pad 0 comes first.
  moving.axes[3] = -0.2f;
  expectReplies({
      {"pad_find_active", {true, "active gamepad 2: Moving"}},
      {"pad_use_active_p2", {true, "p2 gamepad device = 2: Moving"}},
  });
  EXPECT_EQ(savedConfig().player_two_gamepad_config.preferred_gamepad, 2);
  // A pressed button makes pad 0 active, and being first it now wins over pad 2, whose axis is
  // still moved.
  frame_.gamepads[0].buttons_pressed.set(13);
  // Only leading digits count ("3x" is 3); an unplugged index is accepted and a negative one kept
  // as typed.
  expectReplies({{"pad_device_p2 active", {true, "p2 gamepad device = 0: Resting"}},
                 {"pad_device_p2 3x", {true, "p2 gamepad device = 3"}},
                 {"pad_device_p2 -2", {true, "p2 gamepad device = -2"}},
                 {"pad_device_p2 three", {false, "gamepad index must be an integer, auto, or active"}},
                 {"pad_device_p2", {false, "usage: pad_device_p2 <index|auto|active>"}}});
  EXPECT_EQ(gamepad_.preferred_gamepad, -2);
  // Any negative device is automatic, and the file says so.
  EXPECT_EQ(savedConfig().player_two_gamepad_config.preferred_gamepad, -1);
}

TEST_F(InputCommandsTest, PadBindingsAndAxesAreCheckedBindingWordFirstAndSavedAtOnce) {
  const std::string bind_usage =
      "usage: pad_bind_p2 <fire|focus_button|focus_axis|garbage|ability_1|ability_2|ability_3> <binding>";
  // Word count comes first, then the binding word, then the action: "jump a/b/x" fails on the
  // binding, and only "jump a" reaches the unknown action. Action names are case-sensitive ("Fire"
  // fails); for pad_axis_p2 the axis word is likewise checked before the target.
  expectReplies({
      {"pad_bind_p2 fire", {false, bind_usage}},
      {"pad_bind_p2 fire a b", {false, bind_usage}},
      {"pad_bind_p2 jump a/b/x",
       {false, "unknown pad binding; use button names like a/b/x/y/l1/r1 or axes like +rt/-ly"}},
      {"pad_bind_p2 fire +a", {false, "unknown pad binding; use button names like a/b/x/y/l1/r1 or axes like +rt/-ly"}},
      {"pad_bind_p2 jump a", {false, "unknown p2 pad action"}},
      {"pad_bind_p2 Fire a", {false, "unknown p2 pad action"}},
      {"pad_bind_p2 focus_axis -rt", {true, "p2 focus_axis = -right_trigger"}},
      {"pad_bind_p2 fire -a", {true, "p2 fire = a"}},
      {"pad_bind_p2 garbage OFF", {true, "p2 garbage = none"}},
      {"pad_axis_p2 move_x", {false, "usage: pad_axis_p2 <move_x|move_y> <axis|none>"}},
      {"pad_axis_p2 move_z banana", {false, "unknown axis; use left_x, left_y, right_x, right_y, lt, rt, or none"}},
      {"pad_axis_p2 move_z lx", {false, "unknown axis target"}},
      {"pad_axis_p2 move_x None", {false, "unknown axis; use left_x, left_y, right_x, right_y, lt, rt, or none"}},
      {"pad_axis_p2 move_x none", {true, "p2 move_x axis updated"}},
      {"pad_axis_p2 move_y RY", {true, "p2 move_y axis updated"}},
  });
  // -rt is axis 5 in the negative direction, a is button 7 and an unbound binding has index -1,
  // each with 0.5; RY is axis 3 and none clears move_x to -1.
  EXPECT_EQ(gamepad_.focus_axis, (GamepadBinding{GamepadBindingKind::AxisNegative, 5, 0.5f}));
  EXPECT_EQ(gamepad_.fire, (GamepadBinding{GamepadBindingKind::Button, 7, 0.5f}));
  EXPECT_EQ(gamepad_.garbage, (GamepadBinding{GamepadBindingKind::None, -1, 0.5f}));
  EXPECT_EQ(gamepad_.move_x_axis, -1);
  EXPECT_EQ(gamepad_.move_y_axis, 3);
  // The file read back matches memory with no save called in between.
  const GamepadInputConfig saved = savedConfig().player_two_gamepad_config;
  EXPECT_EQ(saved.focus_axis, gamepad_.focus_axis);
  EXPECT_EQ(saved.fire, gamepad_.fire);
  EXPECT_EQ(saved.garbage, gamepad_.garbage);
  EXPECT_EQ(saved.move_x_axis, -1);
  EXPECT_EQ(saved.move_y_axis, 3);

  EXPECT_EQ(run("pad_bind_defaults_p2").output, "p2 gamepad bindings reset to defaults");
  // The pad reset restores the whole player two pad configuration, axes included.
  EXPECT_EQ(gamepad_, defaultPlayerTwoGamepadConfig());
  EXPECT_EQ(savedConfig().player_two_gamepad_config.fire, defaultPlayerTwoGamepadConfig().fire);
}

TEST_F(InputCommandsTest, AFailedSaveIsTheCommandsFailureAndTheChangeStays) {
  // A plain file where the configuration directory belongs: the store cannot create the directory.
  std::filesystem::create_directories(config_home_.path());
  { std::ofstream(config_home_.configDirectory()) << "in the way"; }
  const Reply reply = run("pad_axis_p2 move_x none");
  // The command fails with the store's own error, yet the cleared axis is not undone.
  EXPECT_FALSE(reply.success);
  EXPECT_EQ(reply.output, "failed to create input config directory");
  EXPECT_EQ(gamepad_.move_x_axis, -1);
}

TEST_F(InputCommandsTest, ASaveSkippedForAFileLeftAsItIsSaysTheChangeHoldsForThisRunOnly) {
  // The user's file exists but cannot be opened, so the settings load fails.
  const std::filesystem::path file = inputConfigFilePath();
  const std::string text = "# the user's own keys\n";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
  std::filesystem::permissions(file, std::filesystem::perms::none);
  {
    testing_support::FilePermissionsEnforced enforced;
    std::string error;
    // This failed load marks the file as left alone: each command below changes memory but reports
    // that nothing was saved.
    ASSERT_FALSE(settings_.load(error));
  }
  const Reply skipped{false,
                      "input_config.txt could not be read at start-up, so the change holds for this run only "
                      "and was not saved"};
  struct Case {
    const char* line;
    std::function<bool()> changed;
  };
  // Each listed saving command comes with a check that its change still took effect in memory.
  const Case cases[] = {
      {"bind primary q", [this] { return controls_->keyFor(ControlAction::Primary) == KEY_Q; }},
      {"bind_p2 primary e", [this] { return controls_player_two_.keyFor(ControlAction::Primary) == KEY_E; }},
      {"pad_device_p2 auto", [this] { return gamepad_.preferred_gamepad == -1; }},
      {"pad_bind_p2 fire x", [this] { return gamepad_.fire == makeButtonBinding(8); }},
      {"pad_axis_p2 move_x none", [this] { return gamepad_.move_x_axis == -1; }},
      {"bind_defaults", [this] { return *controls_ == ControlMap(); }},
      {"bind_defaults_p2", [this] { return controls_player_two_ == ControlMap(true); }},
      {"pad_bind_defaults_p2", [this] { return gamepad_ == defaultPlayerTwoGamepadConfig(); }},
  };
  for (const Case& c : cases) {
    const Reply reply = run(c.line);
    EXPECT_EQ(reply.output, skipped.output) << c.line;
    EXPECT_EQ(reply.success, skipped.success) << c.line;
    EXPECT_TRUE(c.changed()) << c.line;
  }
  // Read permission returns only to compare: the file still holds the user's text, so no command
  // wrote it.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(InputCommandsTest, MappingPresetsAreFoundByAnyOfTheirNormalisedAliases) {
  struct Case {
    const char* name;
    const char* guid;  // the start of the mapping line, or null for no preset
  };
  // Aliases match ignoring case, hyphens, underscores and blanks, so a full device name also finds
  // its preset; a dot is not dropped, so "innex.snes" finds nothing, nor do "snes" or the empty
  // name.
  for (auto [name, guid] : {Case{"2in1", "030000008f0e00000300000009010000,2In1 USB Joystick,"},
                            {"2In1 USB-Joystick", "030000008f0e00000300000009010000,"},
                            {"INNEX_SNES", "030026a0921200006653000003020000,INNEX SNES Controller USB,"},
                            {"innex-snes", "030026a0921200006653000003020000,"},
                            {"Innex", "030026a0921200006653000003020000,"},
                            {"innex snes controller usb", "030026a0921200006653000003020000,"},
                            {"GreenAsia", "030000008f0e00000300000007010000,GreenAsia Inc. USB Joystick,"},
                            {"twin_usb_joystick", "03000000100800000100000000000000,Twin USB Joystick,"},
                            {"RetroLink", "03000000790000001100000006010000,Retrolink SNES Controller,"},
                            {"iBuffalo-SNES", "03000000830500006020000000000000,iBuffalo USB 2-axis 8-button Gamepad,"},
                            {"ibuffalousb2axis8buttongamepad", "03000000830500006020000000000000,"},
                            {"snes", nullptr},
                            {"innex.snes", nullptr},
                            {"", nullptr}}) {
    const std::optional<std::string_view> mapping = builtInMappingPreset(name);
    if (guid == nullptr) {
      EXPECT_FALSE(mapping) << name;
      continue;
    }
    ASSERT_TRUE(mapping) << name;
    // Only the start of the line is compared: the GUID and, where given, the device name.
    EXPECT_TRUE(mapping->starts_with(guid)) << name;
    // Each found preset must end with the Mac OS X platform field and its trailing comma.
    EXPECT_TRUE(mapping->ends_with(",platform:Mac OS X,")) << name;
  }
  // The preset named by kStartupMappingPreset must be built in.
  EXPECT_TRUE(builtInMappingPreset(kStartupMappingPreset));
}

}  // namespace
}  // namespace quorvantile
