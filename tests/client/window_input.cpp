#include "window_input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

namespace quorvantile::testing_support {
namespace {

// How long the pointer rests before and after a click's button goes down and up.
constexpr std::chrono::milliseconds kClickPause{250};
// How often a window's pixels are read while waiting for a key's effect, and how long it is waited for:
// on a loaded machine a frame can take far longer than any fixed pause. A wait ends when the effect
// shows; only a missing effect waits the whole limit.
constexpr std::chrono::milliseconds kEffectPoll{15};
constexpr std::chrono::milliseconds kEffectWaitLimit{10000};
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

// What `window` shows now; empty when it cannot be read (the window is gone or not mapped).
WindowImage windowImage(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
    return {};
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                            static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr || image->red_mask == 0 || image->green_mask == 0 || image->blue_mask == 0) {
    if (image != nullptr) {
      XDestroyImage(image);
    }
    return {};
  }
  // Each channel is eight bits wide at a 24-bit depth; a 32-bit pixel in this machine's byte order is
  // read whole, and XGetPixel takes every other layout.
  const int red_shift = std::countr_zero(image->red_mask);
  const int green_shift = std::countr_zero(image->green_mask);
  const int blue_shift = std::countr_zero(image->blue_mask);
  const bool whole_words =
      image->bits_per_pixel == 32 && image->byte_order == LSBFirst && std::endian::native == std::endian::little;
  WindowImage read{image->width, image->height, {}};
  read.pixels.resize(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
  std::size_t next = 0;
  for (int y = 0; y < image->height; ++y) {
    const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = 0;
      if (whole_words) {
        std::uint32_t word = 0;
        std::memcpy(&word, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof word);
        pixel = word;
      } else {
        pixel = XGetPixel(image, x, y);
      }
      read.pixels[next++] =
          Rgb{static_cast<std::uint8_t>(pixel >> red_shift), static_cast<std::uint8_t>(pixel >> green_shift),
              static_cast<std::uint8_t>(pixel >> blue_shift)};
    }
  }
  XDestroyImage(image);
  return read;
}

}  // namespace

Rgb WindowImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) {
    return {};
  }
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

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

  // Waits until every window passes `effect` (a window that passed once is not read again): the
  // program has then drawn a frame that read what was sent. A key's own effect (the console opening, a
  // menu row chosen, the typed text on the line) is how a test knows that the key was seen; on an
  // animated screen a change of the pixels proves nothing. On a loaded machine a frame can take longer
  // than any fixed pause, and keys read in one frame with the console's toggle are dropped. False when
  // some window does not pass within kEffectWaitLimit.
  bool waitUntilEveryWindowShows(const WindowCheck& effect) const {
    const auto deadline = std::chrono::steady_clock::now() + kEffectWaitLimit;
    std::vector<bool> shown(windows.size(), false);
    while (true) {
      bool every_window_shows = true;
      for (std::size_t i = 0; i < windows.size(); ++i) {
        shown[i] = shown[i] || effect(windowImage(display, windows[i]));
        every_window_shows = every_window_shows && shown[i];
      }
      if (every_window_shows) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      std::this_thread::sleep_for(kEffectPoll);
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
      // The window is drawn into storage of its own, which the X server keeps while other windows
      // cover it: its effects are read there whatever lies over it on a shared display.
      XCompositeRedirectWindow(connection_->display, window, CompositeRedirectAutomatic);
      connection_->windows.push_back(window);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool WindowInput::waitUntilEveryWindowShows(const WindowCheck& check) {
  return !connection_->windows.empty() && connection_->waitUntilEveryWindowShows(check);
}

bool WindowInput::tap(const std::string& key_name, const WindowCheck& effect) {
  if (connection_->windows.empty()) {
    return false;
  }
  const KeyCode keycode = XKeysymToKeycode(connection_->display, XStringToKeysym(key_name.c_str()));
  connection_->sendKeyToAll(keycode, true);
  // Once the effect shows, the frame that read the press is over: the release goes to a later one.
  const bool shown = connection_->waitUntilEveryWindowShows(effect);
  connection_->sendKeyToAll(keycode, false);
  return shown;
}

bool WindowInput::type(const std::string& text, const std::function<WindowCheck(const std::string&)>& shows) {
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
    const std::size_t end = std::min(keycodes.size(), sent + kCharactersBetweenLooks);
    for (std::size_t i = sent; i < end; ++i) {
      connection_->sendKeyToAll(keycodes[i], true);
      connection_->sendKeyToAll(keycodes[i], false);
      std::this_thread::sleep_for(kTypingGap);
    }
    if (!connection_->waitUntilEveryWindowShows(shows(text.substr(0, end)))) {
      return false;
    }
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
    std::this_thread::sleep_for(kClickPause);
    connection_->sendButton(window, x, y, true);
    std::this_thread::sleep_for(kClickPause);
    connection_->sendButton(window, x, y, false);
    std::this_thread::sleep_for(kClickPause);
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

WindowImage WindowInput::firstWindowImage() {
  return connection_->windows.empty() ? WindowImage{} : windowImage(connection_->display, connection_->windows.front());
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
