#include "window_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <thread>
#include <vector>

namespace quorvantile::testing_support {
namespace {

constexpr std::chrono::milliseconds kKeyHold{250};
// How often a window's pixels are read while waiting for a key's effect, and how long it is waited for.
constexpr std::chrono::milliseconds kChangePoll{15};
constexpr std::chrono::milliseconds kChangeWaitLimit{10000};
// Between two typed characters: long enough for the program to tell the keys apart, far shorter than
// a frame.
constexpr std::chrono::milliseconds kTypingGap{5};
// A program reads at most 16 typed characters a frame and drops the rest, as a slow frame on a loaded
// machine would show: text is typed in pieces of half that, each one echoed on the screen before the
// next, so that no frame gets more than two pieces.
constexpr std::size_t kCharactersBetweenLooks = 8;

// The process id a window was created by, as its toolkit announces it; -1 when it does not say.
long windowProcess(Display* display, Window window, Atom pid_atom) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining,
                         &data) == Success &&
      data != nullptr) {
    if (format == 32 && items == 1) {
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

Window findWindowOfProcess(Display* display, Window window, Atom pid_atom, long pid) {
  if (windowProcess(display, window, pid_atom) == pid) {
    return window;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
    return 0;
  }
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    found = findWindowOfProcess(display, children[i], pid_atom, pid);
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

// The key that types `c` without Shift; NoSymbol for a character `type` does not take.
KeySym unshiftedKeyOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (std::islower(byte) || std::isdigit(byte)) {
    return XStringToKeysym(std::string(1, c).c_str());
  }
  if (c == ' ') {
    return XK_space;
  }
  if (c == '.') {
    return XK_period;
  }
  return NoSymbol;
}

// What `window` shows now, row by row as the X server keeps it; empty when it cannot be read (the
// window is gone).
std::vector<char> windowPixels(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
    return {};
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                            static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return {};
  }
  std::vector<char> pixels(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XDestroyImage(image);
  return pixels;
}

}  // namespace

struct WindowInput::Connection {
  Display* display = nullptr;
  std::vector<Window> windows;

  // A key or button event of `type` for `window`, as the server itself would fill it in.
  template <typename Event>
  Event inputEvent(Window window, int type) const {
    Event event{};
    event.type = type;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    return event;
  }

  void sendKey(Window window, KeyCode keycode, bool down) const {
    auto event = inputEvent<XKeyEvent>(window, down ? KeyPress : KeyRelease);
    event.keycode = keycode;
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
  }

  void sendKeyToAll(KeyCode keycode, bool down) const {
    for (const Window window : windows) {
      sendKey(window, keycode, down);
    }
    XFlush(display);
  }

  // Gives each window a place of its own once there are several, two to a row, as a tiling window
  // manager would: the pixels of a window under another are not kept, and what a window shows is read
  // to see a key's effect. A single window stays where its program put it.
  void placeSideBySide() const {
    if (windows.size() < 2) {
      return;
    }
    for (std::size_t index = 0; index < windows.size(); ++index) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, windows[index], &attributes) != 0) {
        XMoveWindow(display, windows[index], static_cast<int>(index % 2) * attributes.width,
                    static_cast<int>(index / 2) * attributes.height);
      }
    }
    XFlush(display);
  }

  // What every window shows now, in the order of `windows`.
  std::vector<std::vector<char>> everyWindowsPixels() const {
    std::vector<std::vector<char>> pixels;
    for (const Window window : windows) {
      pixels.push_back(windowPixels(display, window));
    }
    return pixels;
  }

  // Waits until every window shows something other than `before` (what it showed before a key or
  // text was sent), or is gone: the program has then drawn a frame that read some of it. A key's effect on a still
  // screen (the console opening, a menu row chosen) is how a test knows that the key was seen; on a
  // loaded machine a frame can take longer than any fixed pause, and keys read in one frame with the
  // console's toggle are dropped. A key that changes nothing is given up after kChangeWaitLimit.
  void waitUntilEveryWindowChanged(const std::vector<std::vector<char>>& before) const {
    const auto deadline = std::chrono::steady_clock::now() + kChangeWaitLimit;
    std::vector<bool> changed(windows.size(), false);
    while (std::chrono::steady_clock::now() < deadline) {
      bool every_window_changed = true;
      for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!changed[i]) {
          const std::vector<char> now = windowPixels(display, windows[i]);
          changed[i] = now.empty() || before[i].empty() || now != before[i];
        }
        every_window_changed = every_window_changed && changed[i];
      }
      if (every_window_changed) {
        return;
      }
      std::this_thread::sleep_for(kChangePoll);
    }
  }

  void sendButton(Window window, int x, int y, bool down) const {
    auto event = inputEvent<XButtonEvent>(window, down ? ButtonPress : ButtonRelease);
    event.x = x;
    event.y = y;
    event.button = Button1;
    event.state = down ? 0 : Button1Mask;
    XSendEvent(display, window, True, down ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
  }
};

