/*
 * Draws the per-arena HUD overlays with raylib: the incoming garbage warning banner, the attack
 * power bar and ticks, the two-column input display and the cooldown notice. Each overlay splits
 * into steps that derive values and rectangles from the simulation state or panel and a draw step
 * that paints them, with a thin wrapper per overlay chaining the two. Arena coordinates map to the
 * screen by one scale from the panel's width, and every gauge goes through drawGauge, which uses
 * the default meter skin when the renderer has it and plain rounded rectangles otherwise.
 */
#include "hud/arena_hud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace quorvantile {

namespace {

constexpr float kWarningRoundness = 0.22f;
constexpr int kWarningSegments = 10;
constexpr float kGaugeRoundness = 0.5f;
constexpr int kGaugeSegments = 8;

constexpr float kChipRoundness = 0.24f;
constexpr int kChipSegments = 8;
constexpr int kChipLabelSize = 14;
constexpr int kColumnHeaderSize = 16;
constexpr int kAxisTextSize = 11;

constexpr float kAttackPowerMeterPoints = 28.0f;
// The ends of the 4-, 6-, 8- and 10-point sections of the 28-point meter.
constexpr std::array<float, 4> kAttackPowerSectionEnds = {4.0f, 10.0f, 18.0f, 28.0f};

// DrawText wants a terminated string; HUD texts are short, so they are copied into a buffer of the
// frame instead of a heap string.
struct ShortText {
  std::array<char, 96> chars{};
  explicit ShortText(std::string_view text) {
    // Text longer than 95 bytes is cut so the terminator always fits in the 96 bytes.
    const std::size_t length = std::min(text.size(), chars.size() - 1);
    std::copy_n(text.data(), length, chars.data());
    chars[length] = '\0';
  }
  const char* c_str() const { return chars.data(); }
};

void drawGauge(const Rectangle& bounds, float progress, const MeterRenderer* meter_renderer,
               const MeterDrawOptions& options, Color fallback_track, Color fallback_fill) {
  // A null renderer and a renderer without the default skin both take the fallback.
  const MeterSkin* skin = meter_renderer != nullptr ? meter_renderer->skin(kDefaultMeterSkinName) : nullptr;
  if (skin != nullptr) {
    meter_renderer->drawMeter(kDefaultMeterSkinName, bounds, progress, options);
    return;
  }
  DrawRectangleRounded(bounds, kGaugeRoundness, kGaugeSegments, fallback_track);
  // The fill grows from the left edge by progress times the width, so progress is taken as 0 to 1.
  DrawRectangleRounded(Rectangle{bounds.x, bounds.y, progress * bounds.width, bounds.height}, kGaugeRoundness,
                       kGaugeSegments, fallback_fill);
}

}  // namespace

// One scale serves both axes, so the panel is taken to share the arena's aspect. Example: if the
// panel were 400 wide and the world 800, the scale would be 0.5 and point (100, 200) would land 50
// right of and 100 below the panel's corner.
float hudArenaScale(const Rectangle& panel) { return panel.width / kArenaWorldWidth; }

Vector2 hudArenaToScreen(const Rectangle& panel, LiveVec2 arena_point) {
  const float scale = hudArenaScale(panel);
  return {panel.x + arena_point.x * scale, panel.y + arena_point.y * scale};
}

// ---- Incoming garbage warning ----

std::optional<ArenaWarning> arenaWarningOf(const LiveGameState& state) {
  // No warning when nothing is scheduled or the scheduled frame is not after the current one.
  // Example: next 300 at frame 240 leaves 60 frames.
  const std::optional<std::uint32_t> next = state.nextScheduledGarbageAttackFrame();
  if (!next || *next <= state.simulationFrame()) {
    return std::nullopt;
  }
  const std::optional<GarbageEmitterPattern> pattern = state.nextScheduledGarbageAttackPattern();
  // A scheduled frame without a known pattern still warns, named "unknown".
  return ArenaWarning{static_cast<std::uint32_t>(*next - state.simulationFrame()),
                      pattern ? garbageEmitterPatternName(*pattern) : std::string_view("unknown")};
}

