/*
 * Finds a window by the process id its toolkit stores in `_NET_WM_PID` and sends it synthetic key
 * presses through the X server. `Connection` holds the display opened in the constructor and the
 * window that `findWindowOf` last found. `tap` does nothing until `findWindowOf` has succeeded;
 * after that, each tap sends a press, pauses, sends a release and pauses again.
 */
#include "window_keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace quorvantile::testing_support {
namespace {

// The pause after the press and again after the release, so that each one lands in a frame of its
// own.
constexpr std::chrono::milliseconds kKeyHold{250};

// The process id a window was created by, as its toolkit announces it; -1 when it does not say.
long windowProcess(Display* display, Window window, Atom pid_atom) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  // Asks for one 32-bit CARDINAL item; Xlib hands format-32 items back as C longs, which is why
  // the data is read as an `unsigned long`.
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

// Depth-first search from `window` that returns the first window whose pid matches. It returns 0
// when none matches or a tree query fails.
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
  // The search stops at the first child subtree that yields a match.
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    found = findWindowOfProcess(display, children[i], pid_atom, pid);
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

}  // namespace

struct WindowKeyboard::Connection {
  Display* display = nullptr;
  Window window = 0;

  void send(KeyCode keycode, bool down) const {
    XKeyEvent event{};
    event.type = down ? KeyPress : KeyRelease;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = keycode;
    XSendEvent(display, window, True, down ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    // Flushed at once so that the event leaves before the caller's pause begins.
    XFlush(display);
  }
};

WindowKeyboard::WindowKeyboard() : connection_(std::make_unique<Connection>()) {
  connection_->display = XOpenDisplay(nullptr);
  // The window goes away when its program exits on a key; what is sent after that is simply lost.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

WindowKeyboard::~WindowKeyboard() {
  if (connection_->display != nullptr) {
    XCloseDisplay(connection_->display);
  }
}

bool WindowKeyboard::findWindowOf(int pid, std::chrono::milliseconds timeout) {
  if (connection_->display == nullptr) {
    return false;
  }
  const Atom pid_atom = XInternAtom(connection_->display, "_NET_WM_PID", False);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Overwritten on every poll, so a timeout leaves 0 and later taps do nothing.
    connection_->window =
        findWindowOfProcess(connection_->display, DefaultRootWindow(connection_->display), pid_atom, pid);
    if (connection_->window != 0) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void WindowKeyboard::tap(const std::string& key_name) {
  if (connection_->window == 0) {
    return;
  }
  const KeyCode keycode = XKeysymToKeycode(connection_->display, XStringToKeysym(key_name.c_str()));
  connection_->send(keycode, true);
  std::this_thread::sleep_for(kKeyHold);
  connection_->send(keycode, false);
  std::this_thread::sleep_for(kKeyHold);
}

}  // namespace quorvantile::testing_support
