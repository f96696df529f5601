#pragma once

// The two diagnostic screens: the frame profiler panel drawn over any screen, and the full-screen
// gamepad viewer. Each goes text and geometry, then drawing: the rows and rectangles below are what
// the drawing functions draw, and what the tests read.

#include <string>
#include <vector>

#include "frame_input.h"
#include "profiler/frame_profiler.h"
#include "raylib.h"
#include "screen_layout.h"

namespace quorvantile {

// ---- Profiler panel ----

inline constexpr int kProfilerTitleFontSize = 20;
inline constexpr int kProfilerRowFontSize = 16;

struct ProfilerPanelRow {
  std::string text;  // "frame 16.67 ms  avg 16.70  max 18.02"
  Color color;
  Vector2 position;
};

struct ProfilerPanel {
  Rectangle rect;
  Vector2 title;
  // Frame, update, render, present, network, audio and background; the five arena rows while a match
  // is shown (`in_play`); gui.
  std::vector<ProfilerPanelRow> rows;
};

// The panel at the top right of a screen `width` wide, 34 pixels in from its right edge as designed
// (292 wide), and as wide and as high as its rows need. Its width follows the number of digits of the
// timings, not each digit, so that it holds still while the numbers change. Its top is 48 pixels down
// as designed, or lower to keep 6 pixels under a header bar that ends at `header_bottom` (the match
// screen's, which grows a row where its texts need one; 0 on a screen without a header).
ProfilerPanel layoutProfilerPanel(const FrameProfiler& profiler, bool in_play, int width, float header_bottom);
void drawProfilerPanel(const ProfilerPanel& panel);

// ---- Gamepad viewer ----

struct PadViewerLayout {
  Rectangle buttons_panel;
  Rectangle axes_panel;
  // The 17 button rows: 28 pixels apart in font size 20 where the panel is high enough, closer and
  // smaller where it is not, so that the last row stays inside it.
  int button_pitch = 28;
  int button_font_size = 20;
};

PadViewerLayout computePadViewerLayout(int width, int height);

// One axis row of the viewer: its bar's track, the filled part from the centre, and the value's place.
struct PadViewerAxisBar {
  Rectangle track;
  Rectangle fill;
  Vector2 centre_top;
  Vector2 centre_bottom;
  int value_x;
};

PadViewerAxisBar padViewerAxisBar(const PadViewerLayout& layout, int axis, float value);
// Where button b's row is written (b from 1 to 17), in the layout's button font size.
Vector2 padViewerButtonRowPosition(const PadViewerLayout& layout, int button);

// The pad shown: the preferred one when available, else the lowest available, else none (-1).
int padViewerGamepad(const FrameInput& frame, int preferred_gamepad);

// One of the viewer's texts, with the rectangle it stands in: the window, or the buttons or axes panel.
struct PadViewerText {
  std::string text;
  TextPosition at;
  int font_size;
  Color color;
  Rectangle within;
};

// Every text of the viewer: its title and hint; without a pad the note saying so; with one, the
// device lines, each button's row and each axis's name and value.
std::vector<PadViewerText> padViewerTexts(const FrameInput& frame, int preferred_gamepad, int width, int height);
void drawPadViewer(const FrameInput& frame, int preferred_gamepad, int width, int height);

}  // namespace quorvantile
