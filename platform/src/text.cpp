// The default font and text helpers.
//
// Glyphs come from stb_easy_font, whose characters are built from unit-thick segments on a
// 10-unit-high cell. Like raylib's default font the base size is 10: text of size s is drawn
// at scale s/10 with s/10 whole pixels of spacing between characters, and sizes below 10 are
// raised to 10. Printable ASCII (32..126) is drawn; any other character is drawn as '?'.
#include "platform_internal.h"
#include "rlgl.h"
#include "text_pixels.h"

#include <stb_easy_font.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quorvantile::platform {
namespace {

constexpr int kBaseSize = 10;
constexpr int kLineSpacing = 2;
constexpr int kFirstChar = 32;
constexpr int kLastChar = 126;
constexpr int kFormatBuffers = 4;
constexpr int kFormatBufferLength = 1024;

struct Segment {
  float x0, y0, x1, y1;
};

struct Glyph {
  std::vector<Segment> segments;
  float advance = 0.0f;  // width in font units, without the inter-character gap
};

const std::vector<Glyph>& glyphs() {
  static const std::vector<Glyph> table = [] {
    std::vector<Glyph> result(kLastChar - kFirstChar + 1);
    std::vector<unsigned char> buffer(64 * 256);
    for (int c = kFirstChar; c <= kLastChar; ++c) {
      char text[2] = {static_cast<char>(c), '\0'};
      const int quads = stb_easy_font_print(0.0f, 0.0f, text, nullptr, buffer.data(), static_cast<int>(buffer.size()));
      Glyph& glyph = result[static_cast<size_t>(c - kFirstChar)];
      for (int q = 0; q < quads; ++q) {
        // Each quad is four vertices of (x, y, z, rgba); corners 0 and 2 are opposite.
        float first[3];
        float third[3];
        std::memcpy(first, buffer.data() + static_cast<size_t>(q) * 64, sizeof(first));
        std::memcpy(third, buffer.data() + static_cast<size_t>(q) * 64 + 32, sizeof(third));
        glyph.segments.push_back(Segment{first[0], first[1], third[0], third[1]});
      }
      glyph.advance = static_cast<float>((stb_easy_font_charinfo[c - kFirstChar].advance & 15) - 1);
    }
    return result;
  }();
  return table;
}

// Reads one character of UTF-8 text; every character outside printable ASCII becomes '?'
// and a multi-byte sequence counts as one character.
int nextChar(const char*& text) {
  const auto lead = static_cast<unsigned char>(*text++);
  if (lead < 0x80) return (lead == '\n' || (lead >= kFirstChar && lead <= kLastChar)) ? lead : '?';
  while ((static_cast<unsigned char>(*text) & 0xC0) == 0x80) ++text;
  return '?';
}

const Glyph& glyphFor(int c) { return glyphs()[static_cast<size_t>(c - kFirstChar)]; }

// Calls `stroke(x0, y0, x1, y1)` with the corners of each stroke of `text`'s glyphs drawn at (posX, posY),
// in window pixels.
template <typename Stroke>
void forEachStroke(const char* text, int posX, int posY, int fontSize, Stroke&& stroke) {
  if (fontSize < kBaseSize) fontSize = kBaseSize;
  const float spacing = static_cast<float>(fontSize / kBaseSize);
  const float scale = static_cast<float>(fontSize) / static_cast<float>(kBaseSize);
  float pen_x = static_cast<float>(posX);
  float pen_y = static_cast<float>(posY);
  while (*text != '\0') {
    const int c = nextChar(text);
    if (c == '\n') {
      pen_x = static_cast<float>(posX);
      pen_y += static_cast<float>(fontSize + kLineSpacing);
      continue;
    }
    const Glyph& glyph = glyphFor(c);
    for (const Segment& s : glyph.segments) {
      stroke(pen_x + s.x0 * scale, pen_y + s.y0 * scale, pen_x + s.x1 * scale, pen_y + s.y1 * scale);
    }
    pen_x += glyph.advance * scale + spacing;
  }
}

// The first column whose centre lies at or right of a left edge, and the first row whose centre lies
// below a top edge. OpenGL counts rows from the bottom: a centre on a rectangle's left or lower edge
// is inside it, on its right or upper edge outside.
int firstColumnFrom(float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); }
int firstRowBelow(float edge) { return static_cast<int>(std::floor(edge - 0.5f)) + 1; }

}  // namespace
}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

int MeasureText(const char* text, int fontSize) {
  if (text == nullptr || text[0] == '\0') return 0;
  if (fontSize < kBaseSize) fontSize = kBaseSize;
  const int spacing = fontSize / kBaseSize;
  const float scale = static_cast<float>(fontSize) / static_cast<float>(kBaseSize);
  float width = 0.0f;
  float widest = 0.0f;
  int count = 0;
  int most = 0;
  while (*text != '\0') {
    const int c = nextChar(text);
    if (c == '\n') {
      widest = std::max(widest, width);
      most = std::max(most, count);
      width = 0.0f;
      count = 0;
      continue;
    }
    width += glyphFor(c).advance;
    ++count;
  }
  widest = std::max(widest, width);
  most = std::max(most, count);
  return static_cast<int>(widest * scale + static_cast<float>((most - 1) * spacing));
}

void DrawText(const char* text, int posX, int posY, int fontSize, Color color) {
  if (text == nullptr) return;
  rlSetTexture(0);
  rlBegin(RL_QUADS);
  rlColor4ub(color.r, color.g, color.b, color.a);
  forEachStroke(text, posX, posY, fontSize, [](float x0, float y0, float x1, float y1) {
    rlVertex2f(x0, y0);
    rlVertex2f(x0, y1);
    rlVertex2f(x1, y1);
    rlVertex2f(x1, y0);
  });
  rlEnd();
}

// Formats into one of a few rotating static buffers, so a handful of results can be used
// together (for example several arguments of one call). Longer results are cut and end in "...".
const char* TextFormat(const char* text, ...) {
  static char buffers[kFormatBuffers][kFormatBufferLength];
  static int index = 0;
  char* buffer = buffers[index];
  index = (index + 1) % kFormatBuffers;
  if (text == nullptr) {
    buffer[0] = '\0';
    return buffer;
  }
  va_list args;
  va_start(args, text);
  const int written = std::vsnprintf(buffer, kFormatBufferLength, text, args);
  va_end(args);
  if (written >= kFormatBufferLength) std::memcpy(buffer + kFormatBufferLength - 4, "...", 4);
  return buffer;
}

}  // extern "C"

namespace quorvantile::platform {

std::vector<PixelBlock> textPixelBlocks(const char* text, int x, int y, int font_size) {
  std::vector<PixelBlock> blocks;
  if (text == nullptr) return blocks;
  forEachStroke(text, x, y, font_size, [&blocks](float x0, float y0, float x1, float y1) {
    const int left = firstColumnFrom(x0);
    const int top = firstRowBelow(y0);
    blocks.push_back(PixelBlock{left, top, firstColumnFrom(x1) - left, firstRowBelow(y1) - top});
  });
  return blocks;
}

}  // namespace quorvantile::platform