WarningBannerLayout warningBannerLayout(const Rectangle& panel) {
  WarningBannerLayout layout;
  // The banner is inset 22 pixels left and right and 18 from the top; the gauge sits 18 inside it,
  // 30 down, 16 high.
  layout.banner = {panel.x + 22.0f, panel.y + 18.0f, panel.width - 44.0f, 54.0f};
  layout.gauge = {layout.banner.x + 18.0f, layout.banner.y + 30.0f, layout.banner.width - 36.0f, 16.0f};
  layout.text_x = static_cast<int>(layout.banner.x + 18.0f);
  layout.text_y = static_cast<int>(layout.banner.y + 8.0f);
  return layout;
}

int fittedFontSize(std::string_view text, int preferred_size, float width) {
  // MeasureText needs a terminated string, hence the owned copy.
  const std::string owned(text);
  // Sizes are tried from the preferred one down to 10; 0 means none fits, and callers skip drawing
  // then.
  for (int size = preferred_size; size >= 10; --size) {
    if (static_cast<float>(MeasureText(owned.c_str(), size)) <= width) {
      return size;
    }
  }
  return 0;
}

std::string warningBannerText(std::string_view warning_label, std::string_view pattern_name) {
  return std::string(warning_label) + ": " + std::string(pattern_name);
}

int warningTextFontSize(const WarningBannerLayout& layout, std::string_view text) {
  // The width runs from the text start to 18 pixels before the banner's right edge, about the
  // banner width minus 36. Example: a 400-wide panel gives a 356-wide banner and about 320 pixels
  // of text.
  return fittedFontSize(text, 20, layout.banner.x + layout.banner.width - 18.0f - static_cast<float>(layout.text_x));
}

float warningGaugeProgress(std::uint32_t frames_remaining) {
  // More than kWarningGaugeFrames frames left shows a full gauge; it then drains to empty as the
  // attack arrives.
  return std::min(static_cast<float>(frames_remaining) / static_cast<float>(kWarningGaugeFrames), 1.0f);
}

// Ranges 0.2 to 1.0 and repeats about every 0.52 seconds (2π divided by 12).
float warningBannerPulse(double time_seconds) { return static_cast<float>(0.6 + 0.4 * std::sin(12.0 * time_seconds)); }

void drawArenaWarning(const ArenaWarning& warning, const Rectangle& panel, const MeterRenderer* meter_renderer,
                      std::string_view warning_label, double time_seconds) {
  const WarningBannerLayout layout = warningBannerLayout(panel);
  const float pulse = warningBannerPulse(time_seconds);
  // With the pulse's range the banner alpha swings between 163 and 215.
  const auto banner_alpha = static_cast<unsigned char>(150.0f + 65.0f * pulse);
  DrawRectangleRounded(layout.banner, kWarningRoundness, kWarningSegments, Color{120, 14, 14, banner_alpha});
  DrawRectangleRoundedLinesEx(layout.banner, kWarningRoundness, kWarningSegments, 2.0f, Color{255, 220, 170, 220});

  const std::string text = warningBannerText(warning_label, warning.pattern_name);
  if (const int font_size = warningTextFontSize(layout, text); font_size > 0) {
    DrawText(text.c_str(), layout.text_x, layout.text_y, font_size, Color{255, 242, 214, 255});
  }

  MeterDrawOptions options;
  options.direction = MeterDirection::LeftToRight;
  options.track_tint = Color{115, 90, 90, 255};
  options.fill_tint = Color{255, 226, 178, 245};
  options.frame_tint = Color{255, 245, 230, 255};
  options.overlay_tint = Color{255, 240, 225, 170};
  drawGauge(layout.gauge, warningGaugeProgress(warning.frames_remaining), meter_renderer, options,
            Color{52, 15, 15, 220}, Color{255, 194, 126, 240});
}

void drawArenaWarningOverlay(const LiveGameState& state, const Rectangle& panel, const MeterRenderer* meter_renderer,
                             std::string_view warning_label) {
  if (const std::optional<ArenaWarning> warning = arenaWarningOf(state)) {
    drawArenaWarning(*warning, panel, meter_renderer, warning_label, GetTime());
  }
}

// ---- Attack power ----

