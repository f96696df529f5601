/*
 * Tests the layer's text, texture and shader paths on a live window. The text tests compare
 * DrawText's ink with MeasureText and with textPixelBlocks, a list of pixel rectangles computed
 * for a string. The texture tests write a 2x2 four-colour PNG to a temporary directory, load it,
 * and check where each quarter lands after scaling, flipping, rotation and batched immediate-mode
 * quads. The shader tests compile desktop GLSL 330 and GLSL ES 1.00 programs, set uniforms and
 * probe the pixels they produce.
 */
#include "platform_test_support.h"
#include "rlgl.h"
#include "text_pixels.h"

#include "common/temp_directory.h"

#include <fstream>
#include <string>
#include <vector>

namespace quorvantile::platform_test {
namespace {

constexpr Color kBackground{0, 0, 0, 255};
// Four colours far apart in every channel, so after sampling each quarter is still recognisable
// within near's tolerance.
constexpr Color kTopLeft{255, 0, 0, 255};
constexpr Color kTopRight{0, 255, 0, 255};
constexpr Color kBottomLeft{0, 0, 255, 255};
constexpr Color kBottomRight{255, 255, 0, 255};

// Bounding box of the pixels that differ from the background.
struct Box {
  // The starting extremes let the first inked pixel set all four bounds. A count of 0 means
  // nothing was inked and the bounds are meaningless.
  int left = 1 << 30;
  int top = 1 << 30;
  int right = -1;
  int bottom = -1;
  int count = 0;
};

// Scans only [0, width) × [0, height), so the caller chooses the region. Any pixel not near
// kBackground counts, including partly covered edge pixels.
Box inkedBox(const ScreenCapture& screen, int width, int height) {
  Box box;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (near(screen.at(x, y), kBackground)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  return box;
}

// Runs without a window. Empty and null strings both measure 0.
TEST(TextMeasure, FollowsTheDefaultFontSpacingRule) {
  EXPECT_EQ(MeasureText("", 20), 0);
  EXPECT_EQ(MeasureText(nullptr, 20), 0);
  // Sizes below 10 are drawn and measured at 10.
  EXPECT_EQ(MeasureText("Hello", 4), MeasureText("Hello", 10));
  // Width scales with the size: glyph widths by size/10, plus size/10 pixels between characters.
  for (int size : {10, 20, 30}) {
    const int one = MeasureText("A", size);
    const int two = MeasureText("AA", size);
    EXPECT_GT(one, 0) << size;
    // The spacing between two glyphs is size/10, so at size 20 "AA" measures 2 · width("A") + 2.
    EXPECT_EQ(two, 2 * one + size / 10) << size;
  }
  // Size 20 is exactly twice 10, so glyphs and spacing both double.
  EXPECT_EQ(MeasureText("AAA", 20), 2 * MeasureText("AAA", 10));
  // The widest line counts.
  EXPECT_EQ(MeasureText("AB\nABCD\nA", 20), MeasureText("ABCD", 20));
}

using DrawTest = WindowTest;

TEST_F(DrawTest, TextInksOnlyTheMeasuredBox) {
  struct Case {
    const char* text;
    int size;
  };
  for (auto [text, size] : {Case{"Quorvantile 123", 20}, {"Saved!", 18}, {"x", 10}, {"WIDE TEXT ~", 40}}) {
    SCOPED_TRACE(text);
    BeginDrawing();
    ClearBackground(kBackground);
    DrawText(text, 100, 200, size, WHITE);
    ScreenCapture screen;
    EndDrawing();
    // The scan region reaches past the measured box on the right and at the bottom, so stray ink
    // beyond the box is counted and fails the bounds below.
    const Box box = inkedBox(screen, 400 + MeasureText(text, size), 300 + size);
    ASSERT_GT(box.count, 0);
    EXPECT_GE(box.left, 100);
    EXPECT_GE(box.top, 200);
    EXPECT_LT(box.right, 100 + MeasureText(text, size));
    // The bound allows size/5 below the nominal height, for example 24 rows for size 20.
    EXPECT_LT(box.bottom, 200 + size + size / 5);
    // The ink reaches close to the measured width (the last glyph's right edge).
    EXPECT_GE(box.right, 100 + MeasureText(text, size) - 3 * size / 10 - 2);
  }
}

TEST_F(DrawTest, TextPaintsExactlyTheReportedPixels) {
  struct Case {
    const char* text;
    int x;
    int size;
  };
  // Scales that put stroke edges between pixel centres and on them (15: half pixels), and two lines.
  for (auto [text, x, size] :
       {Case{"connect 127.0.0.1_", 58, 22}, {"Saved! ~#@", 31, 15}, {"x\nAB", 7, 18}, {"WIDE 0", 100, 40}}) {
    SCOPED_TRACE(text);
    constexpr int kTop = 200;
    BeginDrawing();
    ClearBackground(kBackground);
    DrawText(text, x, kTop, size, WHITE);
    ScreenCapture screen;
    EndDrawing();
    // A mask over the whole window, indexed row · kWidth + column, marking every pixel some block
    // claims.
    std::vector<bool> painted(static_cast<std::size_t>(kWidth * kHeight), false);
    // Blocks may overlap; only their union matters, and that union must equal exactly the set of
    // white pixels.
    for (const platform::PixelBlock& block : platform::textPixelBlocks(text, x, kTop, size)) {
      for (int row = block.top; row < block.top + block.height; ++row) {
        for (int column = block.left; column < block.left + block.width; ++column) {
          painted[static_cast<std::size_t>(row * kWidth + column)] = true;
        }
      }
    }
    int white_pixels = 0;
    int differing = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int column = 0; column < kWidth; ++column) {
        const bool white = near(screen.at(column, row), WHITE);
        white_pixels += white ? 1 : 0;
        // Counts mismatches in both directions: white pixels no block claims, and claimed pixels
        // that are not white.
        differing += white == painted[static_cast<std::size_t>(row * kWidth + column)] ? 0 : 1;
      }
    }
    // Guards against a match in which both sides are empty.
    EXPECT_GT(white_pixels, 0);
    EXPECT_EQ(differing, 0);
  }
  // Empty and null strings yield no blocks, which matches MeasureText returning 0 for them.
  EXPECT_TRUE(platform::textPixelBlocks("", 0, 0, 20).empty());
  EXPECT_TRUE(platform::textPixelBlocks(nullptr, 0, 0, 20).empty());
}

TEST_F(DrawTest, CharactersOutsidePrintableAsciiDrawAsOneGlyphEach) {
  // The two-byte UTF-8 é and a tab each take the width of exactly one '?' glyph.
  EXPECT_EQ(MeasureText("a\xC3\xA9z", 20), MeasureText("a?z", 20));
  EXPECT_EQ(MeasureText("a\tz", 20), MeasureText("a?z", 20));
  BeginDrawing();
  ClearBackground(kBackground);
  DrawText("\xC3\xA9", 10, 10, 20, WHITE);
  ScreenCapture screen;
  EndDrawing();
  // The é still paints something rather than being skipped.
  EXPECT_GT(inkedBox(screen, 100, 100).count, 0);
}

// Each test gets a window plus a loaded 2x2 texture, with one distinct colour per texel, that came
// from a PNG file.
class TextureTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A 2x2 picture with one colour per quarter, written as a PNG and loaded from the file.
    Image image = GenImageColor(2, 2, BLACK);
    // GenImageColor's data is an array of Color in row-major order, so indices 0..3 are top-left,
    // top-right, bottom-left and bottom-right.
    auto* pixels = static_cast<Color*>(image.data);
    pixels[0] = kTopLeft;
    pixels[1] = kTopRight;
    pixels[2] = kBottomLeft;
    pixels[3] = kBottomRight;
    // directory_ is built before SetUp runs and outlives the test, so the file stays on disk while
    // it is loaded.
    path_ = (directory_.path() / "quarters.png").string();
    ASSERT_TRUE(ExportImage(image, path_.c_str()));
    UnloadImage(image);
    texture_ = LoadTexture(path_.c_str());
    // Id 0 is how a load failure shows, as MissingOrCorruptFilesGiveTextureIdZero confirms.
    ASSERT_NE(texture_.id, 0u);
  }
  void TearDown() override {
    UnloadTexture(texture_);
    WindowTest::TearDown();
  }

  // Probes the centre of each quarter of a size-pixel square: for size 100, a = 25 and b = 75. A
  // flip swaps the expected colours. The pixels at x − 1 and x + size must be background, so the
  // draw is exactly size wide.
  void expectQuarters(const ScreenCapture& screen, int x, int y, int size, bool flipped_x, bool flipped_y) {
    const int a = size / 4;
    const int b = 3 * size / 4;
    const Color tl = flipped_y ? (flipped_x ? kBottomRight : kBottomLeft) : (flipped_x ? kTopRight : kTopLeft);
    const Color tr = flipped_y ? (flipped_x ? kBottomLeft : kBottomRight) : (flipped_x ? kTopLeft : kTopRight);
    const Color bl = flipped_y ? (flipped_x ? kTopRight : kTopLeft) : (flipped_x ? kBottomRight : kBottomLeft);
    const Color br = flipped_y ? (flipped_x ? kTopLeft : kTopRight) : (flipped_x ? kBottomLeft : kBottomRight);
    EXPECT_PIXEL(screen, x + a, y + a, tl);
    EXPECT_PIXEL(screen, x + b, y + a, tr);
    EXPECT_PIXEL(screen, x + a, y + b, bl);
    EXPECT_PIXEL(screen, x + b, y + b, br);
    EXPECT_PIXEL(screen, x - 1, y + a, kBackground);
    EXPECT_PIXEL(screen, x + size, y + a, kBackground);
  }

  testing_support::TempDirectory directory_;
  std::string path_;
  Texture2D texture_{};
};

