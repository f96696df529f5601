/*
 * Checks the equipment picker models that buildEquipmentSelectionModal makes for each loadout row,
 * and the helpers that move, clamp and read a model's highlight. Row 0 offers primary shots, rows
 * 1 to 3 offer the ability kinds of one slot, and any other row gives an empty "choose equipment"
 * model. An option already equipped in another slot comes back disabled. Two local helpers turn a
 * model into comparable names and build bare models with chosen disabled flags, so the index
 * helpers can be exercised without real gear.
 */
#include "selection_modal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvantile {
namespace {

using Abilities = std::array<PlayerAbilityKind, 3>;

// Appends " (off)" to disabled options, so one vector comparison checks names and disabled flags
// together.
std::vector<std::string> optionNames(const SelectionModalModel& model) {
  std::vector<std::string> names;
  for (const SelectionModalOption& option : model.options) {
    names.push_back(option.name + (option.disabled ? " (off)" : ""));
  }
  return names;
}

// Every option gets the same id and no name. Only the disabled flags differ, and those flags are
// what the index tests vary.
SelectionModalModel modelWithDisabled(std::vector<bool> disabled) {
  SelectionModalModel model;
  for (const bool off : disabled) {
    SelectionModalOption option;
    option.id = "option";
    option.disabled = off;
    model.options.push_back(option);
  }
  return model;
}

TEST(SelectionModal, RowsOfferTheirChoicesWithHighlightAndDisabledGear) {
  struct Case {
    std::uint64_t row;
    Abilities loadout;
    std::string title;
    std::vector<std::string> options;
    int selected;
  };
  // Row 1 offers movement gear, row 2 bomb gear and row 3 support gear. With loadout {Gap, Bomb,
  // DodgeRoll}, Dodge Roll sits in slot 3, so row 1 disables it and highlights Gap, which that
  // slot holds. With {Bomb, Bomb, AttackBoost}, Full Bomb is taken in slot 1 and shows off, but it
  // stays selected as the row's only option.
  const Case cases[] = {
      {1, kDefaultPlayerAbilityLoadout, "choose movement gear", {"Dodge Roll", "Boundary Gap"}, 0},
      {1,
       {PlayerAbilityKind::Gap, PlayerAbilityKind::Bomb, PlayerAbilityKind::DodgeRoll},
       "choose movement gear",
       {"Dodge Roll (off)", "Boundary Gap"},
       1},
      {2, kDefaultPlayerAbilityLoadout, "choose bomb gear", {"Full Bomb"}, 0},
      {2,
       {PlayerAbilityKind::Bomb, PlayerAbilityKind::Bomb, PlayerAbilityKind::AttackBoost},
       "choose bomb gear",
       {"Full Bomb (off)"},
       0},
      {3, kDefaultPlayerAbilityLoadout, "choose support gear", {"Attack Boost", "Send Garbage"}, 0},
      {3,
       {PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Bomb, PlayerAbilityKind::GarbageAttack},
       "choose support gear",
       {"Attack Boost", "Send Garbage"},
       1},
      // Slot 3 holds a kind the row does not offer and the first option is taken elsewhere.
      {3,
       {PlayerAbilityKind::AttackBoost, PlayerAbilityKind::Bomb, PlayerAbilityKind::None},
       "choose support gear",
       {"Attack Boost (off)", "Send Garbage"},
       1},
      {4, kDefaultPlayerAbilityLoadout, "choose equipment", {}, 0},
      {5, kDefaultPlayerAbilityLoadout, "choose equipment", {}, 0},
  };
  // The subtitle is the same fixed line for every row, including rows 4 and 5, whose models carry
  // no options.
  for (const Case& c : cases) {
    const SelectionModalModel model = buildEquipmentSelectionModal(c.row, PlayerPrimaryShotKind::Straight, c.loadout);
    EXPECT_EQ(model.title, c.title) << "row " << c.row;
    EXPECT_EQ(model.subtitle, "confirm equips the highlighted choice");
    EXPECT_EQ(optionNames(model), c.options) << "row " << c.row;
    EXPECT_EQ(model.selected_index, c.selected) << "row " << c.row;
  }
}

TEST(SelectionModal, PrimaryShotRowHighlightsTheEquippedShot) {
  struct Case {
    PlayerPrimaryShotKind shot;
    int selected;
  };
  // The primary row always lists all three shots. An out-of-range kind, cast from 9, falls back to
  // highlighting index 0.
  for (const Case c : {Case{PlayerPrimaryShotKind::Straight, 0}, Case{PlayerPrimaryShotKind::Homing, 1},
                       Case{PlayerPrimaryShotKind::Wide, 2}, Case{static_cast<PlayerPrimaryShotKind>(9), 0}}) {
    const SelectionModalModel model = buildEquipmentSelectionModal(0, c.shot, kDefaultPlayerAbilityLoadout);
    EXPECT_EQ(model.title, "choose primary shot");
    EXPECT_EQ(optionNames(model), (std::vector<std::string>{"Straight", "Homing", "Wide"}));
    EXPECT_EQ(model.selected_index, c.selected);
  }
}

// Ids, sprite names and detail lines are fixed strings. The ids are the same strings the
// FromSelectionId functions below must map back.
TEST(SelectionModal, OptionsCarryIdsIconsAndDetails) {
  const SelectionModalModel shots =
      buildEquipmentSelectionModal(0, PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  ASSERT_EQ(shots.options.size(), 3u);
  EXPECT_EQ(shots.options[2].id, "primary-wide");
  EXPECT_EQ(shots.options[2].icon_sprite_name, "primary_wide");
  EXPECT_EQ(shots.options[2].detail_lines[1], "Great for side pickups and swarms.");

  const SelectionModalModel support =
      buildEquipmentSelectionModal(3, PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  ASSERT_EQ(support.options.size(), 2u);
  EXPECT_EQ(support.options[1].id, "ability-send-garbage");
  EXPECT_EQ(support.options[1].icon_sprite_name, "send_garbage");
  EXPECT_EQ(support.options[1].detail_lines[0], "Sends pressure into the versus lane.");

  const SelectionModalModel movement =
      buildEquipmentSelectionModal(1, PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  EXPECT_EQ(movement.options[0].icon_sprite_name, "boot");
  EXPECT_EQ(movement.options[1].id, "ability-gap");
  EXPECT_EQ(movement.options[1].detail_lines[2], "Rewards planned escapes.");
}

// The model has options {on, off, on}. Moving from 0 by +1 skips the off option and lands on 2,
// and moving from 2 by +1 wraps to 0. A delta of 0 only clamps: 7 becomes 2 and -3 becomes 0.
// Starting on the off option 1 and moving +1 reaches 2.
TEST(SelectionModal, HighlightSkipsDisabledOptionsAndWraps) {
  const SelectionModalModel model = modelWithDisabled({false, true, false});
  struct Case {
    int current;
    int delta;
    int result;
  };
  for (const Case c : {Case{0, +1, 2}, Case{2, +1, 0}, Case{0, -1, 2}, Case{7, 0, 2}, Case{-3, 0, 0}, Case{2, -1, 0},
                       Case{1, +1, 2}}) {
    EXPECT_EQ(moveSelectionIndex(model, c.current, c.delta), c.result) << c.current << " " << c.delta;
  }
}

// When every option is off, firstSelectableOptionIndex reports -1, but moveSelectionIndex never
// returns -1. It only clamps the index into range, so 5 becomes 1.
TEST(SelectionModal, AllDisabledOrEmptyModelsDoNotMove) {
  const SelectionModalModel all_off = modelWithDisabled({true, true});
  EXPECT_EQ(firstSelectableOptionIndex(all_off), -1);
  for (const int delta : {-1, 0, 1}) {
    EXPECT_EQ(moveSelectionIndex(all_off, 0, delta), 0);
    EXPECT_EQ(moveSelectionIndex(all_off, 5, delta), 1);
  }
  // An empty model yields index 0 from both helpers and a null selectedOption. Callers must check
  // for null before reading the option.
  const SelectionModalModel empty;
  EXPECT_EQ(firstSelectableOptionIndex(empty), 0);
  EXPECT_EQ(moveSelectionIndex(empty, 3, 1), 0);
  EXPECT_EQ(selectedOption(empty), nullptr);
  EXPECT_EQ(firstSelectableOptionIndex(modelWithDisabled({true, false})), 1);
}

// selectedOption clamps out-of-range indices to the first or last option: -1 gives 0 and 9 gives
// 2. It still returns a disabled option, so callers must check disabled themselves.
TEST(SelectionModal, SelectedOptionClampsItsIndex) {
  SelectionModalModel model = modelWithDisabled({false, true, false});
  struct Case {
    int selected;
    int expected;
  };
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{9, 2}}) {
    model.selected_index = c.selected;
    EXPECT_EQ(selectedOption(model), &model.options[c.expected]) << c.selected;
  }
  model.selected_index = 1;
  EXPECT_TRUE(selectedOption(model)->disabled);
}

// Ids must match exactly, case included. A primary id is never read as an ability, and an ability
// id never as a primary.
TEST(SelectionModal, IdsMapBackToKindsExactly) {
  EXPECT_EQ(primaryShotKindFromSelectionId("primary-wide"), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(primaryShotKindFromSelectionId("primary-straight"), PlayerPrimaryShotKind::Straight);
  EXPECT_EQ(primaryShotKindFromSelectionId("primary-homing"), PlayerPrimaryShotKind::Homing);
  for (const char* id : {"Primary-Wide", "wide", "", "ability-bomb"}) {
    EXPECT_EQ(primaryShotKindFromSelectionId(id), std::nullopt) << id;
  }
  EXPECT_EQ(playerAbilityKindFromSelectionId("ability-send-garbage"), PlayerAbilityKind::GarbageAttack);
  EXPECT_EQ(playerAbilityKindFromSelectionId("ability-dodge-roll"), PlayerAbilityKind::DodgeRoll);
  EXPECT_EQ(playerAbilityKindFromSelectionId("ability-gap"), PlayerAbilityKind::Gap);
  EXPECT_EQ(playerAbilityKindFromSelectionId("ability-attack-boost"), PlayerAbilityKind::AttackBoost);
  EXPECT_EQ(playerAbilityKindFromSelectionId("ability-bomb"), PlayerAbilityKind::Bomb);
  EXPECT_EQ(playerAbilityKindFromSelectionId("primary-wide"), std::nullopt);
  // Every option the rows build maps back to the kind it names.
  for (std::uint64_t row = 1; row <= 3; ++row) {
    for (const SelectionModalOption& option :
         buildEquipmentSelectionModal(row, PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout).options) {
      EXPECT_TRUE(playerAbilityKindFromSelectionId(option.id).has_value()) << option.id;
    }
  }
}

}  // namespace
}  // namespace quorvantile
