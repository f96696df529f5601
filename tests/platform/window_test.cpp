/*
 * Drives the platform layer's window through whole frames and checks what it reports and what
 * reaches the screen. Most tests use the WindowTest fixture's kWidth by kHeight window; each frame
 * draws between BeginDrawing and EndDrawing and reads pixels back with ScreenCapture or
 * LoadImageFromScreen before the frame ends. SDL events pushed by a test are seen only after
 * nextFrame runs a frame. Several tests change state shared with later tests (target FPS, exit
 * key, window flags) and set it back before they end.
 */
#include "platform_test_support.h"

#include "common/temp_directory.h"

#include <stb/stb_image.h>

#include <chrono>
#include <cstring>
#include <string>

namespace quorvantile::platform_test {
namespace {

using WindowFrameTest = WindowTest;

TEST_F(WindowFrameTest, OpensAtTheRequestedSizeAndClearsToAColourReadBackFromTheScreen) {
  EXPECT_EQ(GetScreenWidth(), kWidth);
  EXPECT_EQ(GetScreenHeight(), kHeight);
  EXPECT_EQ(GetRenderWidth(), kWidth);
  EXPECT_EQ(GetRenderHeight(), kHeight);

  // Two different colours, so the check can't pass on a clear left over from the first pass or an
  // earlier test.
  for (Color colour : {Color{12, 16, 24, 255}, Color{200, 40, 90, 255}}) {
    BeginDrawing();
    ClearBackground(colour);
    ScreenCapture screen;
    ASSERT_EQ(screen.image().width, kWidth);
    ASSERT_EQ(screen.image().height, kHeight);
    // The four corners and an interior point, so a clear that covers only part of the window
    // fails.
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}, {640, 360}}) {
      EXPECT_PIXEL(screen, x, y, colour);
    }
    EndDrawing();
  }
}

TEST_F(WindowFrameTest, ResizedWindowReportsItsNewSizeAndDrawsInIt) {
  // Resized from outside, as a user or window manager would: the layer learns of it from SDL's events.
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 600);
  // The resize reaches the layer through events, so up to 60 frames are run; the loop stops as
  // soon as the new width is reported.
  for (int frame = 0; frame < 60 && GetScreenWidth() != 800; ++frame) nextFrame();
  ASSERT_EQ(GetScreenWidth(), 800);
  ASSERT_EQ(GetScreenHeight(), 600);
  EXPECT_EQ(GetRenderWidth(), 800);
  EXPECT_EQ(GetRenderHeight(), 600);

  const Color ink{250, 128, 5, 255};
  BeginDrawing();
  ClearBackground(BLACK);
  DrawRectangle(780, 580, 20, 20, ink);  // the bottom-right corner of the new size
  ScreenCapture screen;
  EndDrawing();
  ASSERT_EQ(screen.image().width, 800);
  ASSERT_EQ(screen.image().height, 600);
  EXPECT_PIXEL(screen, 799, 599, ink);
  EXPECT_PIXEL(screen, 780, 580, ink);
  // The rectangle covers 780..799 by 580..599, so the pixel diagonally before its corner must
  // still show the clear colour.
  EXPECT_PIXEL(screen, 779, 579, BLACK);
}

// Once a minimum is set, a smaller request is held at it on each axis on its own; larger ones are kept.
TEST_F(WindowFrameTest, ASizeRequestBelowTheMinimumIsHeldAtIt) {
  SetWindowMinSize(800, 600);
  expectSizesHeldAt800x600([] { nextFrame(); });
}

TEST_F(WindowFrameTest, FrameTimeIsZeroBeforeTheFirstFrameAndPositiveAfter) {
  // No frame has ended yet, so there is no frame time to report.
  EXPECT_EQ(GetFrameTime(), 0.0f);
  nextFrame();
  nextFrame();
  EXPECT_GT(GetFrameTime(), 0.0f);
  EXPECT_GT(GetTime(), 0.0);
}