// One white-tinted square of `size` pixels at (x, y) through the immediate-mode API, sampling the
// texture from (0, 0) to (uv, uv).
void texturedQuad(float x, float y, float size, float uv) {
  // The four corners go top-left, bottom-left, bottom-right, top-right. uv = 1 samples the whole
  // texture; uv = 0.5 samples only the top-left texel.
  rlColor4ub(255, 255, 255, 255);
  rlTexCoord2f(0.0f, 0.0f);
  rlVertex2f(x, y);
  rlTexCoord2f(0.0f, uv);
  rlVertex2f(x, y + size);
  rlTexCoord2f(uv, uv);
  rlVertex2f(x + size, y + size);
  rlTexCoord2f(uv, 0.0f);
  rlVertex2f(x + size, y);
}

TEST_F(TextureTest, LoadsWithTheFileSize) {
  EXPECT_EQ(texture_.width, 2);
  EXPECT_EQ(texture_.height, 2);
  EXPECT_TRUE(IsTextureValid(texture_));
}

TEST_F(TextureTest, MissingOrCorruptFilesGiveTextureIdZero) {
  EXPECT_EQ(LoadTexture((directory_.path() / "missing.png").string().c_str()).id, 0u);
  const std::string corrupt = (directory_.path() / "corrupt.png").string();
  // Valid PNG signature bytes followed by junk, so the failure must come from decoding, not from
  // the file header.
  std::ofstream(corrupt) << "\x89PNG not really";
  EXPECT_EQ(LoadTexture(corrupt.c_str()).id, 0u);
}

