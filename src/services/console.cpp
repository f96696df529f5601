#include "console.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "file_replace.h"
#include "settings_file.h"
#include "text_rules.h"
#include "user_paths.h"

namespace quorvantile {

namespace {

// One line of the history file, trimmed, into `command`; false at the end of the file. The line is read
// a character at a time and only what can be kept is stored: a line longer than the console takes
// (kConsoleMaxInputLength, blanks inside it counted) comes back empty, however long it is.
bool readHistoryLine(std::streambuf& in, std::string& command) {
  command.clear();
  std::string blanks;  // white space after the text so far: it counts only if more text follows
  bool blanks_beyond_limit = false;
  bool too_long = false;
  bool any = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    any = true;
    if (c == '\n') {
      break;
    }
    const char character = static_cast<char>(c);
    if (too_long || (command.empty() && isSettingsWhitespace(character))) {
      continue;
    }
    if (isSettingsWhitespace(character)) {
      if (command.size() + blanks.size() < kConsoleMaxInputLength) {
        blanks.push_back(character);
      } else {
        blanks_beyond_limit = true;
      }
      continue;
    }
    if (blanks_beyond_limit || command.size() + blanks.size() + 1 > kConsoleMaxInputLength) {
      too_long = true;
      continue;
    }
    command.append(blanks).push_back(character);
    blanks.clear();
  }
  if (too_long) {
    command.clear();
  }
  return any;
}

}  // namespace

InGameConsole::InGameConsole(Logger& logger, std::shared_ptr<ConsoleBufferSink> buffer_sink,
                             std::shared_ptr<ControlMap> controls)
    : logger_(logger), buffer_sink_(std::move(buffer_sink)), controls_(std::move(controls)) {}

bool InGameConsole::init() {
  loadHistory();
  registerBuiltins();
  logger_.log(LogLevel::Info, "console", "In-game console ready. Use the bound console toggle key.");
  logger_.log(LogLevel::Error, "console",
              "Console sink starts at error level; use commands to inspect framework state.");
  return true;
}

void InGameConsole::registerBuiltins() {
  registerCommand({"version",
                   "Show build version metadata.",
                   [](const std::vector<std::string>&) {
                     return CommandResult{true, buildVersionString()};
                   },
                   {}});
  registerCommand({"help",
                   "List available console commands.",
                   [this](const std::vector<std::string>&) {
                     std::string output = "commands";
                     for (const std::string& name : commandNames()) {
                       output.append("\n - ").append(name);
                       const std::string& description = commands_.at(name).description;
                       if (!description.empty()) {
                         output.append(": ").append(description);
                       }
                     }
                     return CommandResult{true, output};
                   },
                   {}});
  registerCommand({"clear",
                   "Clear the in-game console buffer.",
                   [this](const std::vector<std::string>&) {
                     if (buffer_sink_) {
                       buffer_sink_->clear();
                     }
                     return CommandResult{true, "console buffer cleared"};
                   },
                   {}});
}

void InGameConsole::registerCommand(ConsoleCommand command) {
  // Running a command without a handler would throw inside the frame; such a command is never stored.
  if (!command.handler) {
    return;
  }
  std::string name = command.name;
  if (!commands_.contains(name)) {
    registration_order_.push_back(name);
  }
  commands_.insert_or_assign(std::move(name), std::move(command));
}

void InGameConsole::handleInput(const ConsoleFrameInput& frame) {
  if (frame.toggle_pressed) {
    toggleVisible();
    return;
  }
  if (!visible_) {
    return;
  }
  if (frame.escape_pressed) {
    visible_ = false;
    return;
  }
  for (const int character : frame.characters) {
    if (character >= 32 && character <= 126 && input_.size() < kConsoleMaxInputLength) {
      input_.push_back(static_cast<char>(character));
    }
  }
  if (frame.backspace_pressed && !input_.empty()) {
    input_.pop_back();
  }
  if (frame.up_pressed) {
    historyOlder();
  }
  if (frame.down_pressed) {
    historyNewer();
  }
  if (frame.tab_pressed) {
    applyTabCompletion();
  }
  if (frame.enter_pressed || frame.keypad_enter_pressed) {
    executeCurrentInput();
  }
}

void InGameConsole::historyOlder() {
  if (command_history_.empty()) {
    return;
  }
  if (history_index_ == -1) {
    draft_input_ = input_;
    history_index_ = static_cast<std::int32_t>(command_history_.size()) - 1;
  } else if (history_index_ > 0) {
    --history_index_;
  }
  input_ = command_history_[static_cast<std::size_t>(history_index_)];
}

