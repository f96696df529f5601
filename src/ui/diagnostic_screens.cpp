/*
 * Lays out and draws the profiler panel and the gamepad viewer, each in two steps: layout
 * functions return rows, rectangles and text lists, and drawing functions only paint them. The
 * profiler takes one row per entry of kProfilerRows, skipping the in-play-only rows outside a
 * match, and sizes its panel from the widest row as steadyRowWidth measures it. The pad viewer
 * splits the window into a buttons panel and an axes panel; padViewerAxisBar and
 * padViewerButtonRowPosition place the rows, and padViewerTexts gathers every text. drawPadViewer
 * paints the panels and bars before the texts, recomputing the same layout from the same width and
 * height.
 */
#include "diagnostic_screens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "input_config.h"
#include "local_input.h"
#include "screen_draw.h"

namespace quorvantile {
namespace {

// One profiler row: the metric it reads, the label its text starts with, its colour, and whether
// it is left out when no match is shown.
struct ProfilerRowSpec {
  ProfilerMetric metric;
  const char* name;
  Color color;
  bool in_play_only;
};

// Rows appear in this order. Eight of them are always shown and five only in play, so a panel has
// either 8 or 13 rows.
constexpr std::array<ProfilerRowSpec, 13> kProfilerRows = {{
    {ProfilerMetric::FrameTotal, "frame", {255, 238, 183, 255}, false},
    {ProfilerMetric::AppUpdate, "update", {160, 231, 247, 255}, false},
    {ProfilerMetric::RenderCpu, "render", {164, 234, 186, 255}, false},
    {ProfilerMetric::Present, "present", {255, 196, 140, 255}, false},
    {ProfilerMetric::NetworkPump, "network", {196, 182, 255, 255}, false},
    {ProfilerMetric::AudioUpdate, "audio", {196, 204, 219, 255}, false},
    {ProfilerMetric::BackgroundUpdate, "background", {196, 204, 219, 255}, false},
    {ProfilerMetric::ArenaUpdateLocal, "arena_local_upd", {109, 207, 246, 255}, true},
    {ProfilerMetric::ArenaUpdateSecondary, "arena_remote_upd", {255, 214, 128, 255}, true},
    {ProfilerMetric::ArenaPlaybackStep, "arena_playback", {197, 171, 145, 255}, true},
    {ProfilerMetric::RenderArenaPrimary, "arena_primary", {109, 207, 246, 255}, true},
    {ProfilerMetric::RenderArenaSecondary, "arena_secondary", {255, 214, 128, 255}, true},
    {ProfilerMetric::RenderGui, "gui", {184, 198, 219, 255}, false},
}};

constexpr Color kPanelFill{6, 10, 16, 225};
constexpr Color kPanelLine{84, 102, 124, 255};
constexpr Color kProfilerTitle{200, 228, 255, 255};

constexpr Color kViewerTitle{245, 245, 245, 255};
constexpr Color kViewerMuted{140, 151, 173, 255};
constexpr Color kViewerDevice{125, 205, 255, 255};
constexpr Color kViewerWarning{255, 173, 92, 255};
constexpr Color kViewerPanelFill{13, 18, 28, 240};
constexpr Color kViewerPanelLine{73, 87, 101, 255};
constexpr Color kButtonHeld{164, 234, 186, 255};
constexpr Color kButtonIdle{110, 120, 136, 255};
constexpr Color kAxisName{221, 228, 239, 255};
constexpr Color kAxisTrack{26, 33, 46, 255};
constexpr Color kAxisCentre{92, 107, 130, 255};
constexpr Color kStickFill{109, 207, 246, 255};
constexpr Color kTriggerFill{255, 173, 92, 255};
// The viewer lists buttons 1 through 17, which makes 17 rows; button 0 gets no row.
constexpr int kFirstButton = 1;
constexpr int kLastButton = 17;

std::string twoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Axis values get three decimals, so -0.5 gives "-0.500", the same width as kWidestAxisValue.
std::string threeDecimals(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

void drawText(const std::string& text, int x, int y, int size, Color color) { drawTextView(text, x, y, size, color); }

}  // namespace

namespace {

// The panel as designed: its size when its rows fit it, and its margins.
constexpr float kProfilerPanelRightMargin = 34.0f;
constexpr float kProfilerPanelTop = 48.0f;
// Between the header bar and the panel, as designed (a bar ending at 42, the panel at 48).
constexpr float kProfilerPanelHeaderGap = 6.0f;
// This is the panel's minimum width: it grows past it only when the widest row plus both insets
// needs more.
constexpr float kProfilerPanelDesignWidth = 292.0f;
constexpr int kProfilerTextInset = 14;
// Row offsets are measured from the panel's top: the first row sits 40 down and each later row 18
// lower, while the title sits at 12.
constexpr int kProfilerFirstRowY = 40;
constexpr int kProfilerRowPitch = 18;
constexpr int kProfilerBottomMargin = 12;

// A row's width with every digit drawn as the widest digit: what the row may take while only its
// digits change.
int steadyRowWidth(std::string text) {
  // Measured once, on the first call, at the row font size; only a strictly wider digit replaces
  // the current one, so ties keep the lower digit.
  static const char widest_digit = [] {
    char widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit) {
      const char candidate[2] = {digit, '\0'};
      const char current[2] = {widest, '\0'};
      if (MeasureText(candidate, kProfilerRowFontSize) > MeasureText(current, kProfilerRowFontSize)) {
        widest = digit;
      }
    }
    return widest;
  }();
  // For example, "frame 16.67 ms" is measured as if each digit were the widest one, so the width
  // changes only when a number gains or loses a digit.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }, widest_digit);
  return MeasureText(text.c_str(), kProfilerRowFontSize);
}

}  // namespace

// Builds and measures the rows first, then sizes the panel from the widest row and the row count,
// and finally places the title and rows relative to the panel's top-left.
ProfilerPanel layoutProfilerPanel(const FrameProfiler& profiler, bool in_play, int width, float header_bottom) {
  ProfilerPanel panel;
  int widest = 0;
  for (const ProfilerRowSpec& spec : kProfilerRows) {
    if (spec.in_play_only && !in_play) {
      continue;
    }
    const ProfilerSeries& series = profiler.metric(spec.metric);
    panel.rows.push_back(ProfilerPanelRow{std::string(spec.name) + " " + twoDecimals(series.last_ms) + " ms  avg " +
                                              twoDecimals(series.averageMs()) + "  max " + twoDecimals(series.max_ms),
                                          spec.color, Vector2{}});
    widest = std::max(widest, steadyRowWidth(panel.rows.back().text));
  }
  const int row_count = static_cast<int>(panel.rows.size());
  const float panel_width =
      std::max(kProfilerPanelDesignWidth, static_cast<float>(kProfilerTextInset + widest + kProfilerTextInset));
  // With 8 rows the height is 40 + 18*7 + 16 + 12 = 194; with 13 rows it is 40 + 216 + 16 + 12 =
  // 284.
  const float panel_height = static_cast<float>(kProfilerFirstRowY + kProfilerRowPitch * (row_count - 1) +
                                                kProfilerRowFontSize + kProfilerBottomMargin);
  // On a 1280-wide screen a 292-wide panel starts at 1280 - 34 - 292 = 954. A screen narrower than
  // the panel puts it at x 0.
  const float x = std::max(static_cast<float>(width) - kProfilerPanelRightMargin - panel_width, 0.0f);
  // A header_bottom of 0 gives a top of 48; a header ending at 60 gives 66.
  const float y = std::max(kProfilerPanelTop, header_bottom + kProfilerPanelHeaderGap);
  panel.rect = Rectangle{x, y, panel_width, panel_height};
  const int text_x = static_cast<int>(panel.rect.x) + kProfilerTextInset;
  const int top = static_cast<int>(panel.rect.y);
  panel.title = Vector2{static_cast<float>(text_x), static_cast<float>(top + 12)};
  for (int i = 0; i < row_count; ++i) {
    panel.rows[static_cast<std::size_t>(i)].position =
        Vector2{static_cast<float>(text_x), static_cast<float>(top + kProfilerFirstRowY + kProfilerRowPitch * i)};
  }
  return panel;
}

// Measures nothing: it paints the rectangle, outline, title and rows at the places
// layoutProfilerPanel stored.
void drawProfilerPanel(const ProfilerPanel& panel) {
  DrawRectangleRounded(panel.rect, 0.05f, 10, kPanelFill);
  DrawRectangleRoundedLinesEx(panel.rect, 0.05f, 10, 1.0f, kPanelLine);
  drawText("PROFILER", static_cast<int>(panel.title.x), static_cast<int>(panel.title.y), kProfilerTitleFontSize,
           kProfilerTitle);
  for (const ProfilerPanelRow& row : panel.rows) {
    drawText(row.text, static_cast<int>(row.position.x), static_cast<int>(row.position.y), kProfilerRowFontSize,
             row.color);
  }
}

namespace {

// This is window pixels, 58 below the panels' top at 180; the axis rows start at the same y.
constexpr float kButtonFirstRowY = 238.0f;
constexpr int kButtonRowCount = kLastButton - kFirstButton + 1;
constexpr int kPanelBottomInset = 8;
// The widest value an axis row prints for a pad whose axes read -1 .. 1, as the device layer reports them.
constexpr const char* kWidestAxisValue = "-1.000";
constexpr int kAxisValueFontSize = 20;
constexpr float kAxisValueGap = 12.0f;
constexpr float kAxisPanelRightInset = 20.0f;

}  // namespace

// Both panels start at y 180 and end 50 above the bottom edge. The left panel is 36 % of the width
// but at least 320, and the right one takes what is left after a 24 gap and 40-pixel margins. For
// 1280 by 720 that gives a left width of 460.8, a right panel from 524.8 that is 715.2 wide, and a
// height of 490.
PadViewerLayout computePadViewerLayout(int width, int height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float left_width = 0.36f * w > 320.0f ? 0.36f * w : 320.0f;
  const float right_x = 40.0f + left_width + 24.0f;
  PadViewerLayout layout{Rectangle{40.0f, 180.0f, left_width, h - 230.0f},
                         Rectangle{right_x, 180.0f, w - right_x - 40.0f, h - 230.0f}};
  // Sixteen pitches and the last row (two pixels less than a pitch high) fit the panel under the first
  // row's top.
  const int room =
      static_cast<int>(layout.buttons_panel.y + layout.buttons_panel.height - kButtonFirstRowY) - kPanelBottomInset;
  // Solving 16p + (p - 2) <= room gives 17p <= room + 2, with the division rounding down. At 720
  // high, room is 670 - 238 - 8 = 424, so the pitch is 426 / 17 = 25 and the font is 20. At 1080
  // high the pitch clamps to 28.
  layout.button_pitch = std::clamp((room + 2) / kButtonRowCount, 12, 28);
  layout.button_font_size = std::min(20, layout.button_pitch - 2);
  return layout;
}

// Axis rows are 52 apart from y 238, and the bar starts 150 in from the axes panel's left edge.
// The bar's width leaves room for the gap, the widest value text and the right inset, and is
// floored at 0.
PadViewerAxisBar padViewerAxisBar(const PadViewerLayout& layout, int axis, float value) {
  const float y = 238.0f + 52.0f * static_cast<float>(axis);
  const float bar_x = layout.axes_panel.x + 150.0f;
  // The value after the bar keeps inside the panel, at its widest.
  const float value_width = static_cast<float>(MeasureText(kWidestAxisValue, kAxisValueFontSize));
  const float bar_width =
      std::max(layout.axes_panel.width - 150.0f - kAxisValueGap - value_width - kAxisPanelRightInset, 0.0f);
  const float half = bar_width / 2.0f;
  const float centre = bar_x + half;
  // Clamping keeps the fill inside the track. With a half width of 100, a value of -0.5 gives an
  // amount of 50.
  const float amount = std::fabs(std::clamp(value, -1.0f, 1.0f)) * half;
  // A positive value fills rightward from the centre and a negative one leftward, so 0 leaves an
  // empty fill.
  const float fill_x = value >= 0.0f ? centre : centre - amount;
  // The track spans y+4 to y+22, and the centre line runs from y+2 to y+24 so that it shows past
  // both edges. The value text starts one gap right of the bar.
  return PadViewerAxisBar{Rectangle{bar_x, y + 4.0f, bar_width, 18.0f}, Rectangle{fill_x, y + 4.0f, amount, 18.0f},
                          Vector2{centre, y + 2.0f}, Vector2{centre, y + 24.0f},
                          static_cast<int>(bar_x + bar_width + kAxisValueGap)};
}

Vector2 padViewerButtonRowPosition(const PadViewerLayout& layout, int button) {
  // The x of 60 is 20 inside the buttons panel's left edge at 40. Button 1 sits at 238 and button
  // 17 sixteen pitches lower.
  return Vector2{60.0f, kButtonFirstRowY + static_cast<float>(layout.button_pitch * (button - kFirstButton))};
}

int padViewerGamepad(const FrameInput& frame, int preferred_gamepad) {
  return resolveGamepad(frame, preferred_gamepad);
}

// The texts come in drawing order: title and hint, then either the no-pad note or the device
// lines, the button heading and rows, and the axes heading followed by either a note or each
// axis's name and value.
std::vector<PadViewerText> padViewerTexts(const FrameInput& frame, int preferred_gamepad, int width, int height) {
  const Rectangle window{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  std::vector<PadViewerText> texts = {{"PAD VIEWER", {40, 32}, 40, kViewerTitle, window},
                                      {"ESC exits", {40, 74}, 18, kViewerMuted, window}};
  const int pad = padViewerGamepad(frame, preferred_gamepad);
  // Without a pad the list stops here; drawPadViewer then paints no panels either.
  if (pad < 0) {
    texts.push_back({"no gamepad detected", {40, 132}, 28, kViewerWarning, window});
    texts.push_back(
        {"use `pad_viewer on <index|auto>` after connecting a device", {40, 172}, 20, kViewerMuted, window});
    return texts;
  }
  const GamepadFrameState& state = frame.gamepad(pad);
  texts.push_back({"device " + std::to_string(pad) + ": " + state.name, {40, 118}, 24, kViewerDevice, window});
  // A value of 0 or less is shown as "none".
  const int last = frame.last_gamepad_button_pressed;
  texts.push_back({"axis_count " + std::to_string(state.axis_count) + "   last_button " +
                       std::string(last > 0 ? gamepadButtonName(last) : "none"),
                   {40, 146},
                   18,
                   kViewerMuted,
                   window});

  const PadViewerLayout layout = computePadViewerLayout(width, height);
  texts.push_back({"buttons", {60, 198}, 24, kViewerTitle, layout.buttons_panel});
  // Every one of the 17 rows is listed whatever the pad reports. A held button changes colour and
  // gets "  down" appended.
  for (int button = kFirstButton; button <= kLastButton; ++button) {
    const bool held = state.buttonDown(button);
    const Vector2 at = padViewerButtonRowPosition(layout, button);
    texts.push_back({std::string(gamepadButtonName(button)) + (held ? "  down" : ""),
                     {static_cast<int>(at.x), static_cast<int>(at.y)},
                     layout.button_font_size,
                     held ? kButtonHeld : kButtonIdle,
                     layout.buttons_panel});
  }

  const int axes_x = static_cast<int>(layout.axes_panel.x) + 20;
  texts.push_back({"axes", {axes_x, 198}, 24, kViewerTitle, layout.axes_panel});
  // A count of 0 or less gives a note instead of rows, and drawPadViewer's bar loop then draws
  // nothing.
  if (state.axis_count <= 0) {
    texts.push_back({"no axes reported", {axes_x, 238}, 20, kViewerMuted, layout.axes_panel});
    return texts;
  }
  for (int axis = 0; axis < state.axis_count; ++axis) {
    const float value = state.axis(axis);
    const PadViewerAxisBar bar = padViewerAxisBar(layout, axis, value);
    // Uses the same y as padViewerAxisBar, so each name and value line up with their bar.
    const int row_y = static_cast<int>(238.0f + 52.0f * static_cast<float>(axis));
    texts.push_back({std::string(gamepadAxisName(axis)), {axes_x, row_y}, 20, kAxisName, layout.axes_panel});
    texts.push_back({threeDecimals(value), {bar.value_x, row_y}, kAxisValueFontSize, kViewerMuted, layout.axes_panel});
  }
  return texts;
}

// Resolves the pad and computes the layout with the same arguments as padViewerTexts, so the bars
// and texts agree. The panels and bars are painted first so that the texts sit over them.
void drawPadViewer(const FrameInput& frame, int preferred_gamepad, int width, int height) {
  const int pad = padViewerGamepad(frame, preferred_gamepad);
  if (pad >= 0) {
    const GamepadFrameState& state = frame.gamepad(pad);
    const PadViewerLayout layout = computePadViewerLayout(width, height);
    DrawRectangleRounded(layout.buttons_panel, 0.03f, 10, kViewerPanelFill);
    DrawRectangleRounded(layout.axes_panel, 0.03f, 10, kViewerPanelFill);
    DrawRectangleRoundedLinesEx(layout.buttons_panel, 0.03f, 10, 1.0f, kViewerPanelLine);
    DrawRectangleRoundedLinesEx(layout.axes_panel, 0.03f, 10, 1.0f, kViewerPanelLine);
    for (int axis = 0; axis < state.axis_count; ++axis) {
      const PadViewerAxisBar bar = padViewerAxisBar(layout, axis, state.axis(axis));
      DrawRectangleRec(bar.track, kAxisTrack);
      DrawLineEx(bar.centre_top, bar.centre_bottom, 1.0f, kAxisCentre);
      // Axes 0 to 3 are filled in the stick colour and any higher index in the trigger colour.
      DrawRectangleRec(bar.fill, axis <= 3 ? kStickFill : kTriggerFill);
    }
  }
  for (const PadViewerText& text : padViewerTexts(frame, preferred_gamepad, width, height)) {
    drawText(text.text, text.at.x, text.at.y, text.font_size, text.color);
  }
}

}  // namespace quorvantile