TEST_F(TextureTest, DrawTextureProScalesFlipsAndTints) {
  BeginDrawing();
  ClearBackground(kBackground);
  DrawTexturePro(texture_, Rectangle{0, 0, 2, 2}, Rectangle{100, 100, 100, 100}, Vector2{0, 0}, 0.0f, WHITE);
  // A negative source width flips the image horizontally; on the next line a negative height flips
  // it vertically.
  DrawTexturePro(texture_, Rectangle{0, 0, -2, 2}, Rectangle{300, 100, 100, 100}, Vector2{0, 0}, 0.0f, WHITE);
  DrawTexturePro(texture_, Rectangle{0, 0, 2, -2}, Rectangle{500, 100, 100, 100}, Vector2{0, 0}, 0.0f, WHITE);
  // Origin at the centre, rotated half a turn: the picture is upside down around (750, 150).
  DrawTexturePro(texture_, Rectangle{0, 0, 2, 2}, Rectangle{750, 150, 100, 100}, Vector2{50, 50}, 180.0f, WHITE);
  // Only the top-right texel, tinted to half green.
  DrawTexturePro(texture_, Rectangle{1, 0, 1, 1}, Rectangle{900, 100, 50, 50}, Vector2{0, 0}, 0.0f,
                 Color{255, 128, 255, 255});
  ScreenCapture screen;
  EndDrawing();
  expectQuarters(screen, 100, 100, 100, false, false);
  expectQuarters(screen, 300, 100, 100, true, false);
  expectQuarters(screen, 500, 100, 100, false, true);
  // Rotating 180° about origin (50, 50) at (750, 150) places the image's box at (700, 100), shown
  // as both flips at once.
  expectQuarters(screen, 700, 100, 100, true, true);
  // The tint multiplies each channel: the green texel (0, 255, 0) times (255, 128, 255) gives (0,
  // 128, 0).
  EXPECT_PIXEL(screen, 925, 125, (Color{0, 128, 0, 255}));
}

