/*
 * Tests the input configuration layer: gamepad button and axis names, binding text such as
 * `+left_trigger`, shot-kind parsing, snapshots that gather two key maps, the player-two pad
 * config and the equipped shot, and InputConfigStore's text file. The file tests build a snapshot
 * with captureInputConfigSnapshot, then save it or write a file by hand, load it into another
 * snapshot and compare the two. Loading edits only the fields named by lines it can read. For that
 * reason most tests start from defaultSnapshot and spell out the one change they expect. The
 * fixture gives each test a fresh temporary directory.
 */
#include "input_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/file_permissions_enforced.h"
#include "common/scoped_environment.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;
using testing_support::writeWholeFile;

// Baseline for the file tests: two freshly built key maps (the one built with true supplies the p2
// keys seen in the saved file), the default pad config and the straight shot.
InputConfigSnapshot defaultSnapshot() {
  return captureInputConfigSnapshot(ControlMap(), ControlMap(true), defaultPlayerTwoGamepadConfig(),
                                    PlayerPrimaryShotKind::Straight);
}

// Indexes a key array by action through actionIndex and returns a reference, so tests can read or
// assign one action's key without knowing its raw index.
int& keyOf(std::array<int, ControlMap::kActionCount>& keys, ControlAction action) {
  return keys[static_cast<std::size_t>(ControlMap::actionIndex(action))];
}

// Pins every default of the pad config; the button and axis numbers here reappear as names in the
// saved-file test below.
TEST(GamepadConfig, Defaults) {
  const GamepadInputConfig config = defaultPlayerTwoGamepadConfig();
  EXPECT_EQ(config.preferred_gamepad, 0);
  EXPECT_EQ(config.move_x_axis, 0);
  EXPECT_EQ(config.move_y_axis, 1);
  EXPECT_FLOAT_EQ(config.axis_deadzone, 0.2f);
  EXPECT_EQ(config.dpad_left_button, 4);
  EXPECT_EQ(config.dpad_right_button, 2);
  EXPECT_EQ(config.dpad_up_button, 1);
  EXPECT_EQ(config.dpad_down_button, 3);
  EXPECT_EQ(config.fire, makeButtonBinding(6));
  EXPECT_EQ(config.focus_button, makeButtonBinding(9));
  EXPECT_EQ(config.focus_axis, makeAxisPositiveBinding(4, 0.25f));
  EXPECT_EQ(config.garbage, makeButtonBinding(11));
  EXPECT_EQ(config.ability1, makeButtonBinding(5));
  EXPECT_EQ(config.ability2, makeButtonBinding(8));
  EXPECT_EQ(config.ability3, makeButtonBinding(7));
}

TEST(GamepadNames, ButtonNamesRoundTripAndAliases) {
  const char* names[] = {"dpad_up",   "dpad_right", "dpad_down", "dpad_left", "y",    "b",     "a",      "x",     "l1",
                         "l2_button", "r1",         "r2_button", "select",    "home", "start", "lstick", "rstick"};
  // Buttons are numbered 1 to 17 while the array starts at 0, hence button - 1; each name must
  // also parse back to its number.
  for (int button = 1; button <= 17; ++button) {
    EXPECT_EQ(gamepadButtonName(button), names[button - 1]);
    EXPECT_EQ(parseGamepadButtonName(names[button - 1]), button) << names[button - 1];
  }
  // 0 and 18 are the nearest values outside the range; all four print as unknown.
  for (int outside : {0, 18, -1, 1000}) {
    EXPECT_EQ(gamepadButtonName(outside), "unknown") << outside;
  }
  struct Case {
    const char* name;
    std::optional<int> button;
  };
  // Parsing tolerates any case, hyphens and spaces ("L2 Button" finds l2_button) and takes aliases
  // such as LB, rb, back and Guide. The word unknown does not parse, though out-of-range buttons
  // print it; lt is an axis, not a button.
  for (auto [name, button] : {Case{"DUp", 1},
                              {"d-right", 2},
                              {"ddown", 3},
                              {"DLEFT", 4},
                              {"LB", 9},
                              {"rb", 11},
                              {"back", 13},
                              {"Guide", 14},
                              {"L2 Button", 10},
                              {"Dpad-Up", 1},
                              {"unknown", std::nullopt},
                              {"lt", std::nullopt},
                              {"", std::nullopt}}) {
    EXPECT_EQ(parseGamepadButtonName(name), button) << name;
  }
}

