/*
 * Checks the HUD notice shown when the player presses an ability that is still cooling down.
 * CooldownFeedbackState holds at most one notice with two separate clocks: the cooldown seconds it
 * reports, which tick lowers and updateRemainingSeconds overwrites, and a display timer that show
 * sets and tick runs down until the notice is dropped. buildCooldownFeedbackNotice picks a slot
 * from a live game state and an input, and resolveCooldownFeedbackAnchor places the notice box
 * below or beside the ship inside a panel.
 */
#include <gtest/gtest.h>

#include "hud/cooldown_feedback.h"

namespace quorvantile {
namespace {

TEST(CooldownFeedbackState, ShowTickAndRefresh) {
  CooldownFeedbackState widget;
  EXPECT_FALSE(widget.active());
  widget.tick(1.0f);  // nothing to tick without a notice
  EXPECT_FALSE(widget.active());

  // Slot 2 with 3 seconds of cooldown and 0.85 seconds of display time; both numbers are traced
  // through the ticks below.
  widget.show(2, 3.0f, 0.85f);
  ASSERT_TRUE(widget.active());
  EXPECT_EQ(widget.notice()->slot_index, 2u);
  EXPECT_FLOAT_EQ(widget.notice()->seconds_remaining, 3.0f);

  widget.tick(0.5f);
  EXPECT_FLOAT_EQ(widget.notice()->seconds_remaining, 2.5f);
  widget.tick(-0.1f);  // a negative step lengthens the display but never the cooldown
  EXPECT_FLOAT_EQ(widget.notice()->seconds_remaining, 2.5f);
  // A refresh clamps a negative remaining time to zero instead of clearing the notice, and a later
  // refresh may raise it again.
  widget.updateRemainingSeconds(-2.0f);
  EXPECT_FLOAT_EQ(widget.notice()->seconds_remaining, 0.0f);
  widget.updateRemainingSeconds(1.25f);
  EXPECT_FLOAT_EQ(widget.notice()->seconds_remaining, 1.25f);
  widget.tick(2.0f);  // the seconds stop at 0; the display time (0.45 left) runs out
  EXPECT_FALSE(widget.active());
  EXPECT_FALSE(widget.notice().has_value());
}

TEST(CooldownFeedbackState, DisplayTimerRunsOutAndANewShowRestartsIt) {
  CooldownFeedbackState widget;
  widget.show(0, 5.0f, 0.85f);
  for (int frame = 0; frame < 50; ++frame) widget.tick(1.0f / 60.0f);  // 0.833 s
  // 0.833 s is below the 0.85 s display time, so the notice is still up.
  ASSERT_TRUE(widget.active());
  widget.show(1, 4.0f, 0.85f);  // replaces the notice and restarts the timer
  for (int frame = 0; frame < 50; ++frame) widget.tick(1.0f / 60.0f);
  ASSERT_TRUE(widget.active());
  EXPECT_EQ(widget.notice()->slot_index, 1u);
  widget.tick(0.02f);  // 0.0167 s were left
  EXPECT_FALSE(widget.active());
}

TEST(CooldownFeedbackState, ShowWithoutTimeOrCooldownClears) {
  struct Case {
    float seconds_remaining;
    float display_seconds;
  };
  // A zero or negative cooldown, or a non-positive display time, makes show drop the earlier
  // notice instead of keeping it.
  for (const Case c : {Case{1.0f, 0.0f}, {0.0f, 0.85f}, {-1.0f, 0.85f}, {1.0f, -1.0f}}) {
    CooldownFeedbackState widget;
    widget.show(0, 2.0f, 0.85f);
    widget.show(1, c.seconds_remaining, c.display_seconds);
    EXPECT_FALSE(widget.active()) << c.seconds_remaining << " " << c.display_seconds;
    widget.updateRemainingSeconds(3.0f);  // no notice to refresh
    EXPECT_FALSE(widget.active());
  }
}

// Loadout and seed are set before reset, with the same 480 x 640 arena size that the update calls
// below pass.
LiveGameState startedArena(const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& loadout) {
  LiveGameState state(makeDefaultLiveGameConfig());
  state.setPlayerAbilityLoadout(loadout);
  state.setRandomSeed(7);
  state.reset(480.0f, 640.0f);
  return state;
}

// Marks only the listed ability slots as triggered, so each index must be a valid slot.
LiveGameInput pressing(std::initializer_list<std::size_t> slots) {
  LiveGameInput input;
  for (const std::size_t slot : slots) input.ability_triggered[slot] = true;
  return input;
}

TEST(CooldownFeedbackNotice, FirstPressedSlotThatIsStillCoolingDown) {
  LiveGameState state = startedArena({PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Bomb, PlayerAbilityKind::None});
  // Nothing is cooling down yet.
  EXPECT_FALSE(buildCooldownFeedbackNotice(state, pressing({0, 1, 2})).has_value());

  state.update(1.0f / 60.0f, 480.0f, 640.0f, pressing({1}));  // the bomb goes off and starts cooling down
  // The checks below run with no time passing, so every notice must report exactly this value.
  const float bomb_cooldown = state.playerAbilityCooldownRemaining(1);
  ASSERT_GT(bomb_cooldown, 0.0f);
  ASSERT_EQ(state.playerAbilityCooldownRemaining(0), 0.0f);

  struct Case {
    LiveGameInput input;
    std::optional<std::uint64_t> slot;
  };
  const Case cases[] = {
      {pressing({1}), 1},
      {pressing({0, 1}), 1},  // slot 0 is ready, so the first that qualifies is slot 1
      {pressing({0}), std::nullopt},
      {pressing({2}), std::nullopt},  // an empty slot never qualifies
      {LiveGameInput{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<CooldownFeedbackNotice> notice = buildCooldownFeedbackNotice(state, c.input);
    ASSERT_EQ(notice.has_value(), c.slot.has_value());
    if (notice) {
      EXPECT_EQ(notice->slot_index, *c.slot);
      EXPECT_FLOAT_EQ(notice->seconds_remaining, bomb_cooldown);
    }
  }

  // With both cooling down, the lower slot wins.
  state.update(1.0f / 60.0f, 480.0f, 640.0f, pressing({0}));
  ASSERT_GT(state.playerAbilityCooldownRemaining(0), 0.0f);
  // The second update triggered slot 0, so both slots now have cooldown left.
  const std::optional<CooldownFeedbackNotice> both = buildCooldownFeedbackNotice(state, pressing({0, 1}));
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->slot_index, 0u);
}

TEST(CooldownFeedbackAnchor, BelowTheShipOrBesideIt) {
  const Rectangle panel{100, 50, 300, 400};  // right edge 400, bottom 450
  struct Case {
    const char* name;
    Vector2 player;
    float radius;
    Vector2 position;
    CooldownFeedbackPlacement placement;
  };
  // The box is 60 x 30 for text 40 x 18.
  const Case cases[] = {
      {"below, centred", {250, 200}, 12, {220, 222}, CooldownFeedbackPlacement::Below},
      {"below, held off the left edge", {110, 200}, 12, {104, 222}, CooldownFeedbackPlacement::Below},
      {"below, held off the right edge", {398, 200}, 12, {336, 222}, CooldownFeedbackPlacement::Below},
      {"just fits below", {250, 394}, 12, {220, 416}, CooldownFeedbackPlacement::Below},
      {"near the bottom: left of the ship", {250, 420}, 12, {168, 405}, CooldownFeedbackPlacement::Side},
      {"bottom-left corner: right of the ship", {120, 440}, 12, {142, 416}, CooldownFeedbackPlacement::Side},
      {"bottom-right, near the top of the side band", {380, 430}, 12, {298, 415}, CooldownFeedbackPlacement::Side},
  };
  // The box is centred under the ship, 10 past its radius. So (250, 200) with radius 12 gives x
  // 250 - 30 = 220 and y 200 + 12 + 10 = 222. It is held 4 pixels inside the panel, so x stays
  // within 104..336 and its bottom stays at or above 446. When it does not fit below, it goes to
  // the left of the ship (250 - 12 - 10 - 60 = 168) and is centred on the ship's height (420 - 15
  // = 405). It goes to the right when the left would leave the panel, with y still clamped (440 -
  // 15 = 425 becomes 416).
  for (const Case& c : cases) {
    const CooldownFeedbackAnchor anchor = resolveCooldownFeedbackAnchor(panel, c.player, c.radius, 40, 18);
    EXPECT_FLOAT_EQ(anchor.position.x, c.position.x) << c.name;
    EXPECT_FLOAT_EQ(anchor.position.y, c.position.y) << c.name;
    EXPECT_EQ(anchor.placement, c.placement) << c.name;
  }
}

TEST(CooldownFeedbackAnchor, PanelSmallerThanTheBoxPutsItAtTheTopLeftInset) {
  // The 60 x 30 box is bigger than the 40 x 20 panel, so it lands 4 in from the panel's corner, at
  // (10 + 4, 20 + 4).
  const CooldownFeedbackAnchor anchor = resolveCooldownFeedbackAnchor({10, 20, 40, 20}, {30, 30}, 4, 40, 18);
  EXPECT_EQ(anchor.placement, CooldownFeedbackPlacement::Side);
  EXPECT_FLOAT_EQ(anchor.position.x, 14);
  EXPECT_FLOAT_EQ(anchor.position.y, 24);
}

}  // namespace
}  // namespace quorvantile
