#pragma once

// Keys, text, clicks and close requests sent to windows of other processes through the X server, the
// way a keyboard, a mouse and a window manager reach them. Xlib stays inside the source: its macros do
// not mix with the test headers.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvantile::testing_support {

// A pixel's colour, eight bits a channel.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

// What a window shows, as the X server keeps it: `width` x `height` pixels, row by row from the top. A
// window that is gone (its program ended) or not shown is an empty image.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;

  bool empty() const { return pixels.empty(); }
  // Black outside the image.
  Rgb at(int x, int y) const;
};

// Whether a window shows what a key or typed text is for: the console open, the text on its line, a
// menu row chosen, the window gone.
using WindowCheck = std::function<bool(const WindowImage&)>;

// Everything goes to every window found so far, so that programs started together can be driven
// together.
class WindowInput {
 public:
  // Connects to the display that DISPLAY names.
  WindowInput();
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Waits for a window of the process `pid` (other processes may show windows of the same title on the
  // same display) and adds it, where its program put it, to the windows the input goes to; false when
  // none shows up in time. What the window shows is read whatever covers it.
  bool findWindowOf(int pid, std::chrono::milliseconds timeout);
  // Reads every window again and again until each has passed `check` once, and returns as soon as they
  // have. False when some window has not passed after 10 s: a key's effect comes in the frame that reads
  // it, but on a loaded machine a frame can take seconds, so a missing effect fails only at that limit.
  [[nodiscard]] bool waitUntilEveryWindowShows(const WindowCheck& check);
  // One press and release of the key with this X key name ("Up", "z"); the release waits until every
  // window shows the key's `effect`, so that the press is read by a frame of its own. False when a
  // window does not show it within 10 s, as waitUntilEveryWindowShows (the key is released then all the
  // same).
  [[nodiscard]] bool tap(const std::string& key_name, const WindowCheck& effect);
  // Types lower-case letters, digits, spaces and full stops one after another, as a quick typist does,
  // a few at a time, each few waited for until every window passes `shows` of the text typed so far.
  // False, with nothing typed, for any other character, and false when a window does not show a few
  // within 10 s, as waitUntilEveryWindowShows (the rest is not typed then).
  [[nodiscard]] bool type(const std::string& text, const std::function<WindowCheck(const std::string&)>& shows);
  // Moves the pointer to (x, y) in the window and presses and releases the left button there.
  void click(int x, int y);
  // Asks the window to close, as the window manager does when its close button is clicked.
  void requestClose();
  // What the first window shows now; empty before a window was found.
  WindowImage firstWindowImage();
  // The first window's height in pixels; 0 before a window was found.
  int windowHeight();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quorvantile::testing_support
