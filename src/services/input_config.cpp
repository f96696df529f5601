/*
 * Reads and writes the input settings file as key=value lines, and converts gamepad bindings,
 * button and axis numbers and primary shots between numbers and text. formatInputConfig writes
 * every key in a fixed order. A load passes each line from the shared settings line reader to a
 * handler chosen by the key's prefix ("p1.", "p2.", "p2pad.", "equipment."). Each handler changes
 * a snapshot field only when its value parses, so unknown keys and bad values leave what the
 * snapshot already held. Name lookups use the tables below in both directions, and typed names are
 * normalised before they are compared, so aliases match.
 */
#include "input_config.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "file_replace.h"
#include "settings_file.h"
#include "text_rules.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

// One row of a name table: the button or axis number, the name written to the file, and an
// optional shorter alias that is accepted only when reading.
struct GamepadName {
  int number;
  std::string_view name;
  std::string_view alias;  // normalised; empty when there is none
};

// Button numbers 1 to 17. Lookups scan in order and stop at the first match, so a duplicate number
// or name would make the first row win in both directions.
constexpr std::array<GamepadName, 17> kButtonNames = {{
    {1, "dpad_up", "dup"},
    {2, "dpad_right", "dright"},
    {3, "dpad_down", "ddown"},
    {4, "dpad_left", "dleft"},
    {5, "y", ""},
    {6, "b", ""},
    {7, "a", ""},
    {8, "x", ""},
    {9, "l1", "lb"},
    {10, "l2_button", ""},
    {11, "r1", "rb"},
    {12, "r2_button", ""},
    {13, "select", "back"},
    {14, "home", "guide"},
    {15, "start", ""},
    {16, "lstick", ""},
    {17, "rstick", ""},
}};

// Axis numbers 0 to 5: the four stick axes, then the two triggers.
constexpr std::array<GamepadName, 6> kAxisNames = {{
    {0, "left_x", "lx"},
    {1, "left_y", "ly"},
    {2, "right_x", "rx"},
    {3, "right_y", "ry"},
    {4, "left_trigger", "lt"},
    {5, "right_trigger", "rt"},
}};

template <std::size_t N>
std::string_view nameOf(const std::array<GamepadName, N>& table, int number) {
  // Returns the name of the first row with that number, and "unknown" for a number no row has,
  // such as button 0 or axis 6.
  for (const GamepadName& entry : table) {
    if (entry.number == number) {
      return entry.name;
    }
  }
  return "unknown";
}

template <std::size_t N>
std::optional<int> numberOf(const std::array<GamepadName, N>& table, std::string_view name) {
  // The typed name is normalised once and matched against each row's normalised name or its alias;
  // aliases are stored already normalised. For example "lb" gives button 9 and "rt" gives axis 5.
  const std::string normalized = normalizedName(name);
  for (const GamepadName& entry : table) {
    if (normalized == normalizedName(entry.name) || (!entry.alias.empty() && normalized == entry.alias)) {
      return entry.number;
    }
  }
  return std::nullopt;
}

// The seven bindings of the file, in the order they are written. Their key in the file is
// "p2pad." + name; an axis binding is followed by "p2pad." + name + "_threshold", since the binding
// text itself carries no threshold and the focus axis's default (0.25) must survive a reload.
struct BindingField {
  std::string_view name;
  // The binding in GamepadInputConfig that this row reads and writes, so one loop serves both load
  // and save.
  GamepadBinding GamepadInputConfig::*member;
};

// A binding added to GamepadInputConfig without a row here is neither saved nor loaded.
constexpr std::array<BindingField, 7> kBindingFields = {{
    {"fire", &GamepadInputConfig::fire},
    {"focus_button", &GamepadInputConfig::focus_button},
    {"focus_axis", &GamepadInputConfig::focus_axis},
    {"garbage", &GamepadInputConfig::garbage},
    {"ability1", &GamepadInputConfig::ability1},
    {"ability2", &GamepadInputConfig::ability2},
    {"ability3", &GamepadInputConfig::ability3},
}};

constexpr std::string_view kThresholdSuffix = "_threshold";

// Only axis bindings get a threshold line; Button and None bindings are written without one.
bool isAxisBinding(const GamepadBinding& binding) {
  return binding.kind == GamepadBindingKind::AxisPositive || binding.kind == GamepadBindingKind::AxisNegative;
}

