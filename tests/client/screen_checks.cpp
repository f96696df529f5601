#include "screen_checks.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "screen_layout.h"
#include "screen_text.h"
#include "text_pixels.h"

namespace quorvantile::testing_support {
namespace {

// The console draws its prompt and input line at this size.
constexpr int kConsoleInputFontSize = 22;
// The input cursor, drawn after the typed text while lit.
constexpr const char* kConsoleCursor = "_";
// The prompt '>' is five squares of the cell at this size, some 25 pixels of its colour; half
// of them showing is enough.
constexpr int kPromptPixels = 12;
// A chosen main-page row: its highlight (92, 164, 214) at alpha 230 over the menu panel's (11, 16, 24).
constexpr Color kChosenRowFill{84, 149, 195, 255};
constexpr int kChosenRowTolerance = 8;

bool near(Rgb pixel, Color color, int tolerance = 3) {
  return std::abs(pixel.r - color.r) <= tolerance && std::abs(pixel.g - color.g) <= tolerance &&
         std::abs(pixel.b - color.b) <= tolerance;
}

// A rectangle of whole pixels of a window, and for each of its pixels, row by row, whether it is marked.
struct PixelMask {
  platform::PixelBlock area;
  std::vector<bool> marked;

  explicit PixelMask(platform::PixelBlock mask_area)
      : area(mask_area), marked(static_cast<std::size_t>(mask_area.width * mask_area.height), false) {}
  void mark(int x, int y) {
    if (x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height) {
      marked[static_cast<std::size_t>((y - area.top) * area.width + x - area.left)] = true;
    }
  }
};

// The pixels of `area` that show `color`.
PixelMask pixelsShowing(const WindowImage& image, platform::PixelBlock area, Color color) {
  PixelMask mask(area);
  for (int y = area.top; y < area.top + area.height; ++y) {
    for (int x = area.left; x < area.left + area.width; ++x) {
      if (near(image.at(x, y), color)) {
        mask.mark(x, y);
      }
    }
  }
  return mask;
}

// The pixels of `area` that the program paints for `text` drawn at (x, y) in the console's input font.
PixelMask pixelsOfText(platform::PixelBlock area, const std::string& text, int x, int y) {
  PixelMask mask(area);
  for (const platform::PixelBlock& block : platform::textPixelBlocks(text.c_str(), x, y, kConsoleInputFontSize)) {
    for (int row = block.top; row < block.top + block.height; ++row) {
      for (int column = block.left; column < block.left + block.width; ++column) {
        mask.mark(column, row);
      }
    }
  }
  return mask;
}

}  // namespace

bool consoleShown(const WindowImage& image) {
  const ConsoleLayout layout = computeConsoleLayout(image.width, image.height);
  const platform::PixelBlock prompt{layout.prompt_x, layout.input_text_y, layout.input_text_x - layout.prompt_x,
                                    kConsoleInputFontSize};
  const std::vector<bool> shown = pixelsShowing(image, prompt, kConsolePrompt).marked;
  return std::count(shown.begin(), shown.end(), true) >= kPromptPixels;
}

bool consoleHidden(const WindowImage& image) { return !image.empty() && !consoleShown(image); }

WindowCheck consoleLineShows(const std::string& typed) {
  return [typed](const WindowImage& image) {
    if (!consoleShown(image)) {
      return false;
    }
    const ConsoleLayout layout = computeConsoleLayout(image.width, image.height);
    // Right of the prompt, the whole input box: every pixel in the typed text's colour is compared.
    const platform::PixelBlock line{layout.input_text_x, layout.input_box_y,
                                    layout.input_box_x + layout.input_box_width - layout.input_text_x,
                                    layout.input_box_height};
    const std::vector<bool> shown = pixelsShowing(image, line, kConsoleInput).marked;
    const auto drawn = [&](const std::string& text) {
      return pixelsOfText(line, text, layout.input_text_x, layout.input_text_y).marked == shown;
    };
    // The cursor blinks: the text is drawn with it after its last character or without it.
    return drawn(typed) || drawn(typed + kConsoleCursor);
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