TEST(GamepadNames, AxisNamesRoundTripAndShortForms) {
  const char* names[] = {"left_x", "left_y", "right_x", "right_y", "left_trigger", "right_trigger"};
  // Axes run from 0 to 5 with no offset, unlike buttons.
  for (int axis = 0; axis <= 5; ++axis) {
    EXPECT_EQ(gamepadAxisName(axis), names[axis]);
    EXPECT_EQ(parseGamepadAxisName(names[axis]), axis);
  }
  EXPECT_EQ(gamepadAxisName(6), "unknown");
  EXPECT_EQ(gamepadAxisName(-1), "unknown");
  struct Case {
    const char* name;
    std::optional<int> axis;
  };
  // Short forms such as LX and lt and spaced forms such as Left Trigger parse in any case; a
  // button name such as a is not an axis.
  for (auto [name, axis] : {Case{"LX", 0},
                            {"ly", 1},
                            {"rx", 2},
                            {"RY", 3},
                            {"lt", 4},
                            {"rt", 5},
                            {"Left Trigger", 4},
                            {"a", std::nullopt},
                            {"none", std::nullopt}}) {
    EXPECT_EQ(parseGamepadAxisName(name), axis) << name;
  }
}

TEST(GamepadNames, PrimaryShotKinds) {
  struct Case {
    const char* name;
    std::optional<PlayerPrimaryShotKind> kind;
  };
  // " w-i_de" shows that a leading space, hyphens and underscores are all passed over; a name
  // outside the three kinds gives nullopt.
  for (auto [name, kind] : {Case{"straight", PlayerPrimaryShotKind::Straight},
                            {"HOMING", PlayerPrimaryShotKind::Homing},
                            {" w-i_de", PlayerPrimaryShotKind::Wide},
                            {"laser", std::nullopt},
                            {"", std::nullopt}}) {
    EXPECT_EQ(parsePrimaryShotKind(name), kind) << name;
  }
}

