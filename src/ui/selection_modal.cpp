/*
 * Builds the equipment picker's model from fixed tables of primary shots and abilities, and
 * supplies helpers that move and read its selection and turn option ids back into kinds. Row 0
 * lists every primary shot. Rows 1 to 3 each offer a subset of abilities for one slot and disable
 * any that another slot already holds. The id copied into each option is the string kindFromId
 * searches for, so a confirmed option converts back through primaryShotKindFromSelectionId or
 * playerAbilityKindFromSelectionId.
 */
#include "selection_modal.h"

#include <algorithm>

namespace quorvantile {
namespace {

// One option the picker can offer: a primary shot or an ability.
template <typename Kind>
struct ChoiceSpec {
  Kind kind;
  // Searched by kindFromId, where the first spec with a matching id wins, so ids must differ
  // within a table.
  std::string_view id;
  std::string_view name;
  std::string_view icon;
  std::array<std::string_view, 3> detail_lines;
};

using PrimaryShotChoiceSpec = ChoiceSpec<PlayerPrimaryShotKind>;
using AbilityChoiceSpec = ChoiceSpec<PlayerAbilityKind>;

// The table order is the order the picker lists the shots in.
constexpr PrimaryShotChoiceSpec kPrimaryShotChoices[] = {
    {PlayerPrimaryShotKind::Straight,
     "primary-straight",
     "Straight",
     "primary_straight",
     {"Balanced forward stream.", "Reliable lane control.", "Easy to read while moving."}},
    {PlayerPrimaryShotKind::Homing,
     "primary-homing",
     "Homing",
     "primary_homing",
     {"Shots bend toward targets.", "Good for cleanup and tracking.", "Lower immediate lane pressure."}},
    {PlayerPrimaryShotKind::Wide,
     "primary-wide",
     "Wide",
     "primary_wide",
     {"Covers a broader front arc.", "Great for side pickups and swarms.", "Weaker focus on a single lane."}},
};

constexpr AbilityChoiceSpec kAbilityChoices[] = {
    {PlayerAbilityKind::DodgeRoll,
     "ability-dodge-roll",
     "Dodge Roll",
     "boot",
     {"Fast burst of movement.", "Best for sharp panic dodges.", "Commits you to a direction."}},
    {PlayerAbilityKind::Bomb,
     "ability-bomb",
     "Full Bomb",
     "bomb",
     {"Big screen clear and safety reset.", "Cancels bullets inside the pulse.", "Good for true panic moments."}},
    {PlayerAbilityKind::Gap,
     "ability-gap",
     "Boundary Gap",
     "boundary_gap",
     {"Short reposition / phase-style trick.", "Lets you cut through a tight lane.", "Rewards planned escapes."}},
    {PlayerAbilityKind::AttackBoost,
     "ability-attack-boost",
     "Attack Boost",
     "attack_boost",
     {"Brief offensive power spike.", "Helps burst priority targets.", "Good when you already feel stable."}},
    {PlayerAbilityKind::GarbageAttack,
     "ability-send-garbage",
     "Send Garbage",
     "send_garbage",
     {"Sends pressure into the versus lane.", "Best when you have tempo to spare.", "More strategic than defensive."}},
};

struct SlotOffer {
  std::string_view title;
  std::vector<PlayerAbilityKind> kinds;
};

// Rows 1, 2 and 3 stand for ability slots 0, 1 and 2. Any other row gets an empty offer; row 0 is
// handled by the caller before this is reached.
SlotOffer offerForRow(std::uint64_t row) {
  switch (row) {
    case 1:
      return {"choose movement gear", {PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Gap}};
    case 2:
      return {"choose bomb gear", {PlayerAbilityKind::Bomb}};
    case 3:
      return {"choose support gear", {PlayerAbilityKind::AttackBoost, PlayerAbilityKind::GarbageAttack}};
    default:
      return {"choose equipment", {}};
  }
}

// Copies the id, name, icon and detail lines, leaving disabled at the option's default.
template <typename Kind>
SelectionModalOption optionFromSpec(const ChoiceSpec<Kind>& spec) {
  SelectionModalOption option;
  option.id = spec.id;
  option.name = spec.name;
  option.icon_sprite_name = spec.icon;
  for (std::size_t i = 0; i < option.detail_lines.size(); ++i) {
    option.detail_lines[i] = spec.detail_lines[i];
  }
  return option;
}

// A linear search of kAbilityChoices, returning nullptr when the kind has no entry.
const AbilityChoiceSpec* abilitySpec(PlayerAbilityKind kind) {
  for (const AbilityChoiceSpec& spec : kAbilityChoices) {
    if (spec.kind == kind) {
      return &spec;
    }
  }
  return nullptr;
}

template <typename Kind, std::size_t N>
std::optional<Kind> kindFromId(const ChoiceSpec<Kind> (&choices)[N], std::string_view id) {
  for (const ChoiceSpec<Kind>& spec : choices) {
    if (spec.id == id) {
      return spec.kind;
    }
  }
  return std::nullopt;
}

}  // namespace

SelectionModalModel buildEquipmentSelectionModal(std::uint64_t row, PlayerPrimaryShotKind equipped_shot,
                                                 const std::array<PlayerAbilityKind, 3>& equipped_abilities) {
  SelectionModalModel model;
  model.subtitle = "confirm equips the highlighted choice";
  model.selected_index = 0;

  if (row == 0) {
    model.title = "choose primary shot";
    for (const PrimaryShotChoiceSpec& spec : kPrimaryShotChoices) {
      if (spec.kind == equipped_shot) {
        model.selected_index = static_cast<std::int32_t>(model.options.size());
      }
      model.options.push_back(optionFromSpec(spec));
    }
    return model;
  }

  const SlotOffer offer = offerForRow(row);
  model.title = offer.title;
  // Row 0 has already returned, so row - 1 cannot wrap. Rows past 3 get an empty offer, so this
  // slot is never used to index equipped_abilities for them.
  const std::size_t slot = static_cast<std::size_t>(row - 1);
  for (const PlayerAbilityKind kind : offer.kinds) {
    // Every kind offerForRow lists has an entry in kAbilityChoices, so this lookup finds one
    // before it is dereferenced.
    const AbilityChoiceSpec* spec = abilitySpec(kind);
    SelectionModalOption option = optionFromSpec(*spec);
    // A kind held by any other slot is disabled here. For example, if slot 2 holds Gap, Gap is
    // greyed out in the movement picker for slot 0.
    for (std::size_t other = 0; other < equipped_abilities.size(); ++other) {
      if (other != slot && equipped_abilities[other] == kind) {
        option.disabled = true;
      }
    }
    // The selection starts on the slot's current kind; if that kind is not offered, it stays at 0.
    if (equipped_abilities[slot] == kind) {
      model.selected_index = static_cast<std::int32_t>(model.options.size());
    }
    model.options.push_back(std::move(option));
  }

  if (model.options.empty()) {
    model.selected_index = 0;
    return model;
  }
  // A selection that is out of range or disabled moves to the first enabled option. When every
  // option is disabled, first_enabled is -1 and the selection is left as it is.
  const int first_enabled = firstSelectableOptionIndex(model);
  const int count = static_cast<int>(model.options.size());
  const bool out_of_range = model.selected_index < 0 || model.selected_index >= count;
  if (first_enabled >= 0 && (out_of_range || model.options[model.selected_index].disabled)) {
    model.selected_index = first_enabled;
  }
  return model;
}

// Returns 0 for an empty model but -1 when options exist and all are disabled, so callers must
// tell these apart.
int firstSelectableOptionIndex(const SelectionModalModel& model) {
  if (model.options.empty()) {
    return 0;
  }
  for (std::size_t i = 0; i < model.options.size(); ++i) {
    if (!model.options[i].disabled) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Clamps the current index into range, then steps by delta with wraparound, skipping disabled
// options. The double modulo keeps negative steps in range: with 3 options, index 0 and delta -1
// gives 2. The final fallback is reached when delta's stride only lands on disabled options.
int moveSelectionIndex(const SelectionModalModel& model, int current_index, int delta) {
  const int count = static_cast<int>(model.options.size());
  if (count == 0) {
    return 0;
  }
  const int clamped = current_index < 0 ? 0 : std::min(current_index, count - 1);
  const int first_enabled = firstSelectableOptionIndex(model);
  if (first_enabled < 0 || delta == 0) {
    return clamped;
  }
  int index = clamped;
  for (int step = 0; step < count; ++step) {
    index = ((index + delta) % count + count) % count;
    if (!model.options[index].disabled) {
      return index;
    }
  }
  return first_enabled;
}

// A negative index reads the first option and one too large reads the last; nullptr is returned
// only for an empty model. Disabled options are returned like any other.
const SelectionModalOption* selectedOption(const SelectionModalModel& model) {
  if (model.options.empty()) {
    return nullptr;
  }
  if (model.selected_index < 0) {
    return &model.options.front();
  }
  const std::size_t index =
      std::min<std::size_t>(static_cast<std::size_t>(model.selected_index), model.options.size() - 1);
  return &model.options[index];
}

// Returns nullopt for an id that is in neither table, such as an ability id.
std::optional<PlayerPrimaryShotKind> primaryShotKindFromSelectionId(std::string_view id) {
  return kindFromId(kPrimaryShotChoices, id);
}

std::optional<PlayerAbilityKind> playerAbilityKindFromSelectionId(std::string_view id) {
  return kindFromId(kAbilityChoices, id);
}

}  // namespace quorvantile
