// Runs against a real window (Xvfb in the test runs): the console's drawing is checked by pixels,
// and its per-frame reading of keys and characters with real keyboard events.
#include <cstring>
#include <memory>
#include <string>

#include "console.h"
#include "frame_input.h"
#include "platform/platform_test_support.h"

namespace quorvantile {
namespace {

using platform_test::nextFrame;
using platform_test::pushKey;
using platform_test::ScreenCapture;

struct Box {
  int x0, y0, x1, y1;  // half-open
};

bool sameRgb(Color a, Color b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int countPixels(const ScreenCapture& screen, Box box, Color colour) {
  int count = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      count += sameRgb(screen.at(x, y), colour) ? 1 : 0;
    }
  }
  return count;
}

// A translucent fill over another colour, as the blending of the drawing layer computes it.
Color over(Color top, Color below) {
  const auto mix = [&](unsigned char t, unsigned char b) {
    return static_cast<unsigned char>((t * top.a + b * (255 - top.a) + 127) / 255);
  };
  return Color{mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 255};
}

class ConsoleWindowTest : public platform_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetExitKey(0);
    logger_.addSink(sink_);
    console_.init();
    sink_->clear();
  }

  void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
  }
  // The console's part of this frame's input, as the application hands it over.
  void update() { console_.handleInput(consoleFrameInput(readFrameInput(), *controls_, console_.isVisible())); }
  void tapKey(SDL_Scancode scancode) {
    pushKey(scancode, true);
    nextFrame();
    update();
    pushKey(scancode, false);
  }

  Logger logger_;
  std::shared_ptr<ConsoleBufferSink> sink_ = std::make_shared<ConsoleBufferSink>(LogLevel::Error);
  std::shared_ptr<ControlMap> controls_ = std::make_shared<ControlMap>();
  InGameConsole console_{logger_, sink_, controls_};
};

// The rightmost column holding the colour in the box, or -1.
int rightmostColumn(const ScreenCapture& screen, Box box, Color colour) {
  for (int x = box.x1 - 1; x >= box.x0; --x) {
    for (int y = box.y0; y < box.y1; ++y) {
      if (sameRgb(screen.at(x, y), colour)) {
        return x;
      }
    }
  }
  return -1;
}

TEST_F(ConsoleWindowTest, DrawsThePanelInputBoxNewestNineLinesAndFooterAt720) {
  const Color kOrange{248, 190, 93, 255};
  const Color kRed{255, 110, 110, 255};
  sink_->appendEcho("MMMMMMMMMMMM oldest", LogLevel::Warning);
  // The nine newest lines grow longer, so the order they are drawn in shows on screen.
  for (int i = 0; i < 9; ++i) {
    sink_->appendEcho(std::string(static_cast<std::size_t>(2 + 2 * i), 'M'), LogLevel::Error);
  }
  console_.toggleVisible();
  console_.handleInput(ConsoleFrameInput{.characters = {'M', 'M', 'M', 'M', 'M', 'M'}});

  BeginDrawing();
  ClearBackground(BLACK);
  console_.draw(1280, 720);
  ScreenCapture screen;
  EndDrawing();

  const Color black{0, 0, 0, 255};
  const Color panel = over(kConsoleBackdrop, black);
  const Color box = over(kConsoleInputBox, panel);
  struct Probe {
    int x, y;
    Color colour;
  };
  for (auto [x, y, colour] :
       {// The panel fills x 16 to 1263 and y 16 to 335, its outline lies just outside it.
        Probe{640, 600, black}, Probe{640, 338, black}, Probe{8, 100, black}, Probe{1270, 100, black},
        Probe{640, 14, black}, Probe{640, 15, kConsoleBorder}, Probe{640, 16, panel}, Probe{640, 335, panel},
        Probe{640, 336, kConsoleBorder}, Probe{640, 337, black}, Probe{14, 200, black}, Probe{15, 200, kConsoleBorder},
        Probe{16, 200, panel}, Probe{1263, 200, panel}, Probe{1264, 200, kConsoleBorder}, Probe{1265, 200, black},
        Probe{1200, 200, panel}, Probe{1200, 270, panel},
        // The input box: x 30 to 1249, y 288 to 321.
        Probe{1000, 287, panel}, Probe{1000, 288, box}, Probe{1000, 321, box}, Probe{1000, 322, panel},
        Probe{29, 300, panel}, Probe{30, 300, box}, Probe{1249, 300, box}, Probe{1250, 300, panel}}) {
    const Color got = screen.at(x, y);
    EXPECT_TRUE(sameRgb(got, colour)) << "(" << x << ", " << y << ") is " << platform_test::describe(got)
                                      << ", expected " << platform_test::describe(colour);
  }

  // Nine red lines at y 64, 86, ... 240, the oldest of them first; the tenth-newest (orange) line
  // is not shown and nothing is drawn between the last line and the input box.
  EXPECT_EQ(countPixels(screen, {30, 40, 400, 63}, kRed), 0);
  int previous_right = 0;
  for (int row = 0; row < 9; ++row) {
    const int y = 64 + 22 * row;
    const Box line_box{30, y, 640, y + 22};
    EXPECT_GT(countPixels(screen, line_box, kRed), 20) << "row " << row;
    const int right = rightmostColumn(screen, line_box, kRed);
    EXPECT_GT(right, previous_right) << "row " << row;
    previous_right = right;
  }
  EXPECT_EQ(countPixels(screen, {30, 262, 640, 287}, kRed), 0);
  EXPECT_EQ(countPixels(screen, {16, 16, 1264, 336}, kOrange), 0);

  EXPECT_GT(countPixels(screen, {30, 30, 130, 54}, kConsoleInput), 20);    // title
  EXPECT_GT(countPixels(screen, {136, 32, 500, 50}, kConsoleHint), 20);    // hint line
  EXPECT_GT(countPixels(screen, {40, 295, 58, 317}, kConsolePrompt), 5);   // prompt
  EXPECT_GT(countPixels(screen, {58, 295, 200, 317}, kConsoleInput), 50);  // typed line
  EXPECT_EQ(countPixels(screen, {30, 322, 1250, 336}, kConsoleInput), 0);
  EXPECT_GT(countPixels(screen, {30, 330, 700, 346}, kConsoleHistory), 50);  // footer
  EXPECT_EQ(countPixels(screen, {30, 346, 700, 400}, kConsoleHistory), 0);
}

