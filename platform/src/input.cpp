// Keyboard, text, mouse and gamepad input, sampled once per frame from SDL events.
//
// "Pressed" and "released" are edges between two polls: a key that goes down and up within
// one frame still reads as pressed for that frame (and released the next), and SDL's
// auto-repeat events never count as presses.
#include "platform_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvantile::platform {
namespace {

constexpr int kMaxKeys = 512;
constexpr int kMaxMouseButtons = 7;
constexpr int kMaxGamepads = 4;
constexpr int kMaxGamepadButtons = 18;  // raylib numbering 0..17
constexpr int kGamepadAxisCount = 6;
constexpr int kMaxCharQueue = 16;
constexpr int kMaxKeyQueue = 16;
// A trigger counts as its button once it is pushed past this fraction of its travel.
constexpr float kTriggerButtonThreshold = 0.1f;

// Holds per-code state for keys and mouse buttons across polls. A press and a release that arrive
// in the same poll work like this: press sets down and pressed, release sees pressed and only
// marks release_pending, and the next beginPoll clears pressed, then sets down false and released
// true. So the code reads as pressed for one frame and as released for the next, and neither edge
// is lost.
struct ButtonSet {
  std::array<bool, kMaxKeys> down{};
  std::array<bool, kMaxKeys> pressed{};
  std::array<bool, kMaxKeys> released{};
  std::array<bool, kMaxKeys> release_pending{};  // went up in the same poll it went down
  std::array<bool, kMaxKeys> repeated{};

  // Must run before the poll's events are handled, since it wipes the last frame's edges. A
  // release deferred from the last poll is completed here, so that poll reported it down and
  // pressed, and this one reports it released.
  void beginPoll() {
    pressed.fill(false);
    released.fill(false);
    repeated.fill(false);
    for (int i = 0; i < kMaxKeys; ++i) {
      if (release_pending[static_cast<size_t>(i)]) {
        release_pending[static_cast<size_t>(i)] = false;
        down[static_cast<size_t>(i)] = false;
        released[static_cast<size_t>(i)] = true;
      }
    }
  }
  // An extra down for a code already held returns early. A down after a deferred release in the
  // same poll (down, up, down) cancels that release, and pressed stays set from the first down.
  // The pressed flag is only raised on a change from up to down.
  void press(int code) {
    const auto i = static_cast<size_t>(code);
    if (down[i] && !release_pending[i]) return;
    release_pending[i] = false;
    if (!down[i]) pressed[i] = true;
    down[i] = true;
  }
  // An up for a code that is not down is ignored. An up that comes in the same poll as the press
  // is deferred, as explained above.
  void release(int code) {
    const auto i = static_cast<size_t>(code);
    if (!down[i]) return;
    if (pressed[i]) {
      release_pending[i] = true;  // keep it down for this frame so the press is seen
    } else {
      down[i] = false;
      released[i] = true;
    }
  }
  void clear() { *this = ButtonSet{}; }
};

// A slot in the fixed table of pads. A null controller marks the slot free. Button edges come from
// comparing current, refreshed by inputEndPoll, with previous, copied from it by inputBeginPoll.
struct Gamepad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID instance_id = -1;
  std::array<bool, kMaxGamepadButtons> current{};
  std::array<bool, kMaxGamepadButtons> previous{};
  std::array<float, kGamepadAxisCount> axes{};
  std::string name;
};

// All input seen by the public functions below. The key and character queues are refilled by
// events within one poll. The *_count fields are write positions and the *_read fields are how far
// the getters have consumed them. Both are reset every poll, so entries not read that frame are
// lost.
struct InputState {
  ButtonSet keys;
  ButtonSet mouse;
  std::array<int, kMaxCharQueue> chars{};
  int char_count = 0;
  int char_read = 0;
  std::array<int, kMaxKeyQueue> key_queue{};
  int key_count = 0;
  int key_read = 0;
  Vector2 mouse_position{0.0f, 0.0f};
  std::array<Gamepad, kMaxGamepads> pads{};
  int last_gamepad_button = GAMEPAD_BUTTON_UNKNOWN;
};

// The one state shared by every function here; it is created on the first call.
InputState& input() {
  static InputState state;
  return state;
}

// Rejects 0, which is KEY_NULL, the value keyFromScancode gives for unmapped scancodes. Codes at
// or past the array size are rejected too, so indexing ButtonSet stays in range.
bool validKey(int key) { return key > 0 && key < kMaxKeys; }