AttackPowerGauge attackPowerGaugeOf(const LiveGameState& state, const Rectangle& panel) {
  AttackPowerGauge gauge;
  // The fraction fills the gauge while value and section feed only the status text.
  gauge.fraction = state.playerAttackPowerMeterFraction();
  gauge.value = state.playerAttackPowerValue();
  gauge.section_index = state.playerAttackPowerSectionIndex();
  gauge.player_screen = hudArenaToScreen(panel, state.player().body.position);
  return gauge;
}

Rectangle attackPowerBarRect(const Rectangle& panel) {
  // The bar spans the middle 80 percent of the panel, 14 high, with its top 34 above the panel's
  // bottom.
  return {panel.x + 0.1f * panel.width, panel.y + panel.height - 34.0f, 0.8f * panel.width, 14.0f};
}

float attackPowerBarAlpha(const Rectangle& bar, Vector2 player_screen) {
  // Clamping the player's point into the rectangle gives the nearest point of the bar, so the
  // distance is 0 when the player is over it.
  const float nearest_x = std::clamp(player_screen.x, bar.x, bar.x + bar.width);
  const float nearest_y = std::clamp(player_screen.y, bar.y, bar.y + bar.height);
  const float distance = std::hypot(player_screen.x - nearest_x, player_screen.y - nearest_y);
  // Within 46 pixels the bar, ticks and texts drop to 0.38 opacity; otherwise 0.92.
  return distance < 46.0f ? 0.38f : 0.92f;
}

const char* attackPowerStatusText(std::uint32_t value, std::uint32_t section_index) {
  // TextFormat returns raylib's internal buffer, valid only until later TextFormat calls reuse it,
  // so the result is drawn at once. The section is shown counting from 1.
  return TextFormat("%u/28  S%u", value, section_index + 1);
}

AttackPowerTextLayout attackPowerTextLayout(const Rectangle& bar) {
  constexpr float kStatusSlot = 94.0f;
  constexpr float kGap = 8.0f;
  // The widest status text is measured so the status either fits its fixed slot for every value or
  // is hidden.
  const float status_width = static_cast<float>(MeasureText("28/28  S4", kAttackPowerTextFontSize));
  const float label_width = static_cast<float>(MeasureText("ATK POWER", kAttackPowerTextFontSize));
  AttackPowerTextLayout layout;
  layout.y = static_cast<int>(bar.y - 18.0f);
  layout.status_x = static_cast<int>(bar.x + bar.width - kStatusSlot);
  // The status takes a 94-pixel slot at the bar's right end.
  layout.status_shown = bar.width >= kStatusSlot && status_width <= kStatusSlot;
  layout.label_x = static_cast<int>(bar.x);
  // With the status shown, the label must fit the rest of the bar less an 8-pixel gap; otherwise
  // the whole bar width is available.
  layout.label_shown = layout.status_shown ? label_width + kGap <= bar.width - kStatusSlot : label_width <= bar.width;
  return layout;
}

void drawAttackPowerBar(const AttackPowerGauge& gauge, const Rectangle& panel, const MeterRenderer* meter_renderer) {
  const Rectangle bar = attackPowerBarRect(panel);
  const float alpha = attackPowerBarAlpha(bar, gauge.player_screen);
  const Color text_color = Fade(Color{255, 223, 204, 255}, alpha);
  const AttackPowerTextLayout texts = attackPowerTextLayout(bar);
  if (texts.label_shown) {
    DrawText("ATK POWER", texts.label_x, texts.y, kAttackPowerTextFontSize, text_color);
  }

  MeterDrawOptions options;
  options.direction = MeterDirection::LeftToRight;
  options.track_tint = Fade(Color{74, 40, 36, 255}, alpha);
  options.fill_tint = Fade(Color{255, 142, 112, 255}, alpha);
  options.frame_tint = Fade(Color{255, 232, 219, 255}, alpha);
  options.overlay_tint = Fade(Color{255, 219, 204, 160}, alpha);
  drawGauge(bar, gauge.fraction, meter_renderer, options, Fade(Color{30, 12, 12, 220}, alpha),
            Fade(Color{255, 140, 104, 240}, alpha));

  const Color tick_color = Fade(Color{255, 245, 233, 210}, alpha);
  // Ticks are drawn over the gauge. Example: on a 280-wide bar they fall at 40, 100, 180 and 280
  // from its left edge.
  for (const float section_end : kAttackPowerSectionEnds) {
    const float x = bar.x + section_end / kAttackPowerMeterPoints * bar.width;
    // Each tick reaches one pixel past the 14-pixel bar at both ends.
    DrawLineEx(Vector2{x, bar.y - 1.0f}, Vector2{x, bar.y + 15.0f}, 2.0f, tick_color);
  }
  if (texts.status_shown) {
    DrawText(attackPowerStatusText(gauge.value, gauge.section_index), texts.status_x, texts.y, kAttackPowerTextFontSize,
             text_color);
  }
}

