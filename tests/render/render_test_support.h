#pragma once

// Window fixture and made-up sprite packs for the renderer tests: every atlas cell and animation
// frame is one flat colour, so a pixel on screen tells which cell or frame was drawn there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/platform_test_support.h"
#include "projectile_renderer.h"
#include "raylib.h"

namespace quorvantile::render_test {

constexpr Color kScreenBackground{0, 0, 0, 255};

using RenderWindowTest = platform_test::WindowTest;
using platform_test::describe;
using platform_test::ScreenCapture;

inline bool sameRgb(Color a, Color b, int tolerance = 3) { return platform_test::nearRgb(a, b, tolerance); }

inline ::testing::AssertionResult pixelIs(const ScreenCapture& screen, int x, int y, Color expected) {
  return platform_test::pixelRgbNear(screen, x, y, expected);
}

// Writes a PNG of the given size whose pixel colours come from `colour_at`.
inline void writePng(const std::filesystem::path& path, int width, int height,
                     const std::function<Color(int, int)>& colour_at) {
  std::filesystem::create_directories(path.parent_path());
  Image image{};
  image.width = width;
  image.height = height;
  image.mipmaps = 1;
  image.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
  image.data = std::malloc(static_cast<std::size_t>(width) * height * 4);
  auto* bytes = static_cast<unsigned char*>(image.data);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Color c = colour_at(x, y);
      std::memcpy(bytes + (static_cast<std::size_t>(y) * width + x) * 4, &c, 4);
    }
  }
  ASSERT_TRUE(ExportImage(image, path.c_str())) << path;
  UnloadImage(image);
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The colour of projectile cell (column, row).
inline Color cellColour(int column, int row) {
  return {static_cast<unsigned char>(30 + column * 28), static_cast<unsigned char>(40 + row * 45), 200, 255};
}

// The colour of frame f of the made-up named sprites: "bubble" frames are shades of green, the
// "sword" is orange, the vertical "beam" frames shades of blue.
inline Color bubbleFrameColour(int frame) { return {20, static_cast<unsigned char>(80 + 40 * frame), 20, 255}; }
inline constexpr Color kSwordColour{250, 140, 20, 255};
inline Color beamFrameColour(int frame) { return {20, 20, static_cast<unsigned char>(100 + 50 * frame), 255}; }

inline std::filesystem::path optionAtlasDirectory(const std::filesystem::path& root) {
  return root / std::string(kOptionAtlasDirectory);
}

// A projectile sheet of columns x rows cells.
inline void writeProjectileAtlas(const std::filesystem::path& root, int width, int height) {
  writePng(root / std::string(kProjectileAtlasPath), width, height,
           [](int x, int y) { return cellColour(x / 32, y / 32); });
}

// The option sheet: bubble = 4 frames of 16 px side by side at (0, 0); sword = one 16 px frame at
// (64, 0); beam = 3 frames of 16 px stacked at (80, 0).
inline void writeOptionAtlas(const std::filesystem::path& root) {
  writePng(optionAtlasDirectory(root) / "atlas.png", 96, 48, [](int x, int y) {
    if (x < 64 && y < 16) return bubbleFrameColour(x / 16);
    if (x < 80 && y < 16) return kSwordColour;
    if (x >= 80) return beamFrameColour(y / 16);
    return Color{0, 0, 0, 0};
  });
  writeText(optionAtlasDirectory(root) / "atlas.json", R"({
  "image": "atlas.png",
  "entries": {
    "bubble": {"x": 0, "y": 0, "width": 64, "height": 16, "frame_count": 4, "frame_width": 16, "frame_height": 16, "frames_direction": "horizontal"},
    "sword": {"x": 64, "y": 0, "width": 16, "height": 16, "frame_count": 1, "frame_width": 16, "frame_height": 16, "frames_direction": "horizontal"},
    "beam": {"x": 80, "y": 0, "width": 16, "height": 48, "frame_count": 3, "frame_width": 16, "frame_height": 16, "frames_direction": "vertical"}
  }
})");
}

inline void writeSpritePack(const std::filesystem::path& root) {
  writeProjectileAtlas(root, 8 * 32, 5 * 32);
  writeOptionAtlas(root);
}

}  // namespace quorvantile::render_test