// Slots are never compacted. After a pad is removed its index stays invalid, while a pad in a
// higher slot keeps its number.
bool validPad(int gamepad) {
  return gamepad >= 0 && gamepad < kMaxGamepads && input().pads[static_cast<size_t>(gamepad)].controller != nullptr;
}

// Maps by physical key position (scancode), not by keyboard layout. The range cases rely on SDL
// and raylib numbering those keys contiguously in the same order: SDL_SCANCODE_C is SDL_SCANCODE_A
// + 2, which gives KEY_A + 2. Digit 0 is handled apart because SDL places it after 9.
int keyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return KEY_A + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return KEY_ONE + (code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return KEY_F1 + (code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return KEY_KP_1 + (code - SDL_SCANCODE_KP_1);
  switch (code) {
    case SDL_SCANCODE_0:
      return KEY_ZERO;
    case SDL_SCANCODE_KP_0:
      return KEY_KP_0;
    case SDL_SCANCODE_SPACE:
      return KEY_SPACE;
    case SDL_SCANCODE_APOSTROPHE:
      return KEY_APOSTROPHE;
    case SDL_SCANCODE_COMMA:
      return KEY_COMMA;
    case SDL_SCANCODE_MINUS:
      return KEY_MINUS;
    case SDL_SCANCODE_PERIOD:
      return KEY_PERIOD;
    case SDL_SCANCODE_SLASH:
      return KEY_SLASH;
    case SDL_SCANCODE_SEMICOLON:
      return KEY_SEMICOLON;
    case SDL_SCANCODE_EQUALS:
      return KEY_EQUAL;
    case SDL_SCANCODE_LEFTBRACKET:
      return KEY_LEFT_BRACKET;
    case SDL_SCANCODE_BACKSLASH:
      return KEY_BACKSLASH;
    case SDL_SCANCODE_RIGHTBRACKET:
      return KEY_RIGHT_BRACKET;
    case SDL_SCANCODE_GRAVE:
      return KEY_GRAVE;
    case SDL_SCANCODE_ESCAPE:
      return KEY_ESCAPE;
    case SDL_SCANCODE_RETURN:
      return KEY_ENTER;
    case SDL_SCANCODE_TAB:
      return KEY_TAB;
    case SDL_SCANCODE_BACKSPACE:
      return KEY_BACKSPACE;
    case SDL_SCANCODE_INSERT:
      return KEY_INSERT;
    case SDL_SCANCODE_DELETE:
      return KEY_DELETE;
    case SDL_SCANCODE_RIGHT:
      return KEY_RIGHT;
    case SDL_SCANCODE_LEFT:
      return KEY_LEFT;
    case SDL_SCANCODE_DOWN:
      return KEY_DOWN;
    case SDL_SCANCODE_UP:
      return KEY_UP;
    case SDL_SCANCODE_PAGEUP:
      return KEY_PAGE_UP;
    case SDL_SCANCODE_PAGEDOWN:
      return KEY_PAGE_DOWN;
    case SDL_SCANCODE_HOME:
      return KEY_HOME;
    case SDL_SCANCODE_END:
      return KEY_END;
    case SDL_SCANCODE_CAPSLOCK:
      return KEY_CAPS_LOCK;
    case SDL_SCANCODE_SCROLLLOCK:
      return KEY_SCROLL_LOCK;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return KEY_NUM_LOCK;
    case SDL_SCANCODE_PRINTSCREEN:
      return KEY_PRINT_SCREEN;
    case SDL_SCANCODE_PAUSE:
      return KEY_PAUSE;
    case SDL_SCANCODE_LSHIFT:
      return KEY_LEFT_SHIFT;
    case SDL_SCANCODE_LCTRL:
      return KEY_LEFT_CONTROL;
    case SDL_SCANCODE_LALT:
      return KEY_LEFT_ALT;
    case SDL_SCANCODE_LGUI:
      return KEY_LEFT_SUPER;
    case SDL_SCANCODE_RSHIFT:
      return KEY_RIGHT_SHIFT;
    case SDL_SCANCODE_RCTRL:
      return KEY_RIGHT_CONTROL;
    case SDL_SCANCODE_RALT:
      return KEY_RIGHT_ALT;
    case SDL_SCANCODE_RGUI:
      return KEY_RIGHT_SUPER;
    case SDL_SCANCODE_APPLICATION:
      return KEY_KB_MENU;
    case SDL_SCANCODE_KP_PERIOD:
      return KEY_KP_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
      return KEY_KP_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KEY_KP_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
      return KEY_KP_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
      return KEY_KP_ADD;
    case SDL_SCANCODE_KP_ENTER:
      return KEY_KP_ENTER;
    case SDL_SCANCODE_KP_EQUALS:
      return KEY_KP_EQUAL;
    default:
      return KEY_NULL;
  }
}

// Returns -1 for any other SDL button, and callers then drop the event.
int mouseButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MOUSE_BUTTON_LEFT;
    case SDL_BUTTON_RIGHT:
      return MOUSE_BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE:
      return MOUSE_BUTTON_MIDDLE;
    case SDL_BUTTON_X1:
      return MOUSE_BUTTON_SIDE;
    case SDL_BUTTON_X2:
      return MOUSE_BUTTON_EXTRA;
    default:
      return -1;
  }
}