WindowInput::WindowInput() : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(nullptr);
  // The window goes away when its program exits on a key; what is sent after that is simply lost.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

WindowInput::~WindowInput() {
  if (connection_->display != nullptr) {
    XCloseDisplay(connection_->display);
  }
}

bool WindowInput::findWindowOf(int pid, std::chrono::milliseconds timeout) {
  if (connection_->display == nullptr) {
    return false;
  }
  const Atom pid_atom = XInternAtom(connection_->display, "_NET_WM_PID", False);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const Window window =
        findWindowOfProcess(connection_->display, DefaultRootWindow(connection_->display), pid_atom, pid);
    if (window != 0) {
      connection_->windows.push_back(window);
      connection_->placeSideBySide();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void WindowInput::tap(const std::string& key_name) {
  if (connection_->windows.empty()) {
    return;
  }
  const KeyCode keycode = XKeysymToKeycode(connection_->display, XStringToKeysym(key_name.c_str()));
  const std::vector<std::vector<char>> before = connection_->everyWindowsPixels();
  connection_->sendKeyToAll(keycode, true);
  connection_->waitUntilEveryWindowChanged(before);
  std::this_thread::sleep_for(kKeyHold);
  connection_->sendKeyToAll(keycode, false);
  std::this_thread::sleep_for(kKeyHold);
}

bool WindowInput::type(const std::string& text) {
  if (connection_->windows.empty()) {
    return false;
  }
  std::vector<KeyCode> keycodes;
  for (const char c : text) {
    const KeySym key = unshiftedKeyOf(c);
    if (key == NoSymbol) {
      return false;
    }
    keycodes.push_back(XKeysymToKeycode(connection_->display, key));
  }
  for (std::size_t sent = 0; sent < keycodes.size(); sent += kCharactersBetweenLooks) {
    const std::vector<std::vector<char>> before = connection_->everyWindowsPixels();
    for (std::size_t i = sent; i < std::min(keycodes.size(), sent + kCharactersBetweenLooks); ++i) {
      connection_->sendKeyToAll(keycodes[i], true);
      connection_->sendKeyToAll(keycodes[i], false);
      std::this_thread::sleep_for(kTypingGap);
    }
    connection_->waitUntilEveryWindowChanged(before);
  }
  return true;
}

void WindowInput::click(int x, int y) {
  for (const Window window : connection_->windows) {
    // The window comes to the top and the pointer really moves there first, so that the program knows
    // where the button goes down.
    XRaiseWindow(connection_->display, window);
    XWarpPointer(connection_->display, None, window, 0, 0, 0, 0, x, y);
    XFlush(connection_->display);
    std::this_thread::sleep_for(kKeyHold);
    connection_->sendButton(window, x, y, true);
    std::this_thread::sleep_for(kKeyHold);
    connection_->sendButton(window, x, y, false);
    std::this_thread::sleep_for(kKeyHold);
  }
}

void WindowInput::requestClose() {
  if (connection_->windows.empty()) {
    return;
  }
  Display* display = connection_->display;
  for (const Window window : connection_->windows) {
    XClientMessageEvent event{};
    event.type = ClientMessage;
    event.display = display;
    event.window = window;
    event.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.format = 32;
    event.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, reinterpret_cast<XEvent*>(&event));
  }
  XFlush(display);
}

int WindowInput::windowHeight() {
  XWindowAttributes attributes{};
  if (connection_->windows.empty() ||
      XGetWindowAttributes(connection_->display, connection_->windows.front(), &attributes) == 0) {
    return 0;
  }
  return attributes.height;
}

}  // namespace quorvantile::testing_support