TEST_F(TextureTest, ImmediateModeQuadsDrawTexturedAndInOrder) {
  BeginDrawing();
  ClearBackground(kBackground);
  DrawRectangle(0, 0, 60, 60, Color{40, 40, 40, 255});
  rlSetTexture(texture_.id);
  rlBegin(RL_QUADS);
  // Two quads at x = 100 and x = 250, in one rlBegin/rlEnd pair.
  for (int i = 0; i < 2; ++i) texturedQuad(100.0f + 150.0f * static_cast<float>(i), 100.0f, 100.0f, 1.0f);
  rlEnd();
  rlSetTexture(0);
  DrawRectangle(190, 190, 5, 5, WHITE);  // drawn after the batch of quads: must be on top
  ScreenCapture screen;
  EndDrawing();
  expectQuarters(screen, 250, 100, 100, false, false);
  // (125, 125) lies in the top-left quarter of the first quad.
  EXPECT_PIXEL(screen, 125, 125, kTopLeft);
  EXPECT_PIXEL(screen, 192, 192, WHITE);
  // The grey square was drawn before the quads and is not covered by them, so it must survive the
  // batch.
  EXPECT_PIXEL(screen, 50, 50, (Color{40, 40, 40, 255}));
}

TEST_F(TextureTest, ManyQuadsBeyondOneBatchAllReachTheScreen) {
  BeginDrawing();
  ClearBackground(kBackground);
  rlSetTexture(texture_.id);
  rlBegin(RL_QUADS);
  for (int i = 0; i < 20000; ++i) {
    // 20000 quads on a 6-pixel pitch, 200 per row over 100 rows, cover up to about (1198, 598). uv
    // 0.5 makes every quad kTopLeft.
    texturedQuad(static_cast<float>((i % 200) * 6), static_cast<float>((i / 200) * 6), 4.0f, 0.5f);
  }
  rlEnd();
  rlSetTexture(0);
  ScreenCapture screen;
  EndDrawing();
  EXPECT_PIXEL(screen, 1, 1, kTopLeft);
  // The last quad is i = 19999: column 199, row 99.
  EXPECT_PIXEL(screen, 199 * 6 + 1, 99 * 6 + 1, kTopLeft);  // the last quad
  // Quad 0 covers pixels 0..3 and quad 1 starts at 6, so (5, 5) falls in the gap.
  EXPECT_PIXEL(screen, 5, 5, kBackground);
}

// Ignores vertex colour and texture and outputs the uniforms directly: 0.5 and 0.25 become about
// 128 and 64.
const char* const kTintFragment330 = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;
uniform float uRed;
uniform vec2 uGreenBlue;
void main() { finalColor = vec4(uRed, uGreenBlue.x, uGreenBlue.y, 1.0); }
)";

// The dialect of the background shaders: GLSL ES 1.00.
const char* const kVertex100 = R"(#version 100
precision mediump float;
attribute vec3 vertexPosition;
attribute vec2 vertexTexCoord;
attribute vec4 vertexColor;
varying vec2 fragTexCoord;
varying vec4 fragColor;
uniform mat4 mvp;
void main() {
  fragTexCoord = vertexTexCoord;
  fragColor = vertexColor;
  gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";

// Only fragments less than 50 pixels right of uOrigin get uRed. With uOrigin.x = 100, x = 250 is
// 150 past it, so red is 0 there.
const char* const kFragment100 = R"(#version 100
precision mediump float;
varying vec2 fragTexCoord;
varying vec4 fragColor;
uniform float uRed;
uniform vec2 uGreenBlue;
uniform vec2 uOrigin;
void main() {
  vec2 local = gl_FragCoord.xy - uOrigin;
  float band = local.x < 50.0 ? 1.0 : 0.0;
  gl_FragColor = vec4(uRed * band, uGreenBlue.x, uGreenBlue.y, 1.0);
}
)";