// raylib button number -> SDL game-controller button; the two triggers are read from their axes.
constexpr SDL_GameControllerButton kSdlButtons[kMaxGamepadButtons] = {
    SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_GUIDE,      SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

// Indexed by raylib axis number. The last two entries are the triggers, which inputEndPoll also
// turns into trigger buttons.
constexpr SDL_GameControllerAxis kSdlAxes[kGamepadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

// Ignores joysticks SDL has no controller mapping for. Matching on instance id makes a repeated
// call for the same device do nothing, which matters because SetGamepadMappings calls this for
// every joystick. The pad goes into the first free slot. With all slots taken, or when the open
// fails, it is left unopened.
void openGamepad(int device_index) {
  if (SDL_IsGameController(device_index) == SDL_FALSE) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  InputState& in = input();
  for (const Gamepad& pad : in.pads) {
    if (pad.controller != nullptr && pad.instance_id == id) return;
  }
  for (Gamepad& pad : in.pads) {
    if (pad.controller != nullptr) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr) return;
    pad = Gamepad{};
    pad.controller = controller;
    pad.instance_id = id;
    const char* name = SDL_GameControllerName(controller);
    pad.name = name != nullptr ? name : "";
    return;
  }
}

// `id` is a joystick instance id, not a device index. The slot is reset, so validPad reports it
// empty from then on.
void closeGamepad(SDL_JoystickID id) {
  for (Gamepad& pad : input().pads) {
    if (pad.controller != nullptr && pad.instance_id == id) {
      SDL_GameControllerClose(pad.controller);
      pad = Gamepad{};
    }
  }
}

// Decodes the UTF-8 text of one SDL text event into code points; malformed bytes are dropped.
void queueText(const char* text) {
  InputState& in = input();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  const size_t length = std::strlen(text);
  while (i < length) {
    const unsigned char lead = bytes[i];
    int extra = 0;
    int code = 0;
    // The lead byte gives the sequence length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three
    // and 11110xxx four. Any other lead, such as a stray continuation byte, is skipped alone.
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      code = lead & 0x07;
    } else {
      ++i;
      continue;
    }
    // Decoding stops when the last continuation byte would lie at or past the end of the text.
    if (i + static_cast<size_t>(extra) >= length) break;  // truncated sequence
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = bytes[i + static_cast<size_t>(k)];
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      // Worked example for the bytes C3 A9: the lead gives extra 1 and code 0x03, then (0x03 << 6)
      // | 0x29 gives 0xE9.
      code = (code << 6) | (next & 0x3F);
    }
    // On a bad continuation byte only the lead byte is skipped, so the next byte is tried as a new
    // lead.
    if (!valid) {
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    // Characters beyond the queue's 16 in one poll are dropped.
    if (in.char_count < kMaxCharQueue) in.chars[static_cast<size_t>(in.char_count++)] = code;
  }
}

}  // namespace

// Closes controllers left from an earlier init before the state is reset, and then opens the pads
// already connected. SDL_StartTextInput turns on the SDL_TEXTINPUT events that feed
// GetCharPressed.
void inputInit() {
  InputState& in = input();
  for (Gamepad& pad : in.pads) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
  }
  in = InputState{};
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openGamepad(i);
  SDL_StartTextInput();
}

void inputShutdown() {
  InputState& in = input();
  SDL_StopTextInput();
  for (Gamepad& pad : in.pads) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
  }
  in = InputState{};
}