// Writes one of the three names that parsePrimaryShotKind reads back; a value outside the enum is
// written "straight".
std::string_view primaryShotName(PlayerPrimaryShotKind kind) {
  switch (kind) {
    case PlayerPrimaryShotKind::Straight:
      return "straight";
    case PlayerPrimaryShotKind::Homing:
      return "homing";
    case PlayerPrimaryShotKind::Wide:
      return "wide";
  }
  return "straight";
}

// An optionally signed decimal integer at the start of the text, within the 32-bit range; the rest
// of the text is ignored.
std::optional<int> parseLeadingInteger(std::string_view text) {
  // from_chars rejects a leading '+', so it is stripped here, and a '-' after it is refused so
  // that "+-5" does not read as -5. For example "+7" gives 7, "-3" gives -3 and "12abc" gives 12.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Fails when there are no digits ("abc" or empty text) and when the value is outside the 32-bit
  // range, such as "3000000000": from_chars reports that as out of range and does not clamp it.
  if (ec != std::errc{} || end == text.data()) {
    return std::nullopt;
  }
  return value;
}

// A threshold must be a finite number above 0 and at most 1: an axis at rest (0) never counts as pushed.
std::optional<float> parseThreshold(std::string_view text) {
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unlike the integer, the whole text must be the number. "0.25" gives 0.25, while "0.3x", "0",
  // "-0.5" and "1.5" give nothing, and the binding keeps its previous threshold.
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0f || value > 1.0f) {
    return std::nullopt;
  }
  return value;
}

std::string formatThreshold(float value) {
  char buffer[32];
  // to_chars writes the shortest text that reads back as the same float, so 0.25f becomes "0.25"
  // and parseThreshold restores exactly the saved value.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("0.5");
}

void readKeyLine(std::string_view action_name, std::string_view value,
                 std::array<int, ControlMap::kActionCount>& keys) {
  const auto action = ControlMap::actionFromName(action_name);
  const auto code = ControlMap::keycodeFromName(value);
  // An unknown action or key name drops the line, and the action keeps the key it had.
  if (!action || !code) {
    return;
  }
  keys[static_cast<std::size_t>(ControlMap::actionIndex(*action))] = *code;
}

void readAxisLine(std::string_view value, int& axis) {
  // Only the exact text "none" unbinds the axis (-1). An axis name sets the axis, and any other
  // text leaves it as it was.
  if (value == "none") {
    axis = -1;
  } else if (const auto parsed = parseGamepadAxisName(value)) {
    axis = *parsed;
  }
}

void readBindingLine(std::string_view key, std::string_view value, GamepadInputConfig& config) {
  for (const BindingField& field : kBindingFields) {
    // Keys are compared in their normalised form, as with "movexaxis" below, so each field name is
    // normalised before the comparison.
    const std::string field_key = normalizedName(field.name);
    if (key == field_key) {
      if (const auto binding = parseGamepadBindingSpec(value)) {
        // A parsed binding always carries threshold 0.5, so a threshold line counts only when it
        // comes after its binding line, as formatInputConfig writes them. If it came earlier, the
        // binding line would overwrite it.
        config.*field.member = *binding;
      }
      // A recognised key ends the search even when its value does not parse, and the binding stays
      // unchanged.
      return;
    }
    if (key == field_key + normalizedName(kThresholdSuffix)) {
      // The threshold is set whatever the binding's kind, although only axis bindings have one
      // written.
      if (const auto threshold = parseThreshold(value)) {
        (config.*field.member).threshold = *threshold;
      }
      return;
    }
  }
}

void readGamepadLine(std::string_view key, std::string_view value, GamepadInputConfig& config) {
  if (key == "device") {
    // Anything but "auto" or a number leaves the device as it was.
    if (value == "auto") {
      config.preferred_gamepad = -1;
    } else if (const auto device = parseLeadingInteger(value)) {
      config.preferred_gamepad = *device;
    }
  } else if (key == "movexaxis") {
    readAxisLine(value, config.move_x_axis);
  } else if (key == "moveyaxis") {
    readAxisLine(value, config.move_y_axis);
  } else {
    readBindingLine(key, value, config);
  }
}

// A negative axis is written "none", which readAxisLine reads back as -1.
std::string axisText(int axis) { return axis < 0 ? std::string("none") : std::string(gamepadAxisName(axis)); }

}  // namespace

// A button binding still carries 0.5 as its threshold, although only axis bindings use it.
GamepadBinding makeButtonBinding(int button) { return GamepadBinding{GamepadBindingKind::Button, button, 0.5f}; }

