#include "screen_checks.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "console.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile::testing_support {
namespace {

// The console draws its prompt and input line at this size.
constexpr int kConsoleInputFontSize = 22;
// The default font's glyphs stand on the top 7 rows of its 10-row cell; the input cursor, an underscore,
// lies on the row under them. Only these top rows are read for the typed text, so that the cursor's
// blinking does not count.
constexpr int kGlyphRows = 7 * kConsoleInputFontSize / 10;
// The prompt '>' is five squares of the cell at this size, some 25 pixels of its colour.
constexpr int kPromptPixels = 12;
// A chosen main-page row: its highlight (92, 164, 214) at alpha 230 over the menu panel's (11, 16, 24).
constexpr Color kChosenRowFill{84, 149, 195, 255};
constexpr int kChosenRowTolerance = 8;

bool near(Rgb pixel, Color color, int tolerance = 3) {
  return std::abs(pixel.r - color.r) <= tolerance && std::abs(pixel.g - color.g) <= tolerance &&
         std::abs(pixel.b - color.b) <= tolerance;
}

int pixelsOf(const WindowImage& image, int left, int top, int width, int height, Color color) {
  int count = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      count += near(image.at(x, y), color) ? 1 : 0;
    }
  }
  return count;
}

int measure(std::string_view text) { return MeasureText(std::string(text).c_str(), kConsoleInputFontSize); }

}  // namespace

bool consoleShown(const WindowImage& image) {
  const ConsoleLayout layout = computeConsoleLayout(image.width, image.height);
  return pixelsOf(image, layout.prompt_x, layout.input_text_y, layout.input_text_x - layout.prompt_x,
                  kConsoleInputFontSize, kConsolePrompt) >= kPromptPixels;
}

bool consoleHidden(const WindowImage& image) { return !image.empty() && !consoleShown(image); }

WindowCheck consoleLineShows(const std::string& typed) {
  return [typed](const WindowImage& image) {
    if (!consoleShown(image)) {
      return false;
    }
    const ConsoleLayout layout = computeConsoleLayout(image.width, image.height);
    // How far right of the line's start the glyphs reach, in whole pixels.
    int reach = 0;
    for (int y = layout.input_text_y; y < layout.input_text_y + kGlyphRows; ++y) {
      for (int x = layout.input_box_x + layout.input_box_width - 1; x >= layout.input_text_x + reach; --x) {
        if (near(image.at(x, y), kConsoleInput)) {
          reach = x + 1 - layout.input_text_x;
          break;
        }
      }
    }
    // Spaces at the end draw nothing. The last glyph starts a character's spacing after the text before
    // it and ends within the text's width, both measured to the pixel: one character fewer or more
    // reaches outside that span.
    const std::string_view shown = std::string_view(typed).substr(0, typed.find_last_not_of(' ') + 1);
    if (shown.empty()) {
      return reach == 0;
    }
    const std::string_view before_last = shown.substr(0, shown.size() - 1);
    const int last_glyph_start = before_last.empty() ? 0 : measure(before_last) + kConsoleInputFontSize / 10;
    return reach > last_glyph_start && reach <= measure(shown) + 1;
  };
}

WindowCheck menuRowChosen(ClientAppState state, bool networked_live_game, const std::string& label) {
  return [=](const WindowImage& image) {
    OverlayMenuInputs inputs;
    inputs.state = state;
    inputs.networked_live_game = networked_live_game;
    const OverlayMenuContent content = overlayMenuContent(inputs);
    const auto row = std::find(content.lines.begin(), content.lines.end(), label);
    if (content.body != OverlayMenuBody::MainList || row == content.lines.end()) {
      return false;
    }
    const Rectangle panel =
        overlayMenuPanel(image.width, image.height, content.body, content.rowCount(), overlayMenuNeededWidth(content));
    const Rectangle chosen = overlayMainRow(panel, static_cast<int>(row - content.lines.begin()));
    // Right of the label, where the row shows its fill only.
    const Rgb fill =
        image.at(static_cast<int>(chosen.x + chosen.width - 10), static_cast<int>(chosen.y + chosen.height / 2));
    return near(fill, kChosenRowFill, kChosenRowTolerance);
  };
}

bool windowGone(const WindowImage& image) { return image.empty(); }

}  // namespace quorvantile::testing_support