void drawAttackPowerOverlay(const LiveGameState& state, const Rectangle& panel, const MeterRenderer* meter_renderer) {
  drawAttackPowerBar(attackPowerGaugeOf(state, panel), panel, meter_renderer);
}

// ---- Input display ----

std::string_view inputDisplayChipLabel(InputDisplayControl control) {
  switch (control) {
    case InputDisplayControl::Left:
      return "L";
    case InputDisplayControl::Right:
      return "R";
    case InputDisplayControl::Up:
      return "U";
    case InputDisplayControl::Down:
      return "D";
    case InputDisplayControl::Fire:
      return "SHOT";
    case InputDisplayControl::Focus:
      return "FOCUS";
    case InputDisplayControl::Ability1:
      return "A1";
    case InputDisplayControl::Ability2:
      return "A2";
    case InputDisplayControl::Ability3:
      return "A3";
    case InputDisplayControl::Garbage:
      return "GB";
    case InputDisplayControl::Count:
      break;
  }
  // Count and any value not listed get an empty label.
  return "";
}

Color inputDisplayChipAccent(InputDisplayControl control) {
  switch (control) {
    case InputDisplayControl::Fire:
      return Color{255, 153, 112, 255};
    case InputDisplayControl::Focus:
      return Color{125, 226, 255, 255};
    case InputDisplayControl::Ability1:
    case InputDisplayControl::Ability2:
    case InputDisplayControl::Ability3:
      return Color{192, 154, 255, 255};
    case InputDisplayControl::Garbage:
      return Color{255, 210, 110, 255};
    default:
      // The four directions and any other control share this green.
      return Color{164, 234, 186, 255};
  }
}

void drawInputDisplayColumn(const InputDisplayColumnLayout& layout, std::string_view header,
                            const InputDisplaySnapshot& snapshot, bool header_on_left) {
  const Rectangle& bounds = layout.bounds;
  const float right_edge = bounds.x + bounds.width;
  const ShortText header_text(header);
  DrawText(header_text.c_str(), static_cast<int>(bounds.x), static_cast<int>(bounds.y), kColumnHeaderSize,
           Color{214, 223, 236, 255});

  char axis_x[24];
  char axis_y[24];
  // Signed with two decimals, e.g. "x +0.50"; 24 bytes hold any such text of a float in -1 to 1
  // and more.
  std::snprintf(axis_x, sizeof axis_x, "x %+0.2f", static_cast<double>(snapshot.move_x));
  std::snprintf(axis_y, sizeof axis_y, "y %+0.2f", static_cast<double>(snapshot.move_y));
  const int axis_width = std::max(MeasureText(axis_x, kAxisTextSize), MeasureText(axis_y, kAxisTextSize));
  // The right column right-aligns both readouts by the wider one so they keep a common left edge.
  const int axis_left =
      header_on_left ? static_cast<int>(bounds.x) : static_cast<int>(right_edge - static_cast<float>(axis_width));
  const Color axis_color{132, 146, 170, 255};
  DrawText(axis_x, axis_left, static_cast<int>(bounds.y + 20.0f), kAxisTextSize, axis_color);
  DrawText(axis_y, axis_left, static_cast<int>(bounds.y + 32.0f), kAxisTextSize, axis_color);

  for (std::size_t row = 0; row < kInputDisplayChipOrder.size(); ++row) {
    const InputDisplayControl control = kInputDisplayChipOrder[row];
    // Rows follow kInputDisplayChipOrder; inputDisplayChipRect places each row's chip.
    const Rectangle chip = inputDisplayChipRect(layout, row);
    const Color accent = inputDisplayChipAccent(control);
    const bool active = snapshot.isActive(control);
    const Color fill = active ? Fade(accent, 0.38f) : Color{15, 21, 31, 205};
    const Color border = active ? accent : Color{57, 70, 90, 255};
    const Color label_color = active ? Color{250, 245, 234, 255} : Color{169, 179, 195, 255};
    DrawRectangleRounded(chip, kChipRoundness, kChipSegments, fill);
    DrawRectangleRoundedLinesEx(chip, kChipRoundness, kChipSegments, 1.0f, border);
    const ShortText label(inputDisplayChipLabel(control));
    const int label_x =
        static_cast<int>(chip.x + (chip.width - static_cast<float>(MeasureText(label.c_str(), kChipLabelSize))) / 2.0f);
    // Centres the label vertically, then lifts it one pixel.
    const int label_y = static_cast<int>(chip.y + (chip.height - static_cast<float>(kChipLabelSize)) / 2.0f) - 1;
    DrawText(label.c_str(), label_x, label_y, kChipLabelSize, label_color);
  }
}