TEST_F(DrawTest, FragmentShaderWithUniformsColoursOnlyItsDraws) {
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
  };
  for (auto [name, vertex, fragment] :
       {Case{"desktop GLSL", nullptr, kTintFragment330}, Case{"GLSL ES 1.00", kVertex100, kFragment100}}) {
    SCOPED_TRACE(name);
    Shader shader = LoadShaderFromMemory(vertex, fragment);
    ASSERT_NE(shader.id, 0u);
    const int red = GetShaderLocation(shader, "uRed");
    const int green_blue = GetShaderLocation(shader, "uGreenBlue");
    ASSERT_GE(red, 0);
    ASSERT_GE(green_blue, 0);
    // An unknown uniform name gives -1.
    EXPECT_EQ(GetShaderLocation(shader, "uNotThere"), -1);
    const int origin = GetShaderLocation(shader, "uOrigin");
    const float red_value = 1.0f;
    const float green_blue_value[2] = {0.5f, 0.25f};
    const float origin_value[2] = {100.0f, 0.0f};
    SetShaderValue(shader, red, &red_value, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, green_blue, green_blue_value, SHADER_UNIFORM_VEC2);
    // The 330 program declares no uOrigin, so origin is -1, the value is never set, and the pixel
    // at x = 250 keeps red 255.
    if (origin >= 0) SetShaderValue(shader, origin, origin_value, SHADER_UNIFORM_VEC2);

    BeginDrawing();
    ClearBackground(kBackground);
    // White rectangles before and after shader mode must stay white, so the program applies only
    // between BeginShaderMode and EndShaderMode.
    DrawRectangle(0, 0, 50, 50, WHITE);
    BeginShaderMode(shader);
    DrawRectangleRec(Rectangle{100, 100, 200, 100}, WHITE);
    EndShaderMode();
    DrawRectangle(400, 100, 50, 50, WHITE);
    ScreenCapture screen;
    EndDrawing();
    EXPECT_PIXEL(screen, 25, 25, WHITE);
    EXPECT_PIXEL(screen, 425, 125, WHITE);
    EXPECT_PIXEL(screen, 120, 150, (Color{255, 128, 64, 255}));
    EXPECT_PIXEL(screen, 250, 150, (Color{static_cast<unsigned char>(origin >= 0 ? 0 : 255), 128, 64, 255}));
    // x = 350 lies past the rectangle's right edge at 300.
    EXPECT_PIXEL(screen, 350, 150, kBackground);
    UnloadShader(shader);
  }
}

// Two full-size GLSL ES 1.00 programs with functions, a bounded loop with breaks and the common
// built-ins: a ray-marched tunnel and a moving test grid, both placed by the same four uniforms.
const char* const kTunnelFragment100 = R"(#version 100
precision mediump float;
varying vec2 fragTexCoord;
varying vec4 fragColor;
uniform float uTime;
uniform vec2 uResolution;
uniform vec2 uOrigin;
uniform float uFlipY;

float octagon(vec2 q, float radius) {
  vec2 a = abs(q);
  return max(max(a.x, a.y), (a.x + a.y) * 0.41421356237) - radius;
}

float scene(vec3 p) {
  p.z += uTime * 2.125;
  float segment = floor(p.z / 3.5);
  float wobble = 0.18 * sin(p.z * 0.55 + uTime * 7.0) + 0.10 * sin(segment * 1.7);
  float twist = p.z * 0.14 + uTime * 0.75 + wobble;
  float c = cos(twist);
  float s = sin(twist);
  vec2 q = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
  float radius = 1.85 + 0.20 * sin(p.z * 0.9 + uTime * 5.0);
  return -octagon(q, radius);
}