GamepadBinding makeAxisPositiveBinding(int axis, float threshold) {
  return GamepadBinding{GamepadBindingKind::AxisPositive, axis, threshold};
}

GamepadInputConfig defaultPlayerTwoGamepadConfig() { return GamepadInputConfig{}; }

std::string_view gamepadButtonName(int button) { return nameOf(kButtonNames, button); }

std::string_view gamepadAxisName(int axis) { return nameOf(kAxisNames, axis); }

std::optional<int> parseGamepadButtonName(std::string_view name) { return numberOf(kButtonNames, name); }

std::optional<int> parseGamepadAxisName(std::string_view name) { return numberOf(kAxisNames, name); }

std::optional<PlayerPrimaryShotKind> parsePrimaryShotKind(std::string_view name) {
  const std::string normalized = normalizedName(name);
  if (normalized == "straight") {
    return PlayerPrimaryShotKind::Straight;
  }
  if (normalized == "homing") {
    return PlayerPrimaryShotKind::Homing;
  }
  if (normalized == "wide") {
    return PlayerPrimaryShotKind::Wide;
  }
  return std::nullopt;
}

std::optional<GamepadBinding> parseGamepadBindingSpec(std::string_view text) {
  const std::string_view trimmed_text = trimmedView(text);
  const std::string normalized = normalizedName(trimmed_text);
  // "none" and "off" both give an unbound binding with index -1.
  if (normalized == "none" || normalized == "off") {
    return GamepadBinding{GamepadBindingKind::None, -1, 0.5f};
  }
  if (!trimmed_text.empty() && (trimmed_text.front() == '+' || trimmed_text.front() == '-')) {
    // A sign followed by an axis name is an axis binding: "+lt" gives AxisPositive on axis 4 and
    // "-ly" gives AxisNegative on axis 1. When the rest is no axis name, the whole text is tried
    // as a button name.
    if (const auto axis = parseGamepadAxisName(trimmed_text.substr(1))) {
      const auto kind =
          trimmed_text.front() == '+' ? GamepadBindingKind::AxisPositive : GamepadBindingKind::AxisNegative;
      return GamepadBinding{kind, *axis, 0.5f};
    }
  }
  // Normalising drops a leading hyphen, so "-a" still names button a; "+a" names nothing.
  if (const auto button = parseGamepadButtonName(trimmed_text)) {
    return makeButtonBinding(*button);
  }
  return std::nullopt;
}

namespace {

// The sign and the axis name, appended rather than prepended: GCC's Release build mistakes inserting a
// one-character literal in front of a string for an overlapping copy (-Wrestrict).
std::string signedAxisText(char sign, int axis) {
  std::string text(1, sign);
  text.append(gamepadAxisName(axis));
  return text;
}

}  // namespace

std::string describeGamepadBinding(const GamepadBinding& binding) {
  // The inverse of parseGamepadBindingSpec without the threshold. Axes come out under their long
  // names, so AxisPositive on axis 4 gives "+left_trigger".
  switch (binding.kind) {
    case GamepadBindingKind::None:
      return "none";
    case GamepadBindingKind::Button:
      return std::string(gamepadButtonName(binding.index));
    case GamepadBindingKind::AxisPositive:
      return signedAxisText('+', binding.index);
    case GamepadBindingKind::AxisNegative:
      return signedAxisText('-', binding.index);
  }
  return "unknown";
}

InputConfigSnapshot captureInputConfigSnapshot(const ControlMap& player_one, const ControlMap& player_two,
                                               const GamepadInputConfig& gamepad, PlayerPrimaryShotKind primary_shot) {
  InputConfigSnapshot snapshot;
  // Each action uses the slot of its action index, so both key arrays follow ControlMap's action
  // order.
  for (const ControlAction action : kPersistedActions) {
    const auto slot = static_cast<std::size_t>(ControlMap::actionIndex(action));
    snapshot.player_one_keys[slot] = player_one.keyFor(action);
    snapshot.player_two_keys[slot] = player_two.keyFor(action);
  }
  snapshot.player_two_gamepad_config = gamepad;
  snapshot.equipped_primary_shot = primary_shot;
  return snapshot;
}