void drawInputDisplayPanel(const InputDisplayLayout& layout, std::string_view title,
                           const InputDisplayColumnContent& left, const InputDisplayColumnContent& right) {
  const Rectangle& panel = layout.gutter_bounds;
  DrawRectangleRounded(panel, 0.08f, 10, Color{5, 10, 16, 112});
  DrawRectangleRoundedLinesEx(panel, 0.08f, 10, 1.0f, Color{47, 61, 82, 220});
  const ShortText title_text(title);
  const int title_width = MeasureText(title_text.c_str(), 18);
  DrawText(title_text.c_str(), static_cast<int>(panel.x + (panel.width - static_cast<float>(title_width)) / 2.0f),
           static_cast<int>(panel.y + 8.0f), 18, Color{188, 210, 236, 255});
  // The left column's readouts align to its left edge and the right column's to its right edge.
  drawInputDisplayColumn(layout.left, left.header, left.snapshot, true);
  drawInputDisplayColumn(layout.right, right.header, right.snapshot, false);
}

// ---- Cooldown notice ----

const char* cooldownNoticeText(float seconds_remaining) {
  // Shown with one decimal, e.g. 1.25 seconds as "1.2s" or "1.3s" by printf rounding; the same
  // TextFormat buffer rule applies.
  return TextFormat("%.1fs", static_cast<double>(seconds_remaining));
}

void drawCooldownNotice(const CooldownFeedbackNotice& notice, const Rectangle& panel, Vector2 player_screen,
                        float player_screen_radius) {
  const char* text = cooldownNoticeText(notice.seconds_remaining);
  const int text_width = MeasureText(text, kCooldownNoticeFontSize);
  // The anchor is chosen from the measured text size, so box and placement follow the text's
  // width.
  const CooldownFeedbackAnchor anchor =
      resolveCooldownFeedbackAnchor(panel, player_screen, player_screen_radius, static_cast<float>(text_width),
                                    static_cast<float>(kCooldownNoticeFontSize));
  // The box is 20 wider than the text and 30 high, with the text centred horizontally and set 5
  // pixels below its top.
  const Rectangle box{anchor.position.x, anchor.position.y, static_cast<float>(text_width) + 20.0f, 30.0f};
  DrawRectangleRounded(box, 0.28f, 8, Color{8, 12, 20, 228});
  const Color outline =
      anchor.placement == CooldownFeedbackPlacement::Below ? Color{146, 232, 255, 210} : Color{255, 222, 166, 210};
  DrawRectangleRoundedLinesEx(box, 0.28f, 8, 1.0f, outline);
  DrawText(text, static_cast<int>(box.x + (box.width - static_cast<float>(text_width)) / 2.0f),
           static_cast<int>(box.y + 6.0f) - 1, kCooldownNoticeFontSize, Color{245, 248, 255, 255});
}

}  // namespace quorvantile
