/*
 * Lays out and paints the console overlay with raylib. computeConsoleLayout derives every position
 * from the window size on each call. draw paints the panel, hint, input line, newest buffered log
 * lines and footer in that order. The fitting helpers cut text to the space left, measuring with
 * MeasureText.
 */
#include "console.h"

#include <algorithm>
#include <cmath>

namespace quorvantile {
namespace {

constexpr float kPanelRoundness = 0.025f;
constexpr int kPanelSegments = 8;
constexpr int kTitleFontSize = 24;
constexpr int kHintFontSize = 18;
constexpr int kInputFontSize = 22;
constexpr int kFooterFontSize = 16;
// Below this lower edge only one buffered line fits above the input box.
constexpr int kSingleLineBottom = 167;
constexpr int kLinesTopOffset = 124;
constexpr const char* kFooterText = "enter execute  up/down history  tab complete  esc close";

}  // namespace

ConsoleLayout computeConsoleLayout(int width, int height) {
  ConsoleLayout layout;
  // Sizes never go below zero, so a tiny window draws an empty panel instead of an inverted one.
  layout.panel_width = static_cast<float>(std::max(0, width - 32));
  // Example at 1280 by 720: width 1248, height 688 clamped to 320, bottom 336, input box at y 288
  // and 1220 wide, text at y 295, (336 - 124) / 22 = 9 lines, footer at 330.
  layout.panel_height = static_cast<float>(std::clamp(height - 32, 0, kConsoleHeight));
  layout.bottom = static_cast<int>(layout.panel_height + 16.0f);
  layout.input_box_y = layout.bottom - (kConsolePadding + kConsoleInputHeight);
  layout.input_box_width = std::max(0, static_cast<int>(layout.panel_width) - 28);
  layout.input_box_height = kConsoleInputHeight;
  layout.input_text_y = layout.bottom - 41;
  layout.line_step = kConsoleLineSpacing;
  // A window 200 high gives bottom 184 and (184 - 124) / 22 = 2 lines. At bottom 167 or less the
  // count is pinned to 1, so it never drops to zero or below.
  layout.visible_line_count =
      layout.bottom <= kSingleLineBottom ? 1 : (layout.bottom - kLinesTopOffset) / kConsoleLineSpacing;
  layout.footer_y = layout.bottom - 6;
  return layout;
}

Color consoleLineColor(const ConsoleLine& line) {
  constexpr Color kWarning{248, 190, 93, 255};
  constexpr Color kError{255, 110, 110, 255};
  // Echo lines share one colour except for warnings and errors; log lines get one colour per
  // level.
  if (line.kind == ConsoleLine::Kind::Echo) {
    switch (line.level) {
      case LogLevel::Warning:
        return kWarning;
      case LogLevel::Error:
        return kError;
      default:
        return Color{205, 214, 230, 255};
    }
  }
  switch (line.level) {
    case LogLevel::Trace:
      return Color{120, 136, 159, 255};
    case LogLevel::Debug:
      return Color{150, 178, 255, 255};
    case LogLevel::Info:
      return Color{212, 220, 234, 255};
    case LogLevel::Warning:
      return kWarning;
    case LogLevel::Error:
      return kError;
  }
  // Reached only for a level value outside the listed enumerators.
  return Color{245, 245, 245, 255};
}

std::string_view fittingPrefix(std::string_view text, int font_size, int width) {
  // Binary search over the prefix length: the width of a prefix grows with its length.
  std::size_t fits = 0;
  // Invariant: a prefix of `fits` characters fits and one of `too_long` does not; size + 1 is a
  // bound that is never measured. If three of four characters fit: middle 2 fits, then 3 fits,
  // then 4 is too long, and the loop stops at 3.
  std::size_t too_long = text.size() + 1;
  while (too_long - fits > 1) {
    const std::size_t middle = fits + (too_long - fits) / 2;
    const std::string prefix(text.substr(0, middle));
    if (MeasureText(prefix.c_str(), font_size) <= width) {
      fits = middle;
    } else {
      too_long = middle;
    }
  }
  return text.substr(0, fits);
}

std::string_view fittingSuffix(std::string_view text, int font_size, int width) {
  std::size_t fits = 0;
  std::size_t too_long = text.size() + 1;
  while (too_long - fits > 1) {
    const std::size_t middle = fits + (too_long - fits) / 2;
    // Same search as fittingPrefix, measuring the last `middle` characters instead of the first.
    const std::string suffix(text.substr(text.size() - middle));
    if (MeasureText(suffix.c_str(), font_size) <= width) {
      fits = middle;
    } else {
      too_long = middle;
    }
  }
  return text.substr(text.size() - fits);
}

bool consoleCursorLit(double seconds) {
  const double doubled = seconds * 2.0;
  // True while seconds modulo 0.5 is below 0.25: 1.1 s gives 2.2 with fraction 0.2, lit; 1.4 s
  // gives 2.8, unlit.
  return doubled - std::floor(doubled) < 0.5;
}

void InGameConsole::draw(int width, int height) const {
  if (!visible_) {
    return;
  }
  const ConsoleLayout layout = computeConsoleLayout(width, height);
  const Rectangle panel{layout.panel_x, layout.panel_y, layout.panel_width, layout.panel_height};
  DrawRectangleRounded(panel, kPanelRoundness, kPanelSegments, kConsoleBackdrop);
  DrawRectangleRoundedLinesEx(panel, kPanelRoundness, kPanelSegments, 1.0f, kConsoleBorder);
  DrawText("console", layout.title_x, layout.title_y, kTitleFontSize, kConsoleInput);
  // The hint is rebuilt from the command registry on every frame the console is shown.
  DrawText(completionHint().c_str(), layout.hint_x, layout.hint_y, kHintFontSize, kConsoleHint);

  DrawRectangle(layout.input_box_x, layout.input_box_y, layout.input_box_width, layout.input_box_height,
                kConsoleInputBox);
  DrawText(">", layout.prompt_x, layout.input_text_y, kInputFontSize, kConsolePrompt);
  // The end of the line, where the typing happens, is what shows when the line is wider than the box.
  const std::string typed = consoleCursorLit(GetTime()) ? input_ + "_" : input_;
  // Room from the text start to 8 pixels short of the box's right edge: 30 + 1220 - 58 - 8 = 1184
  // in the 1280-wide example.
  const int input_width = layout.input_box_x + layout.input_box_width - layout.input_text_x - 8;
  DrawText(std::string(fittingSuffix(typed, kInputFontSize, input_width)).c_str(), layout.input_text_x,
           layout.input_text_y, kInputFontSize, kConsoleInput);

  if (buffer_sink_) {
    const auto& lines = buffer_sink_->lines();
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(layout.visible_line_count));
    int y = layout.first_line_y;
    // Starts at the oldest of the last `shown` lines, so the newest ends up lowest; an empty
    // buffer draws nothing.
    for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) {
      const int line_width = static_cast<int>(layout.panel_x + layout.panel_width) - layout.line_x - 8;
      DrawText(std::string(fittingPrefix(lines[i].text, kConsoleFontSize, line_width)).c_str(), layout.line_x, y,
               kConsoleFontSize, consoleLineColor(lines[i]));
      y += layout.line_step;
    }
  }

  DrawText(kFooterText, layout.footer_x, layout.footer_y, kFooterFontSize, kConsoleHistory);
}

}  // namespace quorvantile