void InGameConsole::historyNewer() {
  if (command_history_.empty() || history_index_ == -1) {
    return;
  }
  ++history_index_;
  if (static_cast<std::size_t>(history_index_) < command_history_.size()) {
    input_ = command_history_[static_cast<std::size_t>(history_index_)];
    return;
  }
  history_index_ = -1;
  input_ = std::move(draft_input_);
  draft_input_.clear();
}

void InGameConsole::executeCurrentInput() {
  const std::string line = trim(input_);
  input_.clear();
  if (line.empty()) {
    history_index_ = -1;
    draft_input_.clear();
    return;
  }
  appendCommandHistory(line);
  echo("> " + line, LogLevel::Info);

  const std::vector<std::string> tokens = tokenize(line);
  const auto found = commands_.find(tokens.front());
  if (found == commands_.end()) {
    echo("unknown command: " + tokens.front(), LogLevel::Error);
    return;
  }
  // Copy the handler: it may register or replace commands, including itself.
  const ConsoleCommandHandler handler = found->second.handler;
  const CommandResult result = handler(tokens);
  const LogLevel level = result.success ? LogLevel::Info : LogLevel::Error;
  std::size_t start = 0;
  while (start <= result.output.size()) {
    std::size_t end = result.output.find('\n', start);
    if (end == std::string::npos) {
      end = result.output.size();
    }
    if (end > start) {
      echo(result.output.substr(start, end - start), level);
    }
    start = end + 1;
  }
}

void InGameConsole::appendCommandHistory(const std::string& command) {
  if (command.empty()) {
    return;
  }
  if (command_history_.empty() || command_history_.back() != command) {
    command_history_.push_back(command);
    if (command_history_.size() > kConsoleMaxCommandHistory) {
      command_history_.erase(command_history_.begin());
    }
  }
  history_index_ = -1;
  draft_input_.clear();
}

void InGameConsole::echo(std::string text, LogLevel level) {
  if (buffer_sink_) {
    buffer_sink_->appendEcho(std::move(text), level);
  }
}

void InGameConsole::shutdown() { saveHistory(); }

bool InGameConsole::isVisible() const { return visible_; }

bool InGameConsole::consumesCloseKey() const { return visible_; }

void InGameConsole::toggleVisible() {
  visible_ = !visible_;
  if (visible_) {
    history_index_ = -1;
    draft_input_.clear();
  }
}

const std::string& InGameConsole::input() const { return input_; }

const std::vector<std::string>& InGameConsole::commandHistory() const { return command_history_; }

std::filesystem::path InGameConsole::historyFilePath() { return configFilePath("console_history.txt"); }

std::string InGameConsole::trim(std::string_view text) { return trimmed(text); }

std::vector<std::string> InGameConsole::tokenize(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t index = 0;
  while (index < text.size()) {
    while (index < text.size() && isSettingsWhitespace(text[index])) {
      ++index;
    }
    const std::size_t start = index;
    while (index < text.size() && !isSettingsWhitespace(text[index])) {
      ++index;
    }
    if (index > start) {
      tokens.emplace_back(text.substr(start, index - start));
    }
  }
  return tokens;
}

void InGameConsole::loadHistory() {
  command_history_.clear();
  std::string error;
  // Read in bounded memory whatever the file's size (below), so no size bound applies.
  std::optional<std::ifstream> in = openSettingsFile(historyFilePath(), "console history", error, kAnySettingsFileSize);
  // A history file that is there but cannot be read (or is no file) is left as it is at shutdown too.
  keep_history_file_ = !error.empty();
  if (!in) {
    if (!error.empty()) {
      logger_.log(LogLevel::Warning, "console", error);
    }
    return;
  }
  // Only the newest lines are kept while reading, in a ring whose strings are reused (nothing is freed
  // per line), so a huge file costs no more memory than the kept lines do.
  std::vector<std::string> newest(kConsoleMaxCommandHistory);
  std::size_t read = 0;
  std::string command;
  while (readHistoryLine(*in->rdbuf(), command)) {
    if (!command.empty()) {
      newest[read++ % newest.size()].swap(command);
    }
  }
  const std::size_t oldest = read > newest.size() ? read % newest.size() : 0;
  for (std::size_t i = 0; i < std::min(read, newest.size()); ++i) {
    command_history_.push_back(std::move(newest[(oldest + i) % newest.size()]));
  }
}

void InGameConsole::saveHistory() const {
  if (keep_history_file_) {
    return;
  }
  std::string contents;
  for (const std::string& command : command_history_) {
    contents.append(command).append("\n");
  }
  // A history that cannot be written is lost silently, but the previous file is never truncated.
  replaceFileContents(historyFilePath(), contents);
}

}  // namespace quorvantile