TEST(GamepadBindingText, Parse) {
  using K = GamepadBindingKind;
  struct Case {
    const char* text;
    std::optional<GamepadBinding> binding;
  };
  // A leading - or + turns an axis name into a directional binding. Before a button name, - is
  // accepted and dropped ("-a" gives button 7) while + is refused. Every parsed binding carries
  // threshold 0.5. OFF and none give kind None with index -1. A bare sign or empty text gives
  // nullopt.
  for (auto [text, binding] : {
           Case{"-rt", GamepadBinding{K::AxisNegative, 5, 0.5f}},
           {"+left_trigger", GamepadBinding{K::AxisPositive, 4, 0.5f}},
           {"  +LX  ", GamepadBinding{K::AxisPositive, 0, 0.5f}},
           {"-a", GamepadBinding{K::Button, 7, 0.5f}},
           {"a", GamepadBinding{K::Button, 7, 0.5f}},
           {"LB", GamepadBinding{K::Button, 9, 0.5f}},
           {"OFF", GamepadBinding{K::None, -1, 0.5f}},
           {"none", GamepadBinding{K::None, -1, 0.5f}},
           {"+a", std::nullopt},
           {"banana", std::nullopt},
           {"-", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(parseGamepadBindingSpec(text), binding) << text;
  }
}

TEST(GamepadBindingText, DescribeAndReadBack) {
  using K = GamepadBindingKind;
  struct Case {
    GamepadBinding binding;
    const char* text;
  };
  // The text names only the kind and index, so the 0.25 threshold is not printed. Out-of-range
  // button 40 and a kind value outside the enum both print unknown.
  for (auto [binding, text] : {Case{{K::None, -1, 0.5f}, "none"},
                               {{K::Button, 11, 0.5f}, "r1"},
                               {{K::AxisPositive, 4, 0.25f}, "+left_trigger"},
                               {{K::AxisNegative, 3, 0.5f}, "-right_y"},
                               {{K::Button, 40, 0.5f}, "unknown"},
                               {{static_cast<K>(9), 1, 0.5f}, "unknown"}}) {
    EXPECT_EQ(describeGamepadBinding(binding), text);
  }
  // Each button's description parses back to the same binding.
  for (int button = 1; button <= 17; ++button) {
    EXPECT_EQ(parseGamepadBindingSpec(describeGamepadBinding(makeButtonBinding(button))), makeButtonBinding(button));
  }
}

TEST(InputConfigSnapshotTest, CaptureAndApply) {
  ControlMap one;
  ControlMap two(true);
  ASSERT_TRUE(one.bind(ControlAction::Primary, 32));
  GamepadInputConfig pad;
  pad.preferred_gamepad = 3;
  const InputConfigSnapshot snapshot = captureInputConfigSnapshot(one, two, pad, PlayerPrimaryShotKind::Wide);
  // Index 4 holds Primary, since one.bind put 32 there; player two's slot keeps the default of the
  // layout built with true.
  EXPECT_EQ(snapshot.player_one_keys[4], 32);
  EXPECT_EQ(snapshot.player_two_keys[4], 341);
  EXPECT_EQ(snapshot.player_two_gamepad_config.preferred_gamepad, 3);
  EXPECT_EQ(snapshot.equipped_primary_shot, PlayerPrimaryShotKind::Wide);

  // The two edits on this copy check that apply skips keys below 1 and takes any other value.
  InputConfigSnapshot changed = snapshot;
  changed.player_one_keys[0] = 0;     // below 1: keeps the binding
  changed.player_two_keys[13] = 344;  // a real change
  ControlMap target_one;
  ControlMap target_two(true);
  GamepadInputConfig target_pad;
  PlayerPrimaryShotKind target_shot = PlayerPrimaryShotKind::Straight;
  applyInputConfigSnapshot(changed, target_one, target_two, target_pad, target_shot);
  // The 0 at index 0 was skipped, so target_one keeps its own default MoveLeft key.
  EXPECT_EQ(target_one.keyFor(ControlAction::MoveLeft), 263);
  EXPECT_EQ(target_one.keyFor(ControlAction::Primary), 32);
  // Index 13 is ConsoleToggle, so the 344 written there arrives.
  EXPECT_EQ(target_two.keyFor(ControlAction::ConsoleToggle), 344);
  // The pad config is copied whole, preferred device 3 included.
  EXPECT_EQ(target_pad, pad);
  EXPECT_EQ(target_shot, PlayerPrimaryShotKind::Wide);
}

// dir_ is declared before file_, so it is built first and file_ can use its path. file_ sits in a
// nested folder that does not exist yet, so save must create parent directories.
class InputConfigFileTest : public ::testing::Test {
 protected:
  TempDirectory dir_;
  std::filesystem::path file_ = dir_.path() / "nested" / "input_config.txt";
  InputConfigStore store_;
};

TEST_F(InputConfigFileTest, PathLivesInTheConfigurationDirectory) {
  // ScopedEnvironment sets XDG_CONFIG_HOME for this scope only; the expected path is that
  // directory plus quorvantile/input_config.txt.
  ScopedEnvironment xdg("XDG_CONFIG_HOME", "/xdg");
  EXPECT_EQ(inputConfigFilePath(), std::filesystem::path("/xdg/quorvantile/input_config.txt"));
}

TEST_F(InputConfigFileTest, SaveWritesTheDefaultsInOrder) {
  // The stale message checks that a successful save empties error.
  std::string error = "stale";
  ASSERT_TRUE(store_.save(file_, defaultSnapshot(), error)) << error;
  EXPECT_TRUE(error.empty());
  // Lines go action by action, p1 before p2, then the pad, then equipment. Pad bindings use
  // describeGamepadBinding text, axes use axis names, and the focus axis threshold follows on its
  // own line. The deadzone and d-pad buttons are not written.
  EXPECT_EQ(readWholeFile(file_),
            "p1.move_left=Left\np2.move_left=A\n"
            "p1.move_right=Right\np2.move_right=D\n"
            "p1.move_up=Up\np2.move_up=W\n"
            "p1.move_down=Down\np2.move_down=S\n"
            "p1.primary=Z\np2.primary=LeftCtrl\n"
            "p1.send_garbage=F\np2.send_garbage=G\n"
            "p1.ability_1=X\np2.ability_1=Q\n"
            "p1.ability_2=C\np2.ability_2=E\n"
            "p1.ability_3=V\np2.ability_3=R\n"
            "p1.menu_up=Up\np2.menu_up=W\n"
            "p1.menu_down=Down\np2.menu_down=S\n"
            "p1.menu_confirm=Z\np2.menu_confirm=LeftCtrl\n"
            "p1.menu_cancel=X\np2.menu_cancel=Q\n"
            "p1.console_toggle=`\np2.console_toggle=`\n"
            "p2pad.device=0\n"
            "p2pad.move_x_axis=left_x\n"
            "p2pad.move_y_axis=left_y\n"
            "p2pad.fire=b\n"
            "p2pad.focus_button=l1\n"
            "p2pad.focus_axis=+left_trigger\n"
            "p2pad.focus_axis_threshold=0.25\n"
            "p2pad.garbage=r1\n"
            "p2pad.ability1=y\n"
            "p2pad.ability2=x\n"
            "p2pad.ability3=a\n"
            "equipment.primary_shot=straight\n");
}

// Whatever is saved reads back as saved: the grave accent toggle, keypad Enter, the focus axis's
// threshold, automatic device choice and cleared axes included.
TEST_F(InputConfigFileTest, SaveThenLoadGivesBackWhatWasSaved) {
  InputConfigSnapshot saved = defaultSnapshot();
  keyOf(saved.player_one_keys, ControlAction::MenuConfirm) = 335;
  keyOf(saved.player_two_keys, ControlAction::ConsoleToggle) = 259;
  GamepadInputConfig& pad = saved.player_two_gamepad_config;
  // -1 is what device=auto loads as, and -1 on an axis is what none loads as.
  pad.preferred_gamepad = -1;
  pad.move_y_axis = -1;
  pad.fire = GamepadBinding{GamepadBindingKind::AxisNegative, 5, 0.75f};
  pad.garbage = GamepadBinding{GamepadBindingKind::None, -1, 0.5f};
  saved.equipped_primary_shot = PlayerPrimaryShotKind::Homing;

  for (const InputConfigSnapshot& original : {defaultSnapshot(), saved}) {
    std::string error;
    ASSERT_TRUE(store_.save(file_, original, error)) << error;
    // Load into a snapshot that differs everywhere the file speaks.
    ControlMap scrambled_one(true);
    ControlMap scrambled_two;
    ASSERT_TRUE(scrambled_one.bind(ControlAction::ConsoleToggle, 32));
    ASSERT_TRUE(scrambled_two.bind(ControlAction::ConsoleToggle, 32));
    GamepadInputConfig scrambled_pad;
    scrambled_pad.preferred_gamepad = 2;
    scrambled_pad.move_x_axis = 3;
    scrambled_pad.move_y_axis = 2;
    // Every pad binding becomes button 17, which neither the default pad nor the modified one
    // uses.
    for (GamepadBinding* binding :
         {&scrambled_pad.fire, &scrambled_pad.focus_button, &scrambled_pad.focus_axis, &scrambled_pad.garbage,
          &scrambled_pad.ability1, &scrambled_pad.ability2, &scrambled_pad.ability3}) {
      *binding = makeButtonBinding(17);
    }
    // Wide differs from both the straight and the homing shot being saved.
    InputConfigSnapshot loaded =
        captureInputConfigSnapshot(scrambled_one, scrambled_two, scrambled_pad, PlayerPrimaryShotKind::Wide);
    // The saved file names every field, so every scrambled value must be overwritten.
    ASSERT_TRUE(store_.load(file_, loaded, error));
    EXPECT_EQ(loaded, original);
    // The threshold travels as text; this compares it within float tolerance.
    EXPECT_FLOAT_EQ(loaded.player_two_gamepad_config.focus_axis.threshold,
                    original.player_two_gamepad_config.focus_axis.threshold);
  }
}

// Each key with a name survives the file in every action of either player.
TEST_F(InputConfigFileTest, EveryNamedKeySurvivesSaveAndLoad) {
  int named = 0;
  // Scans codes 1 to 1023 and keeps only those keyName knows, skipping Unknown.
  for (int code = 1; code < 1024; ++code) {
    if (ControlMap::keyName(code) == "Unknown") {
      continue;
    }
    ++named;
    InputConfigSnapshot saved = defaultSnapshot();
    // One code in every action of both players at once: actions sharing a key must still save and
    // load.
    saved.player_one_keys.fill(code);
    saved.player_two_keys.fill(code);
    std::string error;
    ASSERT_TRUE(store_.save(file_, saved, error)) << error;
    InputConfigSnapshot loaded = defaultSnapshot();
    // Starts from a different code (65 when the code under test is 32) so a load that changed
    // nothing cannot pass.
    loaded.player_one_keys.fill(code == 32 ? 65 : 32);
    loaded.player_two_keys.fill(code == 32 ? 65 : 32);
    ASSERT_TRUE(store_.load(file_, loaded, error));
    EXPECT_EQ(loaded, saved) << ControlMap::keyName(code);
  }
  // Exactly 26 codes in the scanned range have names.
  EXPECT_EQ(named, 26);
}

TEST_F(InputConfigFileTest, MissingFileLeavesTheSnapshotAndClearsTheError) {
  InputConfigSnapshot snapshot = defaultSnapshot();
  // A non-default device makes sure load does not reset the snapshot to defaults.
  snapshot.player_two_gamepad_config.preferred_gamepad = 3;
  const InputConfigSnapshot before = snapshot;
  std::string error = "stale";
  // A missing file is not a failure: load returns true, clears error and leaves the snapshot as it
  // was.
  EXPECT_TRUE(store_.load(file_, snapshot, error));
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(snapshot, before);
}

TEST_F(InputConfigFileTest, EachLineChangesOnlyWhatItCanRead) {
  using K = GamepadBindingKind;
  using Change = std::function<void(InputConfigSnapshot&)>;
  // unchanged marks lines load must skip: unknown actions or player prefixes, unreadable values,
  // AUTO and None (these words match only in lower case, while axis names such as RX match in any
  // case), thresholds of 0, 1.5, nan or with trailing text, comment lines, lines without = and
  // empty lines.
  const Change unchanged = [](InputConfigSnapshot&) {};
  struct Case {
    const char* line;
    // Edits a default snapshot into what loading the single line must produce.
    Change change;
  };
  // Key lines ignore case and hyphens in their names, trim spaces around = and at the end, and
  // take secondary as Ability1. Device values take a sign and ignore trailing text ("+3 pads"
  // gives 3), and -2 is kept as is. A number too large for the field is skipped.
  const Case cases[] = {
      {"p1.fire=Z", unchanged},
      {"p1.secondary=c", [](InputConfigSnapshot& s) { keyOf(s.player_one_keys, ControlAction::Ability1) = 67; }},
      {"P2.Move-Left = a", [](InputConfigSnapshot& s) { keyOf(s.player_two_keys, ControlAction::MoveLeft) = 65; }},
      {"p1.move_left=b", unchanged},
      {"p1.move_left = Left Shift ",
       [](InputConfigSnapshot& s) { keyOf(s.player_one_keys, ControlAction::MoveLeft) = 340; }},
      {"p2.console_toggle=NumpadEnter",
       [](InputConfigSnapshot& s) { keyOf(s.player_two_keys, ControlAction::ConsoleToggle) = 335; }},
      {"p3.move_left=a", unchanged},
      {"p2pad.focus_axis=-rt",
       [](InputConfigSnapshot& s) {
         s.player_two_gamepad_config.focus_axis = {K::AxisNegative, 5, 0.5f};
       }},
      {"p2pad.fire=-a",
       [](InputConfigSnapshot& s) {
         // The minus is dropped for a button, as in binding text, while +a is refused.
         s.player_two_gamepad_config.fire = {K::Button, 7, 0.5f};
       }},
      {"p2pad.fire=+a", unchanged},
      {"p2pad.fire=banana", unchanged},
      {"p2pad.garbage=OFF",
       [](InputConfigSnapshot& s) {
         s.player_two_gamepad_config.garbage = {K::None, -1, 0.5f};
       }},
      {"p2pad.ability3=+ry",
       [](InputConfigSnapshot& s) {
         // A + before the short form ry gives an upward binding on axis 3 with the default 0.5
         // threshold.
         s.player_two_gamepad_config.ability3 = {K::AxisPositive, 3, 0.5f};
       }},
      {"p2pad.move_x_axis=None", unchanged},
      {"p2pad.move_x_axis=banana", unchanged},
      {"p2pad.move_x_axis=none", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.move_x_axis = -1; }},
      {"p2pad.move_y_axis=RX", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.move_y_axis = 2; }},
      {"p2pad.move_x_axis=LY", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.move_x_axis = 1; }},
      {"p2pad.device=2", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.preferred_gamepad = 2; }},
      {"p2pad.device=auto", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.preferred_gamepad = -1; }},
      {"p2pad.device=+3 pads", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.preferred_gamepad = 3; }},
      {"p2pad.device=-2", [](InputConfigSnapshot& s) { s.player_two_gamepad_config.preferred_gamepad = -2; }},
      {"p2pad.device=AUTO", unchanged},
      {"p2pad.device=banana", unchanged},
      {"p2pad.device=", unchanged},
      {"p2pad.device=+", unchanged},
      {"p2pad.device=99999999999", unchanged},
      {"p2pad.focus_axis_threshold=0.3",
       [](InputConfigSnapshot& s) { s.player_two_gamepad_config.focus_axis.threshold = 0.3f; }},
      {"p2pad.focus_axis_threshold=0", unchanged},
      {"p2pad.focus_axis_threshold=1.5", unchanged},
      {"p2pad.focus_axis_threshold=nan", unchanged},
      {"p2pad.focus_axis_threshold=0.3x", unchanged},
      {"equipment.primary_shot=Homing",
       [](InputConfigSnapshot& s) { s.equipped_primary_shot = PlayerPrimaryShotKind::Homing; }},
      {"equipment.primary_shot=laser", unchanged},
      {"#p1.move_left=a", unchanged},
      {"  #p1.move_left=a", unchanged},
      {"p1.move_left", unchanged},
      {"", unchanged},
      {"volume=11", unchanged},
  };
  // Each case gets a fresh file and fresh default snapshots, so one line's effect cannot leak into
  // the next.
  for (const Case& c : cases) {
    writeWholeFile(file_, std::string(c.line) + "\n");
    InputConfigSnapshot loaded = defaultSnapshot();
    InputConfigSnapshot expected = defaultSnapshot();
    c.change(expected);
    std::string error = "stale";
    // Even refused lines leave load returning true with error emptied: a bad line is skipped, not
    // reported.
    EXPECT_TRUE(store_.load(file_, loaded, error)) << c.line;
    EXPECT_TRUE(error.empty()) << c.line;
    EXPECT_EQ(loaded, expected) << c.line;
  }
}

