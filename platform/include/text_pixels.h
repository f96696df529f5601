// Quorvantile platform layer: which pixels the default font's text covers where DrawText draws it, so
// that a program can tell a text on the screen from any other by its pixels.
#pragma once

#include <vector>

namespace quorvantile::platform {

// Whole pixels: columns left .. left + width - 1 of rows top .. top + height - 1.
struct PixelBlock {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The pixels that DrawText(text, x, y, font_size, colour) paints in `colour`, as blocks that may overlap,
// one for each stroke of the glyphs: a stroke covers the pixels whose centres lie within it, as OpenGL
// fills a rectangle (a centre on its left or lower edge inside, on its right or upper edge outside), in
// a window whose pixels are the drawing's units. Empty for a null or empty text.
std::vector<PixelBlock> textPixelBlocks(const char* text, int x, int y, int font_size);

}  // namespace quorvantile::platform
