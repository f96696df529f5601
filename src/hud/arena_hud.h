#pragma once

// The HUD pieces drawn over an arena and beside it: the incoming-garbage warning banner with its
// countdown gauge, the attack-power bar, the input-display columns in the gutter between the arenas
// and the cooldown notice near the player. The two gauges use the meter renderer's "default-metal"
// skin and fall back to rounded rectangles when it is not loaded. Each piece has a layout function
// (rectangles and values the tests read) and a drawing function that takes plain values; the
// functions that take a simulation only read it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hud/cooldown_feedback.h"
#include "hud/input_display.h"
#include "hud/meter_renderer.h"
#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"

namespace quorvantile {

// Arena units to screen pixels: one scale for both axes, the panel width over the arena's width.
Vector2 hudArenaToScreen(const Rectangle& panel, LiveVec2 arena_point);
float hudArenaScale(const Rectangle& panel);

// The largest font size from `preferred_size` down to 10 (the default font's smallest) at which `text`
// is at most `width` pixels wide; 0 when it is wider even at 10. The HUD's texts shrink to fit the
// narrow panels of small windows, and are left out where not even that fits.
int fittedFontSize(std::string_view text, int preferred_size, float width);

// ---- Incoming garbage warning ----

// Frames over which the gauge empties as the attack arrives.
inline constexpr std::uint32_t kWarningGaugeFrames = 45;

struct ArenaWarning {
  std::uint32_t frames_remaining = 0;
  std::string_view pattern_name;  // "unknown" when the attack has no pattern
};

// The next garbage attack scheduled for a later frame of the arena; empty when there is none.
std::optional<ArenaWarning> arenaWarningOf(const LiveGameState& state);

struct WarningBannerLayout {
  Rectangle banner{};
  Rectangle gauge{};
  int text_x = 0;
  int text_y = 0;
};

WarningBannerLayout warningBannerLayout(const Rectangle& panel);
// "label: pattern", as the banner reads.
std::string warningBannerText(std::string_view warning_label, std::string_view pattern_name);
// The banner text's size: 20, or less where the banner is narrower than the text; 0 leaves it out.
int warningTextFontSize(const WarningBannerLayout& layout, std::string_view text);
// Full while 45 or more frames remain, emptying as the attack arrives.
float warningGaugeProgress(std::uint32_t frames_remaining);
// 0.2 .. 1, beating at 12 rad/s of window time.
float warningBannerPulse(double time_seconds);

void drawArenaWarning(const ArenaWarning& warning, const Rectangle& panel, const MeterRenderer* meter_renderer,
                      std::string_view warning_label, double time_seconds);
// The banner of an arena with an incoming attack, pulsing with the window's clock; `warning_label`
// is the UI text that leads the banner.
void drawArenaWarningOverlay(const LiveGameState& state, const Rectangle& panel, const MeterRenderer* meter_renderer,
                             std::string_view warning_label);

// ---- Attack power ----

struct AttackPowerGauge {
  float fraction = 0.0f;  // 0 .. 1 of the 28-point meter
  std::uint32_t value = 0;
  std::uint32_t section_index = 0;  // counts from 0
  Vector2 player_screen{};
};

AttackPowerGauge attackPowerGaugeOf(const LiveGameState& state, const Rectangle& panel);
Rectangle attackPowerBarRect(const Rectangle& panel);
// The bar fades to 0.38 while the player is within 46 pixels of it, so it never hides the ship.
float attackPowerBarAlpha(const Rectangle& bar, Vector2 player_screen);
// "12/28  S3": the value, two spaces, and the section counted from 1.
const char* attackPowerStatusText(std::uint32_t value, std::uint32_t section_index);

inline constexpr int kAttackPowerTextFontSize = 16;

// The "ATK POWER" label at the bar's left end and the status 94 pixels from its right end, both over
// the bar; each is shown only where the bar leaves it room (the status at its widest, "28/28  S4").
struct AttackPowerTextLayout {
  bool label_shown = false;
  int label_x = 0;
  bool status_shown = false;
  int status_x = 0;
  int y = 0;
};

AttackPowerTextLayout attackPowerTextLayout(const Rectangle& bar);

void drawAttackPowerBar(const AttackPowerGauge& gauge, const Rectangle& panel, const MeterRenderer* meter_renderer);
void drawAttackPowerOverlay(const LiveGameState& state, const Rectangle& panel, const MeterRenderer* meter_renderer);

// ---- Input display ----

std::string_view inputDisplayChipLabel(InputDisplayControl control);
Color inputDisplayChipAccent(InputDisplayControl control);

// One column: its header, the two axis values and the ten chips. With `header_on_left` false the
// axis values hug the column's right edge, so the two columns' values face outward.
void drawInputDisplayColumn(const InputDisplayColumnLayout& layout, std::string_view header,
                            const InputDisplaySnapshot& snapshot, bool header_on_left);

struct InputDisplayColumnContent {
  std::string_view header;
  InputDisplaySnapshot snapshot;
};

// The gutter panel with its title and both columns (left facing left, right facing right).
void drawInputDisplayPanel(const InputDisplayLayout& layout, std::string_view title,
                           const InputDisplayColumnContent& left, const InputDisplayColumnContent& right);

// ---- Cooldown notice ----

inline constexpr int kCooldownNoticeFontSize = 18;

// "2.4s": the notice's seconds with one decimal.
const char* cooldownNoticeText(float seconds_remaining);

// The notice box near the player (screen position and radius in pixels), kept inside the panel.
void drawCooldownNotice(const CooldownFeedbackNotice& notice, const Rectangle& panel, Vector2 player_screen,
                        float player_screen_radius);

}  // namespace quorvantile
