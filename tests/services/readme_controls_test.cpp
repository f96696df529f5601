// The README's table of default keys says what the key maps really hold.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "controls.h"
#include "input_config.h"

namespace quorvantile {
namespace {

std::string readme() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The table row that starts with `label`, or empty.
std::string rowOf(const std::string& text, const std::string& label) {
  const std::size_t at = text.find("\n| " + label + " |");
  if (at == std::string::npos) {
    return {};
  }
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// A name as the README writes it, in backticks. Appended piece by piece: GCC 12 at -O3 warns
// falsely (-Wrestrict) about "`" + std::string.
std::string inBackticks(std::string_view name) {
  std::string quoted = "`";
  quoted += name;
  quoted += '`';
  return quoted;
}

TEST(ReadmeControls, TheTableNamesEachPlayersDefaultKeys) {
  const std::string text = readme();
  ASSERT_NE(text.find("## Controls"), std::string::npos);
  const ControlMap one;
  const ControlMap two(true);
  struct Case {
    const char* label;
    ControlAction action;
    bool player_two_too;
  };
  for (const Case c :
       {Case{"move_left", ControlAction::MoveLeft, true}, Case{"move_right", ControlAction::MoveRight, true},
        Case{"move_up", ControlAction::MoveUp, true}, Case{"move_down", ControlAction::MoveDown, true},
        Case{"primary (fire)", ControlAction::Primary, true}, Case{"send_garbage", ControlAction::SendGarbage, true},
        Case{"ability_1", ControlAction::Ability1, true}, Case{"ability_2", ControlAction::Ability2, true},
        Case{"ability_3", ControlAction::Ability3, true}, Case{"menu_confirm", ControlAction::MenuConfirm, false},
        Case{"menu_cancel", ControlAction::MenuCancel, false}}) {
    const std::string row = rowOf(text, c.label);
    ASSERT_FALSE(row.empty()) << c.label;
    const std::size_t second_column = row.find(" | ", 2);
    const std::size_t third_column = row.find(" | ", second_column + 3);
    const std::string first = row.substr(second_column, third_column - second_column);
    const std::string second = row.substr(third_column);
    EXPECT_NE(first.find(inBackticks(ControlMap::keyName(one.keyFor(c.action)))), std::string::npos) << row;
    if (c.player_two_too) {
      EXPECT_NE(second.find(inBackticks(ControlMap::keyName(two.keyFor(c.action)))), std::string::npos) << row;
    }
  }
  // The gamepad's default buttons, by the names the console takes.
  const GamepadInputConfig pad = defaultPlayerTwoGamepadConfig();
  for (const GamepadBinding& binding :
       {pad.fire, pad.garbage, pad.ability1, pad.ability2, pad.ability3, pad.focus_button}) {
    EXPECT_NE(text.find(inBackticks(describeGamepadBinding(binding))), std::string::npos)
        << describeGamepadBinding(binding);
  }
}

}  // namespace
}  // namespace quorvantile