TEST_F(ConsoleWindowTest, DrawsNothingWhileHidden) {
  sink_->appendEcho("MMMMMMMMMMMM", LogLevel::Error);
  BeginDrawing();
  ClearBackground(BLACK);
  console_.draw(1280, 720);
  ScreenCapture screen;
  EndDrawing();
  const Color black{0, 0, 0, 255};
  EXPECT_EQ(countPixels(screen, {0, 0, 1280, 400}, black), 1280 * 400);
}

TEST_F(ConsoleWindowTest, UpdateReadsTheToggleKeyTypedTextAndEnter) {
  // Hidden: the typed characters stay in the frame's input for others and the console takes none.
  pushText("x");
  nextFrame();
  const FrameInput frame = readFrameInput();
  EXPECT_EQ(frame.characters, std::vector<int>{'x'});
  EXPECT_TRUE(consoleFrameInput(frame, *controls_, false).characters.empty());
  console_.handleInput(consoleFrameInput(frame, *controls_, console_.isVisible()));
  EXPECT_EQ(console_.input(), "");

  tapKey(SDL_SCANCODE_GRAVE);
  EXPECT_TRUE(console_.isVisible());

  pushText("helq");
  pushKey(SDL_SCANCODE_BACKSPACE, true);
  nextFrame();
  update();
  pushKey(SDL_SCANCODE_BACKSPACE, false);
  EXPECT_EQ(console_.input(), "hel");
  pushText("p");
  nextFrame();
  update();
  EXPECT_EQ(console_.input(), "help");

  tapKey(SDL_SCANCODE_KP_ENTER);
  EXPECT_EQ(console_.input(), "");
  EXPECT_EQ(console_.commandHistory(), (std::vector<std::string>{"help"}));
  ASSERT_FALSE(sink_->lines().empty());
  EXPECT_EQ(sink_->lines().front().text, "> help");

  tapKey(SDL_SCANCODE_UP);
  EXPECT_EQ(console_.input(), "help");
  pushText("x");
  pushKey(SDL_SCANCODE_ESCAPE, true);
  nextFrame();
  update();
  pushKey(SDL_SCANCODE_ESCAPE, false);
  EXPECT_FALSE(console_.isVisible());
  EXPECT_EQ(console_.input(), "help");
}

TEST_F(ConsoleWindowTest, OnlyWhatFitsThePanelIsDrawn) {
  struct Case {
    std::size_t length;
    int width;
  };
  for (const Case c : {Case{0, 100}, Case{5, 1000}, Case{100'000, 1216}, Case{100'000, 0}, Case{300, 37}}) {
    const std::string text(c.length, 'w');
    const std::string_view prefix = fittingPrefix(text, 20, c.width);
    const std::string_view suffix = fittingSuffix(text, 20, c.width);
    EXPECT_LE(MeasureText(std::string(prefix).c_str(), 20), c.width) << c.length << " in " << c.width;
    EXPECT_EQ(prefix.size(), suffix.size());
    if (prefix.size() < text.size()) {
      // One character more would not fit.
      EXPECT_GT(MeasureText(std::string(text.substr(0, prefix.size() + 1)).c_str(), 20), c.width);
    }
  }
  // The end of a long typed line is what shows.
  const std::string typed = std::string(200, 'a') + "tail";
  EXPECT_TRUE(fittingSuffix(typed, 22, 300).ends_with("tail"));
}

TEST_F(ConsoleWindowTest, ControlMapReadsBoundKeysAndNeverAnOversizedCode) {
  ControlMap map;
  ASSERT_TRUE(map.bind(ControlAction::Primary, 100000));
  pushKey(SDL_SCANCODE_Z, true);
  nextFrame();
  EXPECT_TRUE(controlPressed(readFrameInput(), map, ControlAction::MenuConfirm));
  EXPECT_TRUE(controlDown(readFrameInput(), map, ControlAction::MenuConfirm));
  EXPECT_FALSE(controlPressed(readFrameInput(), map, ControlAction::Primary));
  EXPECT_FALSE(controlDown(readFrameInput(), map, ControlAction::MoveLeft));
  nextFrame();
  EXPECT_FALSE(controlPressed(readFrameInput(), map, ControlAction::MenuConfirm));
  EXPECT_TRUE(controlDown(readFrameInput(), map, ControlAction::MenuConfirm));
  pushKey(SDL_SCANCODE_Z, false);
  nextFrame();
  EXPECT_FALSE(controlDown(readFrameInput(), map, ControlAction::MenuConfirm));
}

}  // namespace
}  // namespace quorvantile
