#pragma once

// Key presses sent to a window of another process through the X server, the way a keyboard reaches it.
// Xlib stays inside the source: its macros do not mix with the test headers.

#include <chrono>
#include <memory>
#include <string>

namespace quorvantile::testing_support {

class WindowKeyboard {
 public:
  WindowKeyboard();
  ~WindowKeyboard();
  WindowKeyboard(const WindowKeyboard&) = delete;
  WindowKeyboard& operator=(const WindowKeyboard&) = delete;

  // Waits for a window of the process `pid` (other processes may show windows of the same title on the
  // same display); false when none shows up in time.
  bool findWindowOf(int pid, std::chrono::milliseconds timeout);
  // One press and release of the key with this X key name ("Up", "z"), each given time to be seen by a
  // frame of its own.
  void tap(const std::string& key_name);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quorvantile::testing_support
