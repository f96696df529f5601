#pragma once

// What the program's window shows after a key, read from its pixels the way a player reads the screen:
// the console open or closed, the text on its input line, the overlay menu's chosen row, the window gone.
// Each check reads one image of the window and says at once whether it shows that. A program test waits
// with them for the effect a key is for (WindowInput::tap and type), never for any change at all: the
// program's screens are animated. Such a wait ends as soon as the effect shows; a key whose effect never
// shows fails the wait only at its limit, 10 s, however soon the effect was due.

#include <string>

#include "overlay_menu_rules.h"
#include "window_input.h"

namespace quorvantile::testing_support {

// The console is open: where it draws its prompt, at the start of its input line, at least half of the
// prompt's pixels show the prompt's colour.
bool consoleShown(const WindowImage& image);
// The window can be read and its console's prompt does not show.
bool consoleHidden(const WindowImage& image);

// The console is open and its input line shows exactly `typed`, its blinking cursor lit or not: every
// pixel of the input box right of the prompt shows the input text's colour where the program draws
// `typed`, or `typed` and the cursor after it, in its font there, and nowhere else. So a line with
// another character in one place, or two characters swapped, fails: every printable character but '|'
// (drawn as 'l') has a glyph of its own. Spaces at the end draw nothing, but
// move the lit cursor: `typed` with a space more passes only while the cursor is dark. `typed` must fit
// the input box (every command a test types does): of a longer line the program shows the end only, and
// the check fails.
WindowCheck consoleLineShows(const std::string& typed);

// The overlay menu's main page, as the program draws it in `state`, shows the row labelled `label` as
// the chosen one: one pixel right of that row's label, where only the row's fill shows, has the chosen
// rows' highlight colour. Only that pixel is read, not the menu's page or its other rows.
WindowCheck menuRowChosen(ClientAppState state, bool networked_live_game, const std::string& label);

// The window is gone: it cannot be read, as when its program ended or it was unmapped.
bool windowGone(const WindowImage& image);

}  // namespace quorvantile::testing_support