TEST_F(WindowFrameTest, TargetFrameRateMakesEveryFrameLastAtLeastItsShare) {
  SetTargetFPS(60);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) nextFrame();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Thirty frames at 60 FPS take 0.5 s; 0.45 leaves 50 ms for a first frame that starts partway
  // through its interval.
  EXPECT_GE(elapsed.count(), 0.45);
  // One share is 1/60 ≈ 0.01667 s, less 1 ms of timer slack.
  EXPECT_GE(GetFrameTime(), 1.0f / 60.0f - 0.001f);
  EXPECT_GT(GetFPS(), 0);
  // 61 rather than 60 allows the count to round one frame high.
  EXPECT_LE(GetFPS(), 61);
  // Zero removes the limit, so later tests are not slowed to 60 FPS.
  SetTargetFPS(0);
}

// Frames end on deadlines one target apart; a frame that overruns starts the count again from its
// end, instead of the following frames skipping their waits to catch up with the missed deadlines.
TEST_F(WindowFrameTest, AnOverrunFrameRestartsTheCadenceInsteadOfCatchingUp) {
  SetTargetFPS(60);
  nextFrame();
  BeginDrawing();
  // Holds this frame well past its 1/60 s deadline.
  WaitTime(0.1);
  EndDrawing();
  EXPECT_GE(GetFrameTime(), 0.1f);
  // Frame times run from frame end to frame end, so their sum is the time since the overrun frame ended.
  double elapsed = 0.0;
  for (int i = 0; i < 3; ++i) {
    nextFrame();
    elapsed += GetFrameTime();
  }
  // Had the following frames skipped their waits to catch up, the three could sum to almost
  // nothing; restarting makes each wait its full 1/60, so the sum is at least 0.05 s, less 2 ms of
  // slack.
  EXPECT_GE(elapsed, 3.0 / 60.0 - 0.002);
  SetTargetFPS(0);
}

TEST_F(WindowFrameTest, CloseRequestIsStickyOnceAsked) {
  EXPECT_FALSE(WindowShouldClose());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  nextFrame();
  EXPECT_TRUE(WindowShouldClose());
  // No new quit event arrives this frame, yet the request still holds.
  nextFrame();
  EXPECT_TRUE(WindowShouldClose());
}

TEST_F(WindowFrameTest, EscapeClosesTheWindowUnlessTheExitKeyIsDisabled) {
  // Zero disables the exit key; Escape then reaches the game as an ordinary key.
  SetExitKey(0);
  pushKey(SDL_SCANCODE_ESCAPE, true);
  nextFrame();
  EXPECT_TRUE(IsKeyPressed(KEY_ESCAPE));
  EXPECT_FALSE(WindowShouldClose());
  // Released so the press after SetExitKey counts as a new press.
  pushKey(SDL_SCANCODE_ESCAPE, false);
  nextFrame();

  SetExitKey(KEY_ESCAPE);
  pushKey(SDL_SCANCODE_ESCAPE, true);
  nextFrame();
  EXPECT_TRUE(WindowShouldClose());
}

TEST_F(WindowFrameTest, VsyncStateCanBeSetAndClearedAtRunTime) {
  SetWindowState(FLAG_VSYNC_HINT);
  EXPECT_TRUE(IsWindowState(FLAG_VSYNC_HINT));
  // Xvfb's software GL may refuse swap control; when it accepts it, the interval must be 1.
  if (SDL_GL_GetSwapInterval() != 0) {
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 1);
  }
  ClearWindowState(FLAG_VSYNC_HINT);
  EXPECT_FALSE(IsWindowState(FLAG_VSYNC_HINT));
  // The interval must read 0 after clearing even where setting it was refused.
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