// Each frame needs this order: inputBeginPoll, then inputHandleEvent for every pending SDL event,
// then inputEndPoll. Copying current into previous here, before inputEndPoll samples the pads
// again, is what gives the gamepad edges.
void inputBeginPoll() {
  InputState& in = input();
  in.keys.beginPoll();
  in.mouse.beginPoll();
  in.char_count = 0;
  in.char_read = 0;
  in.key_count = 0;
  in.key_read = 0;
  in.last_gamepad_button = GAMEPAD_BUTTON_UNKNOWN;
  for (Gamepad& pad : in.pads) pad.previous = pad.current;
}

void inputHandleEvent(const SDL_Event& event) {
  InputState& in = input();
  switch (event.type) {
    case SDL_KEYDOWN: {
      const int key = keyFromScancode(event.key.keysym.scancode);
      if (!validKey(key)) break;
      // Auto-repeat downs only set the repeated flag. They never count as a press and are never
      // queued for GetKeyPressed.
      if (event.key.repeat != 0) {
        in.keys.repeated[static_cast<size_t>(key)] = true;
        break;
      }
      const bool was_down = in.keys.down[static_cast<size_t>(key)];
      in.keys.press(key);
      // Only a change from up to down is queued. A down that cancels a deferred release in the
      // same poll finds was_down true and is not queued a second time.
      if (!was_down && in.key_count < kMaxKeyQueue) in.key_queue[static_cast<size_t>(in.key_count++)] = key;
      break;
    }
    case SDL_KEYUP: {
      const int key = keyFromScancode(event.key.keysym.scancode);
      if (validKey(key)) in.keys.release(key);
      break;
    }
    case SDL_TEXTINPUT:
      queueText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      in.mouse_position = Vector2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
      break;
    case SDL_MOUSEBUTTONDOWN: {
      const int button = mouseButtonFromSdl(event.button.button);
      in.mouse_position = Vector2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
      if (button >= 0) in.mouse.press(button);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      const int button = mouseButtonFromSdl(event.button.button);
      in.mouse_position = Vector2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
      if (button >= 0) in.mouse.release(button);
      break;
    }
    // For added events `which` is a device index, as openGamepad needs. For removed events it is
    // an instance id, as closeGamepad needs.
    case SDL_CONTROLLERDEVICEADDED:
      openGamepad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      closeGamepad(event.cdevice.which);
      break;
    default:
      break;
  }
}

void inputEndPoll() {
  // The event poll has already brought the controllers' state up to date.
  InputState& in = input();
  for (Gamepad& pad : in.pads) {
    if (pad.controller == nullptr) continue;
    for (int a = 0; a < kGamepadAxisCount; ++a) {
      const Sint16 raw = SDL_GameControllerGetAxis(pad.controller, kSdlAxes[a]);
      // Dividing by 32767 maps a stick to -1..1, and clamping catches -32768, which would give
      // just under -1. The triggers only report 0..32767, so they map to 0..1.
      pad.axes[static_cast<size_t>(a)] = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    }
    // Button 0 is the unknown button and is never sampled. last_gamepad_button ends up as the
    // highest-numbered button held on the last pad that has any held. It is a button that is down
    // now, not necessarily one newly pressed.
    for (int b = 1; b < kMaxGamepadButtons; ++b) {
      bool down = false;
      if (b == GAMEPAD_BUTTON_LEFT_TRIGGER_2) {
        // A trigger counts as held once its axis passes 0.1, that is, once its raw value is past
        // about a tenth of 32767.
        down = pad.axes[GAMEPAD_AXIS_LEFT_TRIGGER] > kTriggerButtonThreshold;
      } else if (b == GAMEPAD_BUTTON_RIGHT_TRIGGER_2) {
        down = pad.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] > kTriggerButtonThreshold;
      } else {
        down = SDL_GameControllerGetButton(pad.controller, kSdlButtons[b]) != 0;
      }
      pad.current[static_cast<size_t>(b)] = down;
      if (down) in.last_gamepad_button = b;
    }
  }
}

}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

bool IsKeyPressed(int key) { return validKey(key) && input().keys.pressed[static_cast<size_t>(key)]; }

bool IsKeyPressedRepeat(int key) { return validKey(key) && input().keys.repeated[static_cast<size_t>(key)]; }

bool IsKeyDown(int key) { return validKey(key) && input().keys.down[static_cast<size_t>(key)]; }

bool IsKeyReleased(int key) { return validKey(key) && input().keys.released[static_cast<size_t>(key)]; }