void main() {
  vec2 local = gl_FragCoord.xy - uOrigin;
  if (uFlipY > 0.5) local.y = uResolution.y - local.y;
  vec2 uv = (2.0 * local - uResolution) / max(1.0, uResolution.y);
  float vignette = 1.0 - dot(uv, uv) * 0.22;
  vec3 ro = vec3(0.0, 0.0, -6.0);
  vec3 rd = normalize(vec3(uv.x * 0.92, uv.y * 1.15, 1.35));
  float t = 0.0;
  bool hit = false;
  for (int i = 0; i < 72; i++) {
    float d = scene(ro + rd * t);
    if (d < 0.0015) { hit = true; break; }
    if (t > 42.0) break;
    t += max(0.012, d * 0.72);
  }
  vec3 colour = vec3(0.02, 0.03, 0.05);
  if (hit) {
    vec3 p = ro + rd * t;
    vec2 e = vec2(0.0015, 0.0);
    vec3 n = normalize(vec3(scene(p + e.xyy) - scene(p - e.xyy), scene(p + e.yxy) - scene(p - e.yxy),
                            scene(p + e.yyx) - scene(p - e.yyx)));
    vec3 light = normalize(vec3(-0.35, 0.4, -0.9));
    float diffuse = max(dot(n, light), 0.0);
    float rim = pow(clamp(1.0 + dot(n, rd), 0.0, 1.0), 2.4);
    float stripe = 0.5 + 0.5 * sin(p.z * 7.0 + atan(p.y, p.x) * 8.0);
    float band = pow(0.5 + 0.5 * sin(p.z * 10.0 - uTime * 0.875), 6.0);
    vec3 wall = mix(vec3(0.08, 0.12, 0.18), vec3(0.16, 0.34, 0.42), stripe) + vec3(0.20, 0.24, 0.28) * diffuse +
                vec3(0.24, 0.30, 0.36) * rim * 0.7 + vec3(0.45, 0.55, 0.60) * band;
    float fog = exp(-0.022 * t * t);
    colour = mix(vec3(0.01, 0.02, 0.03), wall, fog);
  }
  colour += vec3(0.10, 0.16, 0.20) * 0.16 / max(0.10, length(vec2(uv.x * 0.8, uv.y)));
  colour *= max(0.0, vignette);
  gl_FragColor = vec4(colour, 1.0);
}
)";

const char* const kGridFragment100 = R"(#version 100
precision mediump float;
varying vec2 fragTexCoord;
varying vec4 fragColor;
uniform float uTime;
uniform vec2 uResolution;
uniform vec2 uOrigin;
uniform float uFlipY;

void main() {
  vec2 local = gl_FragCoord.xy - uOrigin;
  if (uFlipY > 0.5) local.y = uResolution.y - local.y;
  vec2 uv = local / max(vec2(1.0, 1.0), uResolution);
  float gridX = step(0.92, fract(uv.x * 18.0 + uTime * 3.5));
  float gridY = step(0.92, fract(uv.y * 12.0 - uTime * 2.8));
  float pulse = 0.5 + 0.5 * sin(uTime * 12.0 + uv.x * 30.0 + uv.y * 21.0);
  vec3 colour = mix(vec3(1.0, 0.15, 0.05), vec3(0.0, 1.0, 0.85), pulse) + (gridX + gridY) * vec3(0.9, 0.9, 0.2);
  gl_FragColor = vec4(colour, 1.0);
}
)";

// Opaque vertex colours do not make a draw opaque under a custom program, which may write any alpha.
TEST_F(DrawTest, CustomProgramAlphaBlendsEvenForOpaqueShapes) {
  // The program writes alpha 0.5 even though the vertex colour is opaque white, so over black the
  // result is about 128.
  Shader shader = LoadShaderFromMemory(nullptr, R"(#version 330
in vec4 fragColor;
out vec4 finalColor;
void main() { finalColor = vec4(fragColor.rgb, 0.5); }
)");
  ASSERT_NE(shader.id, 0u);
  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  BeginShaderMode(shader);
  DrawRectangle(0, 0, 20, 20, WHITE);
  EndShaderMode();
  ScreenCapture screen;
  EndDrawing();
  EXPECT_NEAR(screen.at(10, 10).r, 128, 3);
  UnloadShader(shader);
}

