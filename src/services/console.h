#pragma once

#include <raylib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls.h"
#include "log.h"

namespace quorvantile {

struct CommandResult {
  bool success = false;
  std::string output;  // may hold several lines separated by line feeds
};

// Token 0 is the command name.
using ConsoleCommandHandler = std::function<CommandResult(const std::vector<std::string>& tokens)>;
// Given the tokens typed so far and the partial word, returns the words that could complete it.
using ConsoleCommandCompletionHandler =
    std::function<std::vector<std::string>(const std::vector<std::string>& tokens, std::string_view partial)>;

struct ConsoleCommand {
  std::string name;
  std::string description;  // the usage line; may be empty
  ConsoleCommandHandler handler;
  ConsoleCommandCompletionHandler completer;  // empty: the arguments are not completed
};

inline constexpr std::size_t kConsoleMaxCommandHistory = 64;
// The longest line the console keeps as typed input or takes from its history file. Far wider than the
// panel at any window size, so nothing a person types is lost, and no pasted or stored megabyte line
// slows every frame.
inline constexpr std::size_t kConsoleMaxInputLength = 256;

// The keys and characters the console reacts to in one frame, taken from the frame's input snapshot
// (consoleFrameInput in the input library); tests may hand them to `handleInput` directly.
struct ConsoleFrameInput {
  bool toggle_pressed = false;
  bool escape_pressed = false;
  std::vector<int> characters;  // in the order typed
  bool backspace_pressed = false;
  bool up_pressed = false;
  bool down_pressed = false;
  bool tab_pressed = false;
  bool enter_pressed = false;
  bool keypad_enter_pressed = false;
};

// Geometry of the console overlay for one screen size, in window pixels.
struct ConsoleLayout {
  float panel_x = 16.0f;
  float panel_y = 16.0f;
  float panel_width = 0.0f;
  float panel_height = 0.0f;
  int bottom = 0;  // the panel's lower edge
  int title_x = 30, title_y = 30;
  int hint_x = 136, hint_y = 32;
  int input_box_x = 30, input_box_y = 0, input_box_width = 0, input_box_height = 34;
  int prompt_x = 40, input_text_x = 58, input_text_y = 0;
  int line_x = 30, first_line_y = 64, line_step = 22;
  int visible_line_count = 1;
  int footer_x = 30, footer_y = 0;
};

inline constexpr int kConsoleHeight = 320;
inline constexpr int kConsolePadding = 14;
inline constexpr int kConsoleInputHeight = 34;
inline constexpr int kConsoleLineSpacing = 22;
inline constexpr int kConsoleFontSize = 20;
inline constexpr Color kConsoleBackdrop{6, 10, 16, 220};
inline constexpr Color kConsoleBorder{95, 114, 145, 255};
inline constexpr Color kConsoleInput{230, 236, 247, 255};
inline constexpr Color kConsoleHint{138, 151, 178, 255};
inline constexpr Color kConsolePrompt{109, 207, 246, 255};
inline constexpr Color kConsoleHistory{164, 173, 189, 255};
inline constexpr Color kConsoleInputBox{15, 20, 31, 235};

ConsoleLayout computeConsoleLayout(int width, int height);
Color consoleLineColor(const ConsoleLine& line);
// The longest start and end of a text that fit `width` pixels at a font size (in the default font).
std::string_view fittingPrefix(std::string_view text, int font_size, int width);
std::string_view fittingSuffix(std::string_view text, int font_size, int width);
// The input cursor blinks with a period of half a second, lit for the first half.
bool consoleCursorLit(double seconds);

// "quorvantile build <UTC time stamp> hash <12-digit revision>", fixed when the program is built.
std::string buildVersionString();

// The developer command line: a registry of commands, a typed line with history and Tab completion,
// and an overlay showing the buffered log lines. Main thread only.
class InGameConsole {
 public:
  InGameConsole(Logger& logger, std::shared_ptr<ConsoleBufferSink> buffer_sink, std::shared_ptr<ControlMap> controls);
  // The built-in commands act on the console that registered them, so a copy would run them on the original.
  InGameConsole(const InGameConsole&) = delete;
  InGameConsole& operator=(const InGameConsole&) = delete;

  // Loads the history, registers "version", "help" and "clear" and logs that the console is ready.
  bool init();
  // A command of the same name is replaced whole. A command without a handler cannot run and is not stored.
  void registerCommand(ConsoleCommand command);
  // This frame's keys and characters: the toggle, and while shown the line editing, history and Enter.
  void handleInput(const ConsoleFrameInput& input);
  void draw(int width, int height) const;
  // Writes the history file.
  void shutdown();

  bool isVisible() const;
  bool consumesCloseKey() const;
  void toggleVisible();

  const std::string& input() const;
  const std::vector<std::string>& commandHistory() const;

  static std::filesystem::path historyFilePath();
  static std::string trim(std::string_view text);
  // Splits at white space; there is no quoting.
  static std::vector<std::string> tokenize(std::string_view text);

  std::vector<std::string> commandNames() const;
  // Every command name in the order it was first registered (a replaced command keeps its place).
  const std::vector<std::string>& commandsInRegistrationOrder() const { return registration_order_; }
  std::vector<std::string> matchingCommands(std::string_view prefix) const;
  std::vector<std::string> completionCandidates(std::string_view text) const;
  static std::string sharedPrefix(const std::vector<std::string>& words);
  std::string completionHint() const;
  void applyTabCompletion();

 private:
  void registerBuiltins();
  void historyOlder();
  void historyNewer();
  void executeCurrentInput();
  void appendCommandHistory(const std::string& command);
  void echo(std::string text, LogLevel level);
  void loadHistory();
  void saveHistory() const;

  Logger& logger_;
  std::shared_ptr<ConsoleBufferSink> buffer_sink_;
  std::shared_ptr<ControlMap> controls_;
  std::unordered_map<std::string, ConsoleCommand> commands_;
  std::vector<std::string> registration_order_;
  // The history file was there but could not be read: shutdown leaves it as it is.
  bool keep_history_file_ = false;
  std::vector<std::string> command_history_;
  std::string input_;
  std::string draft_input_;
  bool visible_ = false;
  std::int32_t history_index_ = -1;
};

}  // namespace quorvantile
