#pragma once

// What the program's window shows after a key, read from its pixels the way a player reads the screen:
// the console open or closed, the text on its input line, the overlay menu's chosen row, the window gone.
// A program test waits for the effect a key is for with these (WindowInput::tap and type), never for any
// change at all: the program's screens are animated.

#include <string>

#include "overlay_menu_rules.h"
#include "window_input.h"

namespace quorvantile::testing_support {

// The console is open: its prompt stands at the start of its input line.
bool consoleShown(const WindowImage& image);
bool consoleHidden(const WindowImage& image);

// The console is open and its input line shows exactly `typed`, its blinking cursor lit or not: the
// line's glyphs reach as far as `typed`'s last one and no further. A line narrower than the input box,
// as every command a test types is.
WindowCheck consoleLineShows(const std::string& typed);

// The overlay menu's main page, as the program draws it in `state`, shows the row labelled `label` as
// the chosen one.
WindowCheck menuRowChosen(ClientAppState state, bool networked_live_game, const std::string& label);

// The window is gone: its program ended.
bool windowGone(const WindowImage& image);

}  // namespace quorvantile::testing_support
