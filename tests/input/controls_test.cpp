/*
 * Checks ControlMap, the per-action key table, together with the name parsers around it. Each test
 * builds a map from player one's or player two's defaults (a true constructor argument selects
 * player two). It then binds, resets or looks keys up and compares the result with fixed
 * expectations. The name tests work in pairs: keyName and keycodeFromName must round-trip every
 * named code, and actionName and actionFromName must round-trip every action, with case folded and
 * '-', '_' and ' ' dropped. Actions outside the enumeration are also passed to controlPressed and
 * controlDown with a FrameInput, to show they are refused there as well.
 */
#include "controls.h"
#include "frame_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quorvantile {
namespace {

// One row of expected default keys for one action: player_one is what the default or
// false-constructed map holds, and player_two is what ControlMap(true) holds.
struct DefaultCase {
  ControlAction action;
  int player_one;
  int player_two;
};

// Lists all 14 actions in enumeration order. Several actions share a key within a player: each
// menu direction uses the matching move key, MenuConfirm uses Primary's key and MenuCancel uses
// Ability1's key. ConsoleToggle is 96 ("`") for both players.
constexpr DefaultCase kDefaults[] = {
    {ControlAction::MoveLeft, 263, 65},  {ControlAction::MoveRight, 262, 68},    {ControlAction::MoveUp, 265, 87},
    {ControlAction::MoveDown, 264, 83},  {ControlAction::Primary, 90, 341},      {ControlAction::SendGarbage, 70, 71},
    {ControlAction::Ability1, 88, 81},   {ControlAction::Ability2, 67, 69},      {ControlAction::Ability3, 86, 82},
    {ControlAction::MenuUp, 265, 87},    {ControlAction::MenuDown, 264, 83},     {ControlAction::MenuConfirm, 90, 341},
    {ControlAction::MenuCancel, 88, 81}, {ControlAction::ConsoleToggle, 96, 96},
};

// Checking the default constructor and the explicit false constructor against the same column
// shows that they build the same table. The streamed actionName tells which row failed.
TEST(ControlMap, DefaultTablesOfBothPlayers) {
  const ControlMap one;
  const ControlMap one_explicit(false);
  const ControlMap two(true);
  for (const DefaultCase& c : kDefaults) {
    EXPECT_EQ(one.keyFor(c.action), c.player_one) << ControlMap::actionName(c.action);
    EXPECT_EQ(one_explicit.keyFor(c.action), c.player_one) << ControlMap::actionName(c.action);
    EXPECT_EQ(two.keyFor(c.action), c.player_two) << ControlMap::actionName(c.action);
  }
}

// Starting from player two's table shows that resetDefaults always returns to player one's table,
// whatever the map held before. The final EXPECT_NE proves the two tables differ, so the equality
// checks cannot pass by accident.
TEST(ControlMap, ResetSwitchesBetweenThePlayersTables) {
  ControlMap map(true);
  map.resetDefaults();
  EXPECT_EQ(map, ControlMap());
  map.resetDefaultsPlayerTwo();
  EXPECT_EQ(map, ControlMap(true));
  EXPECT_NE(map, ControlMap());
}

// Codes 0 and -5 are refused and leave Primary at its default 90. Code 1000 is stored although
// keyName has no name for it, so bind only checks the lower bound, not whether the key is named.
TEST(ControlMap, BindRefusesCodesBelowOneAndStoresAnyOther) {
  ControlMap map;
  EXPECT_FALSE(map.bind(ControlAction::Primary, 0));
  EXPECT_FALSE(map.bind(ControlAction::Primary, -5));
  EXPECT_EQ(map.keyFor(ControlAction::Primary), 90);
  EXPECT_TRUE(map.bind(ControlAction::Primary, 1000));
  EXPECT_EQ(map.keyFor(ControlAction::Primary), 1000);
  EXPECT_EQ(ControlMap::keyName(map.keyFor(ControlAction::Primary)), "Unknown");
  // Only the bound action changes.
  EXPECT_EQ(map.keyFor(ControlAction::MenuConfirm), 90);
}

// Raw value 14 is one past the last of the 14 actions, while -1 and 1000 lie further out. Every
// query answers with a neutral value: key 0, a failed bind, no press or hold even though key 65 is
// pressed, and an empty name.
TEST(ControlMap, ActionsOutsideTheEnumerationAreRefusedWithoutReadingPastTheTable) {
  ControlMap map;
  const ControlMap before = map;
  for (int raw : {-1, 14, 1000}) {
    const auto action = static_cast<ControlAction>(raw);
    EXPECT_EQ(map.keyFor(action), 0) << raw;
    EXPECT_FALSE(map.bind(action, 65)) << raw;
    EXPECT_FALSE(controlPressed(FrameInput{}.press(65), map, action)) << raw;
    EXPECT_FALSE(controlDown(FrameInput{}.press(65), map, action)) << raw;
    EXPECT_EQ(ControlMap::actionName(action), "") << raw;
  }
  // Comparing with the copy taken before the loop shows that the refused binds wrote nothing into
  // the table.
  EXPECT_EQ(map, before);
}

TEST(ControlMap, ActionNamesAndIndices) {
  // The expected names follow the enumeration order, so position i in kAllActions must also be
  // action index i.
  const char* expected[] = {"move_left",    "move_right",   "move_up",     "move_down",     "primary",
                            "send_garbage", "ability_1",    "ability_2",   "ability_3",     "menu_up",
                            "menu_down",    "menu_confirm", "menu_cancel", "console_toggle"};
  // Ties kAllActions to kActionCount before the loop indexes both kAllActions and expected by the
  // same position.
  ASSERT_EQ(kAllActions.size(), ControlMap::kActionCount);
  for (std::size_t i = 0; i < kAllActions.size(); ++i) {
    EXPECT_EQ(ControlMap::actionIndex(kAllActions[i]), static_cast<int>(i));
    EXPECT_EQ(ControlMap::actionName(kAllActions[i]), expected[i]);
  }
}

// Besides the named codes, the list covers gaps between them: 66 sits among the named letters and
// 256 lies just below Enter's 257. Zero and a negative code check the lower end.
TEST(ControlMap, KeyNamesOfTheNamedCodes) {
  struct Case {
    int code;
    const char* name;
  };
  for (auto [code, name] : {Case{32, "Space"},
                            {65, "A"},
                            {90, "Z"},
                            {96, "`"},
                            {257, "Enter"},
                            {258, "Tab"},
                            {259, "Backspace"},
                            {262, "Right"},
                            {263, "Left"},
                            {264, "Down"},
                            {265, "Up"},
                            {335, "NumpadEnter"},
                            {340, "LeftShift"},
                            {341, "LeftCtrl"},
                            {344, "RightShift"},
                            {66, "Unknown"},
                            {0, "Unknown"},
                            {-3, "Unknown"},
                            {256, "Unknown"}}) {
    EXPECT_EQ(ControlMap::keyName(code), name) << code;
  }
}

// Case, hyphens, underscores and spaces are ignored, but '.' is not a separator, so "left.shift"
// fails. Aliases map bare "shift" to the left shift, "ctrl" and "control" to the left control key,
// "grave" and "tick" to the backtick, and "return" to Enter. Only some letters parse: "q" and "V"
// do, "b" does not. The literal "Unknown" never parses to a key.
TEST(ControlMap, KeycodeFromNameNormalisesAndKnowsTheAliases) {
  struct Case {
    const char* name;
    std::optional<int> code;
  };
  for (auto [name, code] : {Case{"Left-Shift", 340},
                            {"left_shift", 340},
                            {"LEFTSHIFT", 340},
                            {"shift", 340},
                            {"Left Ctrl", 341},
                            {"left-control", 341},
                            {"LEFTCTRL", 341},
                            {"ctrl", 341},
                            {"control", 341},
                            {"Right_Shift", 344},
                            {"BackTick", 96},
                            {"grave", 96},
                            {"tick", 96},
                            {"return", 257},
                            {"ENTER", 257},
                            {"space", 32},
                            {"tab", 258},
                            {"back space", 259},
                            {"left", 263},
                            {"Up", 265},
                            {"q", 81},
                            {"V", 86},
                            {"b", std::nullopt},
                            {"", std::nullopt},
                            {"left.shift", std::nullopt},
                            {"Unknown", std::nullopt},
                            {"f1", std::nullopt}}) {
    EXPECT_EQ(ControlMap::keycodeFromName(name), code) << name;
  }
}

// Every name the input file can be written with must read back as the same key, including the grave
// accent of the console toggle and keypad Enter; a code without a name never reads back as another key.
TEST(ControlMap, EveryWrittenKeyNameReadsBack) {
  // The two int extremes are added to the dense scan so that overflow-prone inputs are also shown
  // to have no name.
  std::vector<int> codes = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  for (int code = -1024; code <= 65536; ++code) {
    codes.push_back(code);
  }
  int named = 0;
  for (const int code : codes) {
    const std::string_view name = ControlMap::keyName(code);
    // Codes without a name are skipped; only the named ones must read back as themselves.
    if (name == "Unknown") {
      continue;
    }
    ++named;
    EXPECT_EQ(ControlMap::keycodeFromName(name), code) << name;
  }
  // Pins the number of named codes in the scanned set, so any name added to keyName must change
  // this count and pass the round trip above.
  EXPECT_EQ(named, 26);
  EXPECT_EQ(ControlMap::keycodeFromName("Unknown"), std::nullopt);
  // The single-character name written for the console toggle reads back as 96 without any alias.
  EXPECT_EQ(ControlMap::keycodeFromName("`"), 96);
  // The hyphen is dropped, so this matches the written name "NumpadEnter" for code 335.
  EXPECT_EQ(ControlMap::keycodeFromName("Numpad-Enter"), 335);
}

// Every key a typed name can bind has a name of its own that reads back, so a binding made from the
// console survives the input file.
TEST(ControlMap, EveryTypedKeyHasAWrittenName) {
  // Includes the aliases, not just canonical names. Each typed name must parse, get a real written
  // name, and that name must parse back to the same code. For example "tick" gives 96, which is
  // written "`" and reads back as 96.
  for (const char* typed :
       {"left",  "right",    "up",      "down",     "a",           "d",     "w",         "s",
        "q",     "e",        "r",       "g",        "z",           "f",     "x",         "c",
        "v",     "ctrl",     "control", "leftctrl", "leftcontrol", "shift", "leftshift", "rightshift",
        "grave", "backtick", "tick",    "tab",      "backspace",   "enter", "return",    "space"}) {
    const auto code = ControlMap::keycodeFromName(typed);
    ASSERT_TRUE(code.has_value()) << typed;
    EXPECT_NE(ControlMap::keyName(*code), "Unknown") << typed;
    EXPECT_EQ(ControlMap::keycodeFromName(ControlMap::keyName(*code)), code) << typed;
  }
}

// Action names are normalised like key names. The aliases "secondary", "tertiary" and "quaternary"
// map to Ability1 through Ability3, and bare "ability" maps to Ability3. "ability4" and unrelated
// words give nullopt.
TEST(ControlMap, ActionFromNameNormalisesAndKnowsTheAbilityAliases) {
  struct Case {
    const char* name;
    std::optional<ControlAction> action;
  };
  for (auto [name, action] : {Case{"Console-Toggle", ControlAction::ConsoleToggle},
                              {"ability_1", ControlAction::Ability1},
                              {"Ability 1", ControlAction::Ability1},
                              {"ability1", ControlAction::Ability1},
                              {"secondary", ControlAction::Ability1},
                              {"Tertiary", ControlAction::Ability2},
                              {"ability", ControlAction::Ability3},
                              {"quaternary", ControlAction::Ability3},
                              {"MOVE_LEFT", ControlAction::MoveLeft},
                              {"send garbage", ControlAction::SendGarbage},
                              {"fire", std::nullopt},
                              {"", std::nullopt},
                              {"ability4", std::nullopt}}) {
    EXPECT_EQ(ControlMap::actionFromName(name), action) << name;
  }
}

// Every action of player two's map is bound to the same key in turn, so bind accepts one key for
// several actions. Each action name must also survive actionName followed by actionFromName.
TEST(ControlMap, BindAndNameRoundTripThroughTypedNames) {
  ControlMap map(true);
  for (const ControlAction action : kAllActions) {
    const auto parsed_action = ControlMap::actionFromName(ControlMap::actionName(action));
    ASSERT_EQ(parsed_action, action);
    // The spaced name normalises to 344, which keyName then writes without the space as
    // "RightShift".
    const auto code = ControlMap::keycodeFromName("Right Shift");
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(map.bind(*parsed_action, *code));
    EXPECT_EQ(ControlMap::keyName(map.keyFor(action)), "RightShift");
  }
}

}  // namespace
}  // namespace quorvantile