// Like the other key queries, this is false for an invalid key, so IsKeyDown and IsKeyUp are then
// both false.
bool IsKeyUp(int key) { return validKey(key) && !input().keys.down[static_cast<size_t>(key)]; }

// Gives this poll's fresh key presses in the order they arrived, one per call, and 0 once they are
// used up.
int GetKeyPressed(void) {
  InputState& in = input();
  if (in.key_read >= in.key_count) return 0;
  return in.key_queue[static_cast<size_t>(in.key_read++)];
}

// Gives this poll's decoded code points one per call, and 0 once they are used up.
int GetCharPressed(void) {
  InputState& in = input();
  if (in.char_read >= in.char_count) return 0;
  return in.chars[static_cast<size_t>(in.char_read++)];
}

// The mouse sets are sized like the key sets, but only buttons 0..6 can be queried.
bool IsMouseButtonPressed(int button) {
  return button >= 0 && button < kMaxMouseButtons && input().mouse.pressed[static_cast<size_t>(button)];
}

bool IsMouseButtonDown(int button) {
  return button >= 0 && button < kMaxMouseButtons && input().mouse.down[static_cast<size_t>(button)];
}

bool IsMouseButtonReleased(int button) {
  return button >= 0 && button < kMaxMouseButtons && input().mouse.released[static_cast<size_t>(button)];
}

Vector2 GetMousePosition(void) { return input().mouse_position; }

bool IsGamepadAvailable(int gamepad) { return validPad(gamepad); }

const char* GetGamepadName(int gamepad) {
  if (!validPad(gamepad)) return nullptr;
  // The string belongs to the slot. It changes or goes away when the pad is closed or another pad
  // takes the slot.
  return input().pads[static_cast<size_t>(gamepad)].name.c_str();
}

bool IsGamepadButtonPressed(int gamepad, int button) {
  if (!validPad(gamepad) || button <= 0 || button >= kMaxGamepadButtons) return false;
  const Gamepad& pad = input().pads[static_cast<size_t>(gamepad)];
  // The edge is taken between two samples from inputEndPoll. Unlike keys, a button that goes down
  // and up between two samples is never seen.
  return pad.current[static_cast<size_t>(button)] && !pad.previous[static_cast<size_t>(button)];
}

bool IsGamepadButtonDown(int gamepad, int button) {
  if (!validPad(gamepad) || button <= 0 || button >= kMaxGamepadButtons) return false;
  return input().pads[static_cast<size_t>(gamepad)].current[static_cast<size_t>(button)];
}

bool IsGamepadButtonReleased(int gamepad, int button) {
  if (!validPad(gamepad) || button <= 0 || button >= kMaxGamepadButtons) return false;
  const Gamepad& pad = input().pads[static_cast<size_t>(gamepad)];
  return !pad.current[static_cast<size_t>(button)] && pad.previous[static_cast<size_t>(button)];
}

int GetGamepadButtonPressed(void) { return input().last_gamepad_button; }

int GetGamepadAxisCount(int gamepad) { return validPad(gamepad) ? kGamepadAxisCount : 0; }

float GetGamepadAxisMovement(int gamepad, int axis) {
  if (!validPad(gamepad) || axis < 0 || axis >= kGamepadAxisCount) return 0.0f;
  return input().pads[static_cast<size_t>(gamepad)].axes[static_cast<size_t>(axis)];
}

// Starts SDL's controller subsystem if it is not running, and returns 0 when that fails. The text
// is then split on '\n', with trailing CR, space and tab trimmed, leading blanks skipped, and
// blank and '#' lines ignored. The return value counts the lines SDL accepted. Example: "a\n#b\n"
// gives the lines "a", "#b" and "", and only "a" reaches SDL.
int SetGamepadMappings(const char* mappings) {
  if (mappings == nullptr) return 0;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return 0;
  int accepted = 0;
  const std::string all(mappings);
  size_t start = 0;
  // Using <= lets a last line without a newline still be read. After the final line, end equals
  // the size, so start moves past it and the loop ends.
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] != '#') {
      // 1 = added, 0 = replaced a mapping SDL already had; both mean it is now in effect.
      if (SDL_GameControllerAddMapping(line.c_str() + first) >= 0) ++accepted;
    }
    start = end + 1;
  }
  // Pads opened before the mapping arrived are re-detected as game controllers.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openGamepad(i);
  return accepted;
}

}  // extern "C"
