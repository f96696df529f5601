#pragma once

// Keys, text, clicks and close requests sent to windows of other processes through the X server, the
// way a keyboard, a mouse and a window manager reach them. Xlib stays inside the source: its macros do
// not mix with the test headers.

#include <chrono>
#include <memory>
#include <string>

namespace quorvantile::testing_support {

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
  // same display) and adds it to the windows the input goes to, placing several side by side, two to
  // a row; false when none shows up in time.
  bool findWindowOf(int pid, std::chrono::milliseconds timeout);
  // One press and release of the key with this X key name ("Up", "z"); the release waits until the
  // press shows on the screen of every window, so that it is read by a frame of its own.
  void tap(const std::string& key_name);
  // Types lower-case letters, digits, spaces and full stops one after another, as a quick typist does,
  // a few at a time, each few seen on the screen before the next. False, with nothing typed, for any
  // other character.
  bool type(const std::string& text);
  // Moves the pointer to (x, y) in the window and presses and releases the left button there.
  void click(int x, int y);
  // Asks the window to close, as the window manager does when its close button is clicked.
  void requestClose();
  // The first window's height in pixels; 0 before a window was found.
  int windowHeight();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quorvantile::testing_support