// Opens and closes its own windows instead of using the fixture's.
TEST(WindowFlags, FlagsSetBeforeOpeningShapeTheWindow) {
  SetTraceLogLevel(LOG_WARNING);
  // Flags must be set before InitWindow to shape the window it opens.
  SetConfigFlags(FLAG_WINDOW_RESIZABLE | FLAG_VSYNC_HINT);
  InitWindow(640, 360, "flags");
  ASSERT_TRUE(IsWindowReady());
  EXPECT_NE(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_TRUE(IsWindowState(FLAG_WINDOW_RESIZABLE));
  EXPECT_TRUE(IsWindowState(FLAG_VSYNC_HINT));
  CloseWindow();
  ClearWindowState(FLAG_WINDOW_RESIZABLE | FLAG_VSYNC_HINT);  // later windows open without them

  InitWindow(640, 360, "no flags");
  ASSERT_TRUE(IsWindowReady());
  EXPECT_EQ(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_RESIZABLE, 0u);
  // The vsync flag cleared above does not come back on a fresh window.
  EXPECT_FALSE(IsWindowState(FLAG_VSYNC_HINT));
  CloseWindow();
}

TEST(WindowPaths, ApplicationDirectoryEndsWithASlashAndHoldsTheExecutable) {
  const std::string directory = GetApplicationDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  EXPECT_TRUE(FileExists((directory + "quorvantile_platform_tests").c_str())) << directory;
}

TEST(WindowText, TextFormatRotatesItsBuffersSoSeveralResultsStayValid) {
  const char* a = TextFormat("%d-%s", 7, "a");
  const char* b = TextFormat("%.*s", 3, "abcdef");
  // 2.25 is exact in binary and rounds to even, giving 2.2, which zero-padding to width 5 makes
  // "002.2".
  const char* c = TextFormat("%05.1f", 2.25);
  EXPECT_STREQ(a, "7-a");
  EXPECT_STREQ(b, "abc");
  EXPECT_STREQ(c, "002.2");
  const std::string long_text(3000, 'x');
  // 3000 characters are more than TextFormat returns; the result is cut short and ends with "...".
  const std::string cut = TextFormat("%s", long_text.c_str());
  EXPECT_LT(cut.size(), long_text.size());
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
}

TEST_F(WindowFrameTest, ExportedScreenImageDecodesToWhatWasDrawn) {
  testing_support::TempDirectory directory;
  const std::string path = (directory.path() / "shot.png").string();
  BeginDrawing();
  ClearBackground(Color{10, 20, 30, 255});
  DrawRectangle(100, 50, 40, 30, Color{250, 128, 5, 255});
  // Read before EndDrawing, while this frame's drawing is still in place.
  Image image = LoadImageFromScreen();
  EndDrawing();
  ASSERT_TRUE(ExportImage(image, path.c_str()));
  UnloadImage(image);

  int width = 0;
  int height = 0;
  int channels = 0;
  // Asking for 4 channels gives RGBA pixels whatever the file stores.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  auto pixel = [&](int x, int y) {
    const unsigned char* p =
        pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Color{p[0], p[1], p[2], p[3]};
  };
  EXPECT_TRUE(near(pixel(0, 0), Color{10, 20, 30, 255})) << describe(pixel(0, 0));
  EXPECT_TRUE(near(pixel(100, 50), Color{250, 128, 5, 255})) << describe(pixel(100, 50));
  // The rectangle covers x 100..139 and y 50..79, so this is its last pixel; the next two checks
  // are the first pixels past its right and bottom edges.
  EXPECT_TRUE(near(pixel(139, 79), Color{250, 128, 5, 255})) << describe(pixel(139, 79));
  EXPECT_TRUE(near(pixel(140, 50), Color{10, 20, 30, 255})) << describe(pixel(140, 50));
  EXPECT_TRUE(near(pixel(100, 80), Color{10, 20, 30, 255})) << describe(pixel(100, 80));
  stbi_image_free(pixels);
}

TEST_F(WindowFrameTest, ExportImageReportsFailure) {
  Image image = GenImageColor(4, 4, RED);
  // A missing directory and an empty image must both report failure instead of claiming a write.
  EXPECT_FALSE(ExportImage(image, "/nonexistent-directory/shot.png"));
  EXPECT_FALSE(ExportImage(Image{}, "/tmp/never-written.png"));
  UnloadImage(image);
}

}  // namespace
}  // namespace quorvantile::platform_test