void applyInputConfigSnapshot(const InputConfigSnapshot& snapshot, ControlMap& player_one, ControlMap& player_two,
                              GamepadInputConfig& gamepad, PlayerPrimaryShotKind& primary_shot) {
  for (const ControlAction action : kPersistedActions) {
    const auto slot = static_cast<std::size_t>(ControlMap::actionIndex(action));
    player_one.bind(action, snapshot.player_one_keys[slot]);
    player_two.bind(action, snapshot.player_two_keys[slot]);
  }
  gamepad = snapshot.player_two_gamepad_config;
  primary_shot = snapshot.equipped_primary_shot;
}

std::string formatInputConfig(const InputConfigSnapshot& snapshot) {
  std::string out;
  for (const ControlAction action : kPersistedActions) {
    const auto slot = static_cast<std::size_t>(ControlMap::actionIndex(action));
    const std::string_view name = ControlMap::actionName(action);
    // Each action gets a "p1." line and then a "p2." line, both naming the action and its key.
    out.append("p1.").append(name).append("=").append(ControlMap::keyName(snapshot.player_one_keys[slot])).append("\n");
    out.append("p2.").append(name).append("=").append(ControlMap::keyName(snapshot.player_two_keys[slot])).append("\n");
  }
  const GamepadInputConfig& pad = snapshot.player_two_gamepad_config;
  // Any negative pad number is written "auto", which a load reads back as -1.
  out.append("p2pad.device=")
      .append(pad.preferred_gamepad < 0 ? std::string("auto") : std::to_string(pad.preferred_gamepad))
      .append("\n");
  out.append("p2pad.move_x_axis=").append(axisText(pad.move_x_axis)).append("\n");
  out.append("p2pad.move_y_axis=").append(axisText(pad.move_y_axis)).append("\n");
  for (const BindingField& field : kBindingFields) {
    const GamepadBinding& binding = pad.*field.member;
    out.append("p2pad.").append(field.name).append("=").append(describeGamepadBinding(binding)).append("\n");
    if (isAxisBinding(binding)) {
      // The default focus axis, for example, writes "p2pad.focus_axis=+left_trigger" and then
      // "p2pad.focus_axis_threshold=0.25".
      out.append("p2pad.").append(field.name).append(kThresholdSuffix).append("=");
      out.append(formatThreshold(binding.threshold)).append("\n");
    }
  }
  out.append("equipment.primary_shot=").append(primaryShotName(snapshot.equipped_primary_shot)).append("\n");
  return out;
}

std::filesystem::path inputConfigFilePath() { return configFilePath("input_config.txt"); }

bool InputConfigStore::load(const std::filesystem::path& path, InputConfigSnapshot& snapshot,
                            std::string& error) const {
  // No stream with an empty error means there is nothing to read, as for a missing file. That
  // counts as success, and the snapshot stays as it was.
  std::optional<std::ifstream> in = openSettingsFile(path, "input config", error);
  if (!in) {
    return error.empty();
  }
  std::string line;
  while (std::getline(*in, line)) {
    // A "#" after leading blanks would begin a key that no setting has, so treating such a line as a
    // comment, as the shared line reader does, ignores exactly the lines that would be ignored anyway.
    const std::optional<SettingsLine> entry = parseSettingsLine(line);
    if (!entry) {
      continue;
    }
    const std::string_view key_view = entry->key;
    const std::string_view value = entry->value;
    // Lines are applied in the order they are read, so a key given twice keeps its last value. The
    // substrings drop the 3-character "p1." or "p2." prefix and the 6-character "p2pad." prefix.
    if (key_view.starts_with("p1.")) {
      readKeyLine(key_view.substr(3), value, snapshot.player_one_keys);
    } else if (key_view.starts_with("p2.")) {
      readKeyLine(key_view.substr(3), value, snapshot.player_two_keys);
    } else if (key_view.starts_with("p2pad.")) {
      readGamepadLine(key_view.substr(6), value, snapshot.player_two_gamepad_config);
    } else if (key_view == "equipment.primaryshot") {
      if (const auto shot = parsePrimaryShotKind(value)) {
        snapshot.equipped_primary_shot = *shot;
      }
    }
  }
  // Lines that do not parse or name no setting never fail the load.
  return true;
}

bool InputConfigStore::save(const std::filesystem::path& path, const InputConfigSnapshot& snapshot,
                            std::string& error) const {
  // The whole file is rebuilt from the snapshot, and any failure text names the "input config".
  return replaceSettingsFile(path, formatInputConfig(snapshot), "input config", error);
}

}  // namespace quorvantile
