#pragma once

// The equipment picker's model: the options one equipment row offers, which of them another slot already
// holds, which starts highlighted, and how the highlight steps over disabled options. No drawing, no input.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

struct SelectionModalOption {
  std::string id;
  std::string name;
  std::string icon_sprite_name;
  std::array<std::string, 3> detail_lines;
  bool disabled = false;
};

struct SelectionModalModel {
  std::string title;
  std::string subtitle;
  std::vector<SelectionModalOption> options;
  // A negative value is read as the first option.
  std::int32_t selected_index = 0;
};

// Row 0 is the primary shot; rows 1..3 are ability slots 1..3.
SelectionModalModel buildEquipmentSelectionModal(std::uint64_t row, PlayerPrimaryShotKind equipped_shot,
                                                 const std::array<PlayerAbilityKind, 3>& equipped_abilities);

// Lowest enabled index; -1 when every option is disabled; 0 without options.
int firstSelectableOptionIndex(const SelectionModalModel& model);

// The highlight after one step of `delta` (-1, 0 or +1), skipping disabled options with wrap-around.
int moveSelectionIndex(const SelectionModalModel& model, int current_index, int delta);

// The highlighted option (which may be disabled), or null without options.
const SelectionModalOption* selectedOption(const SelectionModalModel& model);

std::optional<PlayerPrimaryShotKind> primaryShotKindFromSelectionId(std::string_view id);
std::optional<PlayerAbilityKind> playerAbilityKindFromSelectionId(std::string_view id);

}  // namespace quorvantile