// Both programs take the same four uniforms and fill the rectangle (100, 100, 200, 100). Probes
// compare exact colours within near's tolerance of 2.
TEST_F(DrawTest, RayMarchingAndGridProgramsInGlslEs100DrawTheirPixels) {
  struct Probe {
    int x;
    int y;
    Color expected;
  };
  struct Case {
    const char* name;
    const char* fragment;
    float time;
    std::vector<Probe> probes;
  };
  // The rectangle (100, 100, 200, 100) of the window; in framebuffer pixels its lower-left
  // corner is (100, 520).
  const Case cases[] = {
      // At the centre the ray runs down the tube without touching a wall: background plus glow.
      {"tunnel", kTunnelFragment100, 1.5f, {{200, 150, Color{46, 73, 94, 255}}}},
      {"grid",
       kGridFragment100,
       0.25f,
       {{160, 130, Color{0, 255, 217, 255}},
        {250, 180, Color{253, 40, 14, 255}},
        {134, 130, Color{255, 255, 94, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shader shader = LoadShaderFromMemory(kVertex100, c.fragment);
    ASSERT_NE(shader.id, 0u);
    const int time = GetShaderLocation(shader, "uTime");
    const int resolution = GetShaderLocation(shader, "uResolution");
    const int origin = GetShaderLocation(shader, "uOrigin");
    const int flip = GetShaderLocation(shader, "uFlipY");
    ASSERT_GE(time, 0);
    ASSERT_GE(resolution, 0);
    ASSERT_GE(origin, 0);
    ASSERT_GE(flip, 0);
    const float resolution_value[2] = {200.0f, 100.0f};
    // gl_FragCoord counts rows from the bottom: the rectangle's bottom row 200 in the
    // 720-pixel-high window becomes 720 − 200 = 520.
    const float origin_value[2] = {100.0f, 520.0f};
    // With no flip, local.y grows upward from the rectangle's bottom edge.
    const float no_flip = 0.0f;
    SetShaderValue(shader, time, &c.time, SHADER_UNIFORM_FLOAT);
    SetShaderValue(shader, resolution, resolution_value, SHADER_UNIFORM_VEC2);
    SetShaderValue(shader, origin, origin_value, SHADER_UNIFORM_VEC2);
    SetShaderValue(shader, flip, &no_flip, SHADER_UNIFORM_FLOAT);

    BeginDrawing();
    ClearBackground(kBackground);
    BeginShaderMode(shader);
    DrawRectangleRec(Rectangle{100, 100, 200, 100}, WHITE);
    EndShaderMode();
    ScreenCapture screen;
    EndDrawing();
    for (const Probe& probe : c.probes) EXPECT_PIXEL(screen, probe.x, probe.y, probe.expected);
    // Column 99 just left of the rectangle and column 300 just right of it must stay background.
    EXPECT_PIXEL(screen, 99, 150, kBackground);
    EXPECT_PIXEL(screen, 300, 150, kBackground);
    UnloadShader(shader);
  }
}

TEST_F(DrawTest, ShadersThatDoNotCompileOrLinkGiveIdZero) {
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
  };
  // One program that fails to compile, one with an unsupported version, and one that compiles but
  // has no main to link.
  const Case cases[] = {
      {"syntax error", nullptr, "#version 330\nout vec4 c; void main() { c = vec4(1.0) }\n"},
      {"unknown version", nullptr, "#version 999\nvoid main() {}\n"},
      {"no main function", nullptr, "#version 330\nout vec4 c;\nvoid helper() { c = vec4(1.0); }\n"},
  };
  for (const Case& c : cases) {
    const Shader shader = LoadShaderFromMemory(c.vertex, c.fragment);
    EXPECT_EQ(shader.id, 0u) << c.name;
    // A shader with id 0 reports -1 for any name, even the built-in mvp. Each failed shader is
    // still passed to UnloadShader.
    EXPECT_EQ(GetShaderLocation(shader, "mvp"), -1) << c.name;
    UnloadShader(shader);
  }
  // Drawing still works after the failures.
  BeginDrawing();
  ClearBackground(kBackground);
  DrawRectangle(0, 0, 10, 10, WHITE);
  ScreenCapture screen;
  EndDrawing();
  EXPECT_PIXEL(screen, 5, 5, WHITE);
}

}  // namespace
}  // namespace quorvantile::platform_test