TEST_F(InputConfigFileTest, LaterLinesWinAndCarriageReturnsAreTrimmed) {
  // The device line appears twice and the later one wins; the line in between still applies. Each
  // line ends in \r\n, and the \r must not reach the values.
  writeWholeFile(file_, "p2pad.device=1\r\np1.primary=x\r\np2pad.device=3\r\n");
  InputConfigSnapshot loaded = defaultSnapshot();
  std::string error;
  ASSERT_TRUE(store_.load(file_, loaded, error));
  EXPECT_EQ(loaded.player_two_gamepad_config.preferred_gamepad, 3);
  EXPECT_EQ(keyOf(loaded.player_one_keys, ControlAction::Primary), 88);
}

TEST_F(InputConfigFileTest, SaveFailuresAreReportedAndKeepTheOldFile) {
  std::string error;
  // The parent "directory" is a regular file.
  writeWholeFile(dir_.path() / "blocker", "x");
  // Creating the parent fails because blocker is a regular file; this first stage has its own
  // message.
  EXPECT_FALSE(store_.save(dir_.path() / "blocker" / "input_config.txt", defaultSnapshot(), error));
  EXPECT_EQ(error, "failed to create input config directory");

  // The temporary file cannot be created beside the target: the old file stays as it was.
  writeWholeFile(file_, "p2pad.device=3\n");
  // Makes the folder that holds the existing file read-only, so save cannot create its temporary
  // file there.
  testing_support::makeFolderReadOnly(file_.parent_path());
  {
    // The failing save sits inside this scope; the final save into the same folder runs outside it
    // and succeeds.
    testing_support::FilePermissionsEnforced enforced;
    EXPECT_FALSE(store_.save(file_, defaultSnapshot(), error));
  }
  EXPECT_EQ(error, "failed to open input config file");
  // The old contents remain byte for byte.
  EXPECT_EQ(readWholeFile(file_), "p2pad.device=3\n");

  // The target is a directory: the write cannot replace it.
  const std::filesystem::path directory_target = dir_.path() / "as_directory";
  std::filesystem::create_directories(directory_target / "inside");
  // Here the open succeeds but replacing a non-empty directory fails, which gives the third
  // message; the directory and its contents survive.
  EXPECT_FALSE(store_.save(directory_target, defaultSnapshot(), error));
  EXPECT_EQ(error, "failed to write input config file");
  EXPECT_TRUE(std::filesystem::is_directory(directory_target / "inside"));

  // A later successful save clears the error.
  EXPECT_TRUE(store_.save(file_, defaultSnapshot(), error));
  EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace quorvantile
