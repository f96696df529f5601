/*
 * Checks that the raylib-style 2D shape, colour, blending and scissor calls colour exactly the
 * expected pixels. Each drawing test clears a frame, draws, captures the framebuffer with
 * ScreenCapture before EndDrawing, and compares single pixels with EXPECT_PIXEL's tolerance. The
 * table-driven test pairs a draw lambda with probe points just inside and just outside each
 * shape's edges. The ColourHelpers tests open no window and check pure functions.
 */
#include "platform_test_support.h"

#include <functional>
#include <vector>

namespace quorvantile::platform_test {
namespace {

// Both colours differ from each other in every channel by far more than near's tolerance of 2, so
// every probed pixel can match at most one of them.
constexpr Color kBackground{10, 20, 30, 255};
constexpr Color kInk{240, 200, 40, 255};

struct Probe {
  int x;
  int y;
  // Selects the colour EXPECT_PIXEL compares the pixel at (x, y) against.
  bool inked;  // expected to show kInk, else the background
};

// The name feeds SCOPED_TRACE, so a failing probe reports its shape. The draw runs inside a frame
// that has already been cleared.
struct ShapeCase {
  const char* name;
  std::function<void()> draw;
  std::vector<Probe> probes;
};

using ShapeTest = WindowTest;

// Rectangles cover the half-open range [x, x + w): DrawRectangle(100, 100, 50, 20) inks columns
// 100..149 and rows 100..119, so (149, 119) is ink while (150, 100) and (100, 120) are background.
TEST_F(ShapeTest, EachShapeCoversItsAreaAndNothingElse) {
  const std::vector<ShapeCase> cases = {
      {"rectangle",
       [] { DrawRectangle(100, 100, 50, 20, kInk); },
       {{100, 100, true}, {149, 119, true}, {150, 100, false}, {100, 120, false}, {99, 110, false}}},
      {"rectangle rec",
       [] {
         DrawRectangleRec(Rectangle{10.0f, 20.0f, 5.0f, 5.0f}, kInk);
       },
       {{10, 20, true}, {14, 24, true}, {15, 20, false}, {10, 25, false}}},
      {"rectangle lines ex (band inside)",
       [] {
         // With thickness 4 the band lies inside the rectangle: columns 200..203 and 296..299 are
         // inked, column 204 is not, and nothing at 199 or 300 is.
         DrawRectangleLinesEx(Rectangle{200, 200, 100, 60}, 4.0f, kInk);
       },
       {{200, 200, true},
        {203, 230, true},
        {299, 259, true},
        {296, 230, true},
        {250, 203, true},
        {204, 230, false},
        {250, 204, false},
        {199, 230, false},
        {300, 230, false},
        {250, 260, false}}},
      {"rounded rectangle",
       [] {
         // The rounded corner cuts away (401, 101), while points on the straight edges, (402, 150)
         // and (500, 101), remain inked.
         DrawRectangleRounded(Rectangle{400, 100, 200, 100}, 0.5f, 8, kInk);
       },
       {{500, 150, true}, {402, 150, true}, {500, 101, true}, {401, 101, false}, {598, 198, false}, {399, 150, false}}},
      {"rounded outline (band outside)",
       [] {
         // Here the 3-pixel band lies outside the rectangle's edge: rows 298 and 402 and columns
         // 398 and 602 are inked, 301 inside the shape is not, and 295 lies beyond the band.
         DrawRectangleRoundedLinesEx(Rectangle{400, 300, 200, 100}, 0.2f, 8, 3.0f, kInk);
       },
       {{500, 298, true},
        {500, 402, true},
        {398, 350, true},
        {602, 350, true},
        {500, 301, false},
        {500, 350, false},
        {500, 295, false},
        {594, 350, false}}},
      {"circle",
       [] {
         DrawCircleV(Vector2{800, 200}, 40.0f, kInk);
       },
       {{800, 200, true}, {835, 200, true}, {800, 165, true}, {845, 200, false}, {831, 231, false}}},
      {"circle outline",
       [] {
         // Only negative probes: the centre, a point inside and a point far outside stay
         // background. CircleOutlineTouchesItsRadius checks the stroke itself.
         DrawCircleLinesV(Vector2{800, 400}, 40.0f, kInk);
       },
       {{800, 400, false}, {780, 400, false}, {900, 400, false}}},
      {"ring",
       [] {
         // Inner radius 20 and outer radius 40: (1010, 200) is 10 from the centre, inside the
         // hole; (1030, 200) at 30 is inked; (1045, 200) at 45 is outside.
         DrawRing(Vector2{1000, 200}, 20.0f, 40.0f, 0.0f, 360.0f, 36, kInk);
       },
       {{1000, 200, false}, {1010, 200, false}, {1030, 200, true}, {1000, 170, true}, {1045, 200, false}}},
      {"half ring",
       [] {
         // Angles 0 to 180 cover the lower half on screen, because y grows downward: 30 pixels
         // below the centre is inked and 30 above is not.
         DrawRing(Vector2{1000, 400}, 20.0f, 40.0f, 0.0f, 180.0f, 36, kInk);
       },
       {{1000, 430, true}, {1000, 370, false}}},
      {"hexagon",
       [] {
         // With rotation 0 a vertex points along +x, so (236, 500) is inside. The top is a flat
         // edge at 40 · sin 60° ≈ 34.6 above the centre, so (200, 463), 37 above, is outside.
         DrawPoly(Vector2{200, 500}, 6, 40.0f, 0.0f, kInk);
       },
       {{200, 500, true}, {236, 500, true}, {200, 463, false}, {245, 500, false}}},
      {"thick line",
       [] {
         // A thickness of 10 spreads about 5 pixels either side of y = 500: rows 496 and 503 are
         // inked, 507 is not. The line ends at x = 700, so 710 is background.
         DrawLineEx(Vector2{500, 500}, Vector2{700, 500}, 10.0f, kInk);
       },
       {{600, 500, true}, {600, 496, true}, {600, 503, true}, {600, 507, false}, {710, 500, false}}},
      {"triangle, counter-clockwise on screen",
       [] {
         // This triangle and the next have the same corners in opposite windings; both must fill,
         // so winding must not cause either one to be dropped.
         DrawTriangle(Vector2{900, 500}, Vector2{900, 600}, Vector2{1000, 600}, kInk);
       },
       {{910, 590, true}, {990, 510, false}}},
      {"triangle, clockwise on screen",
       [] {
         DrawTriangle(Vector2{900, 500}, Vector2{1000, 600}, Vector2{900, 600}, kInk);
       },
       {{910, 590, true}, {990, 510, false}}},
  };
  // Each case clears its own frame, so one shape's ink cannot leak into the next case's probes.
  for (const ShapeCase& shape : cases) {
    SCOPED_TRACE(shape.name);
    BeginDrawing();
    ClearBackground(kBackground);
    shape.draw();
    // Taken before EndDrawing, while the drawn frame is still current.
    ScreenCapture screen;
    EndDrawing();
    for (const Probe& probe : shape.probes) {
      EXPECT_PIXEL(screen, probe.x, probe.y, probe.inked ? kInk : kBackground);
    }
  }
}

TEST_F(ShapeTest, CircleOutlineTouchesItsRadius) {
  BeginDrawing();
  ClearBackground(kBackground);
  // The centre sits on a half pixel, so the rightmost point falls at x = 340.5. The 7x5 window
  // around it allows for where the rasteriser places a one-pixel stroke.
  DrawCircleLinesV(Vector2{300.5f, 300.5f}, 40.0f, kInk);
  ScreenCapture screen;
  EndDrawing();
  // Somewhere in the few pixels around the rightmost point of the circle the outline shows.
  int inked = 0;
  for (int x = 337; x <= 343; ++x) {
    for (int y = 298; y <= 302; ++y) inked += near(screen.at(x, y), kInk) ? 1 : 0;
  }
  EXPECT_GT(inked, 0);
}

TEST_F(ShapeTest, VerticalGradientRunsFromTopToBottomColour) {
  BeginDrawing();
  ClearBackground(kBackground);
  // 256 rows run from red 0 to red 255, about one step per row: row 0 reads at most 2, row 255 at
  // least 253, and row 128 about 128.
  DrawRectangleGradientV(0, 0, 100, 256, Color{0, 0, 0, 255}, Color{255, 0, 0, 255});
  ScreenCapture screen;
  EndDrawing();
  EXPECT_LE(screen.at(50, 0).r, 2);
  EXPECT_GE(screen.at(50, 255).r, 253);
  EXPECT_NEAR(screen.at(50, 128).r, 128, 3);
  EXPECT_LT(screen.at(50, 64).r, screen.at(50, 192).r);
}

TEST_F(ShapeTest, TranslucentColoursBlendOverWhatIsBelow) {
  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  DrawRectangle(0, 0, 10, 10, Color{255, 255, 255, 255});
  // Fade(…, 0.5f) gives alpha 127. Black at 127/255 over white leaves 255 · (1 − 127/255) = 128 in
  // red. The framebuffer alpha must stay 255.
  DrawRectangle(0, 0, 10, 10, Fade(Color{0, 0, 0, 255}, 0.5f));
  ScreenCapture screen;
  EndDrawing();
  EXPECT_NEAR(screen.at(5, 5).r, 128, 3);
  EXPECT_EQ(screen.at(5, 5).a, 255);
}

// Opaque one-colour shapes, gradients and textured quads are drawn in separate calls, some with
// blending off; a translucent draw must blend whatever came before it, in the same frame or the last.
TEST_F(ShapeTest, TranslucentDrawsBlendAfterEveryKindOfOpaqueDraw) {
  static constexpr Color kWhite{255, 255, 255, 255};
  // Alpha 128 over white leaves 255 · (127/255) = 127, the value each case expects at (10, 10).
  static constexpr Color kHalfBlack{0, 0, 0, 128};
  // A 1x1 white texture, so the textured draw shows only its kHalfBlack tint.
  Image pixel = GenImageColor(1, 1, kWhite);
  Texture2D texture = LoadTextureFromImage(pixel);
  UnloadImage(pixel);
  struct Case {
    const char* name;
    std::function<void()> opaque;
    std::function<void()> translucent;
  };
  const std::vector<Case> cases = {
      {"flat, then gradient", [] { DrawRectangle(0, 0, 20, 20, kWhite); },
       [] { DrawRectangleGradientV(0, 0, 20, 20, kHalfBlack, kHalfBlack); }},
      {"gradient, then flat", [] { DrawRectangleGradientV(0, 0, 20, 20, kWhite, kWhite); },
       [] { DrawRectangle(0, 0, 20, 20, kHalfBlack); }},
      {"flat, then texture", [] { DrawRectangle(0, 0, 20, 20, kWhite); },
       [&] {
         DrawTexturePro(texture, Rectangle{0, 0, 1, 1}, Rectangle{0, 0, 20, 20}, Vector2{0, 0}, 0.0f, kHalfBlack);
       }},
      {"flat, then flat in the next frame",
       [] {
         DrawRectangle(0, 0, 20, 20, kWhite);
         // Ends the frame in the middle of the lambda, so the translucent draw is the first draw
         // after a frame boundary. White is drawn again in the new frame to put known content
         // under it.
         EndDrawing();
         BeginDrawing();
         DrawRectangle(0, 0, 20, 20, kWhite);
       },
       [] { DrawRectangle(0, 0, 20, 20, kHalfBlack); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeginDrawing();
    ClearBackground(Color{0, 0, 0, 255});
    c.opaque();
    c.translucent();
    ScreenCapture screen;
    EndDrawing();
    EXPECT_NEAR(screen.at(10, 10).r, 127, 3);
    EXPECT_NEAR(screen.at(10, 10).g, 127, 3);
  }
  UnloadTexture(texture);
}

TEST_F(ShapeTest, LaterDrawsCoverEarlierOnesAcrossPrimitiveKinds) {
  BeginDrawing();
  ClearBackground(kBackground);
  DrawRectangle(0, 0, 100, 100, Color{255, 0, 0, 255});
  DrawCircleV(Vector2{50, 50}, 20.0f, Color{0, 255, 0, 255});
  // Each later draw covers part of the one before it, so the three probes show red, then green,
  // then blue, in draw order.
  DrawRectangle(45, 45, 10, 10, Color{0, 0, 255, 255});
  ScreenCapture screen;
  EndDrawing();
  EXPECT_PIXEL(screen, 5, 5, (Color{255, 0, 0, 255}));
  EXPECT_PIXEL(screen, 50, 35, (Color{0, 255, 0, 255}));
  EXPECT_PIXEL(screen, 50, 50, (Color{0, 0, 255, 255}));
}

TEST_F(ShapeTest, ScissorClipsEverythingOutsideItsRectangle) {
  BeginDrawing();
  ClearBackground(kBackground);
  // The scissor covers x 100..149 and y 100..139. The 400x400 rectangle may show only inside it,
  // which the edge probes one pixel beyond each side confirm.
  BeginScissorMode(100, 100, 50, 40);
  DrawRectangle(0, 0, 400, 400, kInk);
  EndScissorMode();
  DrawRectangle(300, 300, 10, 10, kInk);  // after the scissor ends, drawing is unclipped again
  ScreenCapture screen;
  EndDrawing();
  EXPECT_PIXEL(screen, 100, 100, kInk);
  EXPECT_PIXEL(screen, 149, 139, kInk);
  EXPECT_PIXEL(screen, 99, 120, kBackground);
  EXPECT_PIXEL(screen, 150, 120, kBackground);
  EXPECT_PIXEL(screen, 120, 99, kBackground);
  EXPECT_PIXEL(screen, 120, 140, kBackground);
  EXPECT_PIXEL(screen, 305, 305, kInk);
}

TEST(ColourHelpers, FadeReplacesAlphaWithTheClampedTruncatedValue) {
  struct Case {
    float alpha;
    unsigned char expected;
  };
  // 0.5 · 255 = 127.5 truncates to 127, and 0.999 · 255 = 254.7 truncates to 254. -3 clamps to 0
  // and 7 clamps to 255. The input alpha 9 is discarded and r, g, b pass through.
  for (auto [alpha, expected] : {Case{0.0f, 0}, {1.0f, 255}, {0.5f, 127}, {-3.0f, 0}, {7.0f, 255}, {0.999f, 254}}) {
    const Color faded = Fade(Color{1, 2, 3, 9}, alpha);
    EXPECT_EQ(faded.a, expected) << alpha;
    EXPECT_EQ(faded.r, 1);
    EXPECT_EQ(faded.g, 2);
    EXPECT_EQ(faded.b, 3);
  }
}

TEST(ColourHelpers, PointInRectangleIncludesTopLeftEdgesOnly) {
  const Rectangle rec{10.0f, 20.0f, 30.0f, 40.0f};
  struct Case {
    Vector2 point;
    bool inside;
  };
  // The rectangle spans x in [10, 40) and y in [20, 60): (40, 30) on the right edge and (20, 60)
  // on the bottom edge are outside, while (39.9, 59.9) is inside.
  for (auto [point, inside] : {Case{{10, 20}, true},
                               {{39.9f, 59.9f}, true},
                               {{40, 30}, false},
                               {{20, 60}, false},
                               {{9.9f, 30}, false},
                               {{20, 19.9f}, false}}) {
    EXPECT_EQ(CheckCollisionPointRec(point, rec), inside) << point.x << "," << point.y;
  }
}

TEST(ColourHelpers, NamedColoursHaveRaylibValues) {
  EXPECT_TRUE(ColorIsEqual(WHITE, (Color{255, 255, 255, 255})));
  EXPECT_TRUE(ColorIsEqual(RAYWHITE, (Color{245, 245, 245, 255})));
  EXPECT_TRUE(ColorIsEqual(BLANK, (Color{0, 0, 0, 0})));
  EXPECT_TRUE(ColorIsEqual(RED, (Color{230, 41, 55, 255})));
}

}  // namespace
}  // namespace quorvantile::platform_test
