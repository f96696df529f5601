/*
 * Tests the in-game console. A fixture connects a Logger to a ConsoleBufferSink that starts at
 * error level and builds an InGameConsole inside a temporary config home. Each test drives the
 * console by building ConsoleFrameInput frames of typed character codes and key flags, then reads
 * the echoed lines back from the sink as kind, level and text. The tests cover the length bounds
 * on input and lines, the built-in commands, visibility and key handling, command history both in
 * memory and in console_history.txt (loading, memory use on huge files, saving, failed saves),
 * trimming and tokenizing, tab completion and the hint line, and the pure layout, colour and
 * cursor-blink functions.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "common/config_home.h"
#include "common/file_permissions_enforced.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::TemporaryConfigHome;
using testing_support::writeWholeFile;

// Each char is converted through unsigned char, so a byte above 127 arrives as a positive code
// rather than a negative one.
ConsoleFrameInput typing(std::string_view text) {
  ConsoleFrameInput frame;
  for (const char c : text) {
    frame.characters.push_back(static_cast<unsigned char>(c));
  }
  return frame;
}

// Takes a pointer to a bool member, so one helper can build a frame with any single key flag set,
// for example pressing(&ConsoleFrameInput::tab_pressed).
ConsoleFrameInput pressing(bool ConsoleFrameInput::*key) {
  ConsoleFrameInput frame;
  frame.*key = true;
  return frame;
}

// A comparable copy of the visible fields of a ConsoleLine, so that whole buffers can be checked
// with one EXPECT_EQ. The operator<< below lets gtest print them when they differ.
struct Echoed {
  ConsoleLine::Kind kind;
  LogLevel level;
  std::string text;
  bool operator==(const Echoed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Echoed& line) {
  return out << "{" << static_cast<int>(line.kind) << "," << static_cast<int>(line.level) << ",\"" << line.text
             << "\"}";
}

// Shorthands for command output echoed at info and error level.
Echoed info(std::string text) { return {ConsoleLine::Kind::Echo, LogLevel::Info, std::move(text)}; }
Echoed error(std::string text) { return {ConsoleLine::Kind::Echo, LogLevel::Error, std::move(text)}; }

class ConsoleTest : public ::testing::Test {
 protected:
  // Adding the sink to the logger makes log messages land in the same buffer that the tests read
  // through lines().
  ConsoleTest() { logger_.addSink(sink_); }

  // Types the line and presses Enter in the same frame.
  void run(std::string_view line) {
    ConsoleFrameInput frame = typing(line);
    frame.enter_pressed = true;
    console_.handleInput(frame);
  }
  void press(bool ConsoleFrameInput::*key) { console_.handleInput(pressing(key)); }
  // The toggle key flips visibility, so it is pressed only when the console is hidden; calling
  // show() twice leaves the console open.
  void show() {
    if (!console_.isVisible()) {
      press(&ConsoleFrameInput::toggle_pressed);
    }
  }
  std::vector<Echoed> lines() const {
    std::vector<Echoed> result;
    for (const ConsoleLine& line : sink_->lines()) {
      result.push_back({line.kind, line.level, line.text});
    }
    return result;
  }
  std::filesystem::path historyFile() const { return config_home_.file("console_history.txt"); }

  TemporaryConfigHome config_home_;
  Logger logger_;
  // The sink starts at error level, so from the logger only error messages reach the buffer;
  // echoes are added to it directly.
  std::shared_ptr<ConsoleBufferSink> sink_ = std::make_shared<ConsoleBufferSink>(LogLevel::Error);
  std::shared_ptr<ControlMap> controls_ = std::make_shared<ControlMap>();
  // Members are initialised in declaration order, so config_home_, logger_, sink_ and controls_
  // all exist before console_ is built from them.
  InGameConsole console_{logger_, sink_, controls_};
};

TEST_F(ConsoleTest, LongLinesAreBoundedWhereverTheConsoleKeepsThem) {
  // A history file with a line far longer than anyone types (a pasted megabyte), between two commands.
  testing_support::writeWholeFile(historyFile(), "help\n" + std::string(100'000, 'y') + "\nclear\n");
  // Loading drops the overlong line and keeps the commands on either side of it.
  ASSERT_TRUE(console_.init());
  EXPECT_EQ(console_.commandHistory(), (std::vector<std::string>{"help", "clear"}));

  // Typing stops at the bound; recalling history brings back only what was kept.
  show();
  // 1000 characters are typed in one frame, and the input stops growing at kConsoleMaxInputLength.
  console_.handleInput(typing(std::string(1000, 'x')));
  EXPECT_EQ(console_.input().size(), kConsoleMaxInputLength);
  // run("") types nothing and presses Enter, so the bounded line is submitted into history;
  // pressing Up then recalls it at the same length.
  run("");
  press(&ConsoleFrameInput::up_pressed);
  EXPECT_EQ(console_.input().size(), kConsoleMaxInputLength);

  // An echoed line keeps its start and is cut with "..." at the bound.
  sink_->appendEcho(std::string(100'000, 'e'), LogLevel::Error);
  const std::string& kept = sink_->lines().back().text;
  EXPECT_EQ(kept.size(), kConsoleMaxLineLength);
  EXPECT_EQ(kept.substr(kept.size() - 3), "...");
  // A line exactly at the bound is kept whole, so the cut with "..." applies only to longer lines.
  sink_->appendEcho(std::string(kConsoleMaxLineLength, 'f'), LogLevel::Error);
  EXPECT_EQ(sink_->lines().back().text, std::string(kConsoleMaxLineLength, 'f')) << "a line at the bound is whole";
}

TEST_F(ConsoleTest, InitRegistersTheBuiltinsAndShowsTheErrorLevelGreeting) {
  EXPECT_TRUE(console_.init());
  EXPECT_FALSE(console_.isVisible());
  // Only the three built-ins exist after init, listed in sorted order.
  EXPECT_EQ(console_.commandNames(), (std::vector<std::string>{"clear", "help", "version"}));
  // The greeting is a Log line at error level, because an info-level greeting would not pass the
  // error-level sink.
  EXPECT_EQ(lines(), (std::vector<Echoed>{{ConsoleLine::Kind::Log, LogLevel::Error,
                                           "[error][console] Console sink starts at error level; use commands to "
                                           "inspect framework state."}}));
  EXPECT_EQ(InGameConsole::historyFilePath(), historyFile());
}

TEST_F(ConsoleTest, ToggleEscapeAndTheTypedLineSurvivingThem) {
  console_.init();
  press(&ConsoleFrameInput::toggle_pressed);
  EXPECT_TRUE(console_.isVisible());
  // While visible, the console claims the close key, so the caller need not act on it for that
  // frame.
  EXPECT_TRUE(console_.consumesCloseKey());
  console_.handleInput(typing("hel"));

  // The toggle closes the console and nothing else of that frame is handled.
  ConsoleFrameInput frame = typing("p");
  frame.toggle_pressed = true;
  frame.enter_pressed = true;
  frame.backspace_pressed = true;
  console_.handleInput(frame);
  EXPECT_FALSE(console_.isVisible());
  EXPECT_FALSE(console_.consumesCloseKey());
  EXPECT_EQ(console_.input(), "hel");
  EXPECT_TRUE(console_.commandHistory().empty());

  // Hidden: keys and characters are ignored.
  console_.handleInput(typing("xyz"));
  EXPECT_EQ(console_.input(), "hel");

  show();
  console_.handleInput(typing("p"));
  EXPECT_EQ(console_.input(), "help");
  // Escape also closes the console, and the '!' typed in the same frame is dropped, leaving the
  // line as it was.
  ConsoleFrameInput escape = typing("!");
  escape.escape_pressed = true;
  console_.handleInput(escape);
  EXPECT_FALSE(console_.isVisible());
  EXPECT_EQ(console_.input(), "help");
}

TEST_F(ConsoleTest, OnlyPrintableCharactersAreTypedAndBackspaceComesAfterThem) {
  show();
  // 31 and 127 are control codes and 0xE9 lies above ASCII, so they are dropped; '~' and the space
  // are printable and kept, giving "a~ b".
  console_.handleInput(ConsoleFrameInput{.characters = {'a', 31, 127, 0xE9, '~', ' ', 'b'}});
  EXPECT_EQ(console_.input(), "a~ b");
  ConsoleFrameInput frame = typing("c");
  // Characters are applied before Backspace in a frame, so the 'c' typed here is removed again at
  // once.
  frame.backspace_pressed = true;
  console_.handleInput(frame);
  EXPECT_EQ(console_.input(), "a~ b");
  // Six presses on a four-character line: the extra presses on an empty line do nothing.
  for (int i = 0; i < 6; ++i) {
    press(&ConsoleFrameInput::backspace_pressed);
  }
  EXPECT_EQ(console_.input(), "");
}

TEST_F(ConsoleTest, HelpListsEveryCommandSortedWithItsDescription) {
  console_.init();
  // A command with an empty description is listed without a colon, as the " - noop" line below
  // shows.
  console_.registerCommand({"noop", "", [](const std::vector<std::string>&) { return CommandResult{true, ""}; }, {}});
  // Clearing the sink drops the init greeting, so only this command's output is compared.
  sink_->clear();
  show();
  // Surrounding blanks, including a tab, are trimmed before the command runs, before it is echoed
  // as "> help" and before it is stored in history.
  run("   help\t ");
  EXPECT_EQ(console_.commandHistory(), (std::vector<std::string>{"help"}));
  EXPECT_EQ(console_.input(), "");
  EXPECT_EQ(lines(),
            (std::vector<Echoed>{info("> help"), info("commands"), info(" - clear: Clear the in-game console buffer."),
                                 info(" - help: List available console commands."), info(" - noop"),
                                 info(" - version: Show build version metadata.")}));
}

// "help" and "clear" act on the console that registered them.
static_assert(!std::is_copy_constructible_v<InGameConsole> && !std::is_move_constructible_v<InGameConsole>);

TEST_F(ConsoleTest, ClearLeavesOnlyItsOwnResult) {
  console_.init();
  show();
  run("help");
  // clear removes everything, including the earlier help output and its own echo line, and leaves
  // only its result.
  run("clear");
  EXPECT_EQ(lines(), (std::vector<Echoed>{info("console buffer cleared")}));
}

TEST_F(ConsoleTest, VersionReportsBuildTimeAndRevision) {
  console_.init();
  show();
  sink_->clear();
  ConsoleFrameInput frame = typing("version");
  // Keypad Enter submits the line just as Enter does; the output is the echoed command followed by
  // the version line.
  frame.keypad_enter_pressed = true;
  console_.handleInput(frame);
  const std::vector<Echoed> echoed = lines();
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_EQ(echoed[1].text, buildVersionString());
  EXPECT_TRUE(std::regex_match(
      echoed[1].text, std::regex(R"(quorvantile build \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} UTC hash [0-9a-f]{12})")))
      << echoed[1].text;
}

TEST_F(ConsoleTest, UnknownCommandsAndFailingHandlers) {
  console_.init();
  std::vector<std::string> received;
  console_.registerCommand({"fail",
                            "fail <x>",
                            [&](const std::vector<std::string>& tokens) {
                              received = tokens;
                              return CommandResult{false, "one\n\ntwo\n"};
                            },
                            {}});
  console_.registerCommand({"quiet", "", [](const std::vector<std::string>&) { return CommandResult{true, ""}; }, {}});
  sink_->clear();
  show();
  // Command lookup is case sensitive, so "HELP" is reported as an unknown command.
  run("HELP");
  // The tokenizer splits on blanks only and does not group quoted text; the handler receives the
  // command name as its first token.
  run("fail  \"a b\" c");
  run("quiet");
  EXPECT_EQ(received, (std::vector<std::string>{"fail", "\"a", "b\"", "c"}));
  // A failing result's text is split at newlines with empty pieces dropped, and each piece is
  // echoed at error level. quiet's empty result adds nothing after its echo. History keeps each
  // line as typed, inner blanks included.
  EXPECT_EQ(lines(), (std::vector<Echoed>{info("> HELP"), error("unknown command: HELP"), info("> fail  \"a b\" c"),
                                          error("one"), error("two"), info("> quiet")}));
  EXPECT_EQ(console_.commandHistory(), (std::vector<std::string>{"HELP", "fail  \"a b\" c", "quiet"}));
}

TEST_F(ConsoleTest, RegisteringAgainReplacesTheWholeCommandAndAHandlerIsRequired) {
  console_.registerCommand(
      {"x", "first",
       [](const std::vector<std::string>&) {
         return CommandResult{true, "1"};
       },
       [](const std::vector<std::string>&, std::string_view) { return std::vector<std::string>{"q"}; }});
  console_.registerCommand({"x",
                            "second",
                            [](const std::vector<std::string>&) {
                              return CommandResult{true, "2"};
                            },
                            {}});
  // A command without a handler is not registered at all, so only "x" is listed below.
  console_.registerCommand({"broken", "no handler", {}, {}});
  EXPECT_EQ(console_.commandNames(), (std::vector<std::string>{"x"}));
  show();
  run("x");
  EXPECT_EQ(lines().back(), info("2"));
  // After a blank, completion asks the command's completer for arguments. The replacement
  // registered none, so there are no candidates and the hint reads "no matches".
  console_.handleInput(typing("x "));
  EXPECT_TRUE(console_.completionCandidates(console_.input()).empty());  // the old completer went too
  EXPECT_EQ(console_.completionHint(), "no matches");
  run("");
  console_.handleInput(typing("x"));
  // With a single matching name, the hint reads "name - description" and shows the description of
  // the latest registration.
  EXPECT_EQ(console_.completionHint(), "x - second");

  // A replaced command keeps the place of its first registration.
  console_.registerCommand({"after", "", [](const std::vector<std::string>&) { return CommandResult{true, ""}; }, {}});
  // Registering x again keeps its first position ahead of "after" while replacing its content.
  console_.registerCommand({"x",
                            "third",
                            [](const std::vector<std::string>&) {
                              return CommandResult{true, "3"};
                            },
                            {}});
  EXPECT_EQ(console_.commandsInRegistrationOrder(), (std::vector<std::string>{"x", "after"}));
}

TEST_F(ConsoleTest, HistoryStoresRepeatsOnceAndKeepsTheNewest64) {
  console_.init();
  show();
  run("a");
  run("a");
  run("b");
  run("a");
  // Taken together: an immediate repeat is stored once, a repeat after another command is stored
  // again, and a blank line is not stored.
  run("   ");
  EXPECT_EQ(console_.commandHistory(), (std::vector<std::string>{"a", "b", "a"}));
  // The 64 new commands push out the three older entries, so the list holds exactly cmd0 to cmd63.
  for (int i = 0; i < 64; ++i) {
    run("cmd" + std::to_string(i));
  }
  ASSERT_EQ(console_.commandHistory().size(), kConsoleMaxCommandHistory);
  EXPECT_EQ(console_.commandHistory().front(), "cmd0");
  EXPECT_EQ(console_.commandHistory().back(), "cmd63");
}

TEST_F(ConsoleTest, BrowsingTheHistoryAndRestoringTheDraft) {
  show();
  press(&ConsoleFrameInput::up_pressed);  // empty history: nothing happens
  EXPECT_EQ(console_.input(), "");
  run("first");
  run("second");
  run("third");
  console_.handleInput(typing("dra"));
  // Down does nothing until browsing has started with Up.
  press(&ConsoleFrameInput::down_pressed);  // not browsing: nothing happens
  EXPECT_EQ(console_.input(), "dra");

  const auto up = &ConsoleFrameInput::up_pressed;
  const auto down = &ConsoleFrameInput::down_pressed;
  struct Step {
    bool ConsoleFrameInput::*key;
    const char* input;
  };
  // Up walks to older entries and stops at the oldest; Down walks back and then restores the draft
  // "dra", and a further Down does nothing.
  for (auto [key, expected] : {Step{up, "third"},
                               {up, "second"},
                               {up, "first"},
                               {up, "first"},
                               {down, "second"},
                               {down, "third"},
                               {down, "dra"},
                               {down, "dra"}}) {
    press(key);
    EXPECT_EQ(console_.input(), expected);
  }

  // Hiding and showing ends browsing but keeps the line.
  press(up);
  press(&ConsoleFrameInput::toggle_pressed);
  press(&ConsoleFrameInput::toggle_pressed);
  EXPECT_EQ(console_.input(), "third");
  press(down);
  EXPECT_EQ(console_.input(), "third");

  // Up and Down in one frame: both act, older first.
  ConsoleFrameInput both;
  both.up_pressed = true;
  both.down_pressed = true;
  console_.handleInput(both);
  EXPECT_EQ(console_.input(), "third");
}

TEST_F(ConsoleTest, HistoryFileLoadsTheNewest64TrimmedLines) {
  // File lines are trimmed of spaces, tabs and \r and blank lines are skipped. The 70 kept lines
  // (68 plus two "twice") are cut to the newest 64, dropping line0 to line5. Repeats from the file
  // stay as two entries, unlike typed repeats.
  std::string contents = "\n   \n";
  for (int i = 0; i < 68; ++i) {
    contents += "  line" + std::to_string(i) + "\t\n\n";
  }
  contents += "twice\ntwice\r\n";
  writeWholeFile(historyFile(), contents);
  console_.init();
  const std::vector<std::string>& history = console_.commandHistory();
  ASSERT_EQ(history.size(), 64u);
  EXPECT_EQ(history.front(), "line6");
  EXPECT_EQ(history[61], "line67");
  EXPECT_EQ(history[62], "twice");
  EXPECT_EQ(history[63], "twice");
}

// The most memory this process has held since the last reset, and what it holds now, in kilobytes.
struct ResidentMemory {
  long peak = 0;
  long now = 0;
};
// Reads the peak (VmHWM) and current (VmRSS) resident set sizes from the Linux /proc status file.
ResidentMemory residentMemory() {
  std::ifstream status("/proc/self/status");
  ResidentMemory memory;
  std::string line;
  while (std::getline(status, line)) {
    // substr(6) skips the label; stol skips the leading blanks and stops before the " kB" unit.
    if (line.starts_with("VmHWM:")) memory.peak = std::stol(line.substr(6));
    if (line.starts_with("VmRSS:")) memory.now = std::stol(line.substr(6));
  }
  return memory;
}
// Writing 5 to the Linux clear_refs file resets the peak resident figure, so VmHWM afterwards
// measures only what follows.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST_F(ConsoleTest, AHugeHistoryFileIsReadInMemoryBoundedByTheNewest64Lines) {
  // A 32 MiB file in two shapes: many short lines, of which only the newest 64 are expected, and
  // one 32 MiB line followed by "last", where the overlong line is dropped.
  constexpr std::size_t kFileBytes = 32u << 20;
  for (const bool short_lines : {true, false}) {
    std::vector<std::string> expected;
    {
      std::string contents;
      contents.reserve(kFileBytes + 64);
      if (short_lines) {
        for (int i = 0; contents.size() < kFileBytes; ++i) {
          contents += "c" + std::to_string(i) + "\n";
          expected.push_back("c" + std::to_string(i));
        }
        expected.erase(expected.begin(), expected.end() - 64);
      } else {
        contents.assign(kFileBytes, 'x');
        contents += "\nlast\n";
        expected = {"last"};
      }
      // The inner block frees contents before the memory is measured, so the test string is not
      // counted.
      writeWholeFile(historyFile(), contents);
    }
    resetPeakMemory();
    const ResidentMemory before = residentMemory();
    InGameConsole console(logger_, sink_, controls_);
    console.init();
    const ResidentMemory after = residentMemory();
    // If the /proc figures are missing, the test fails instead of passing without checking
    // anything.
    ASSERT_GT(before.now, 0) << "no resident memory figures";
    // Growth is measured from the current size before to the peak after. It must stay under 8 MiB,
    // which the file reading cannot meet if it holds the whole 32 MiB file at once.
    const long grown_kb = after.peak - before.now;
    EXPECT_LT(grown_kb, 8 * 1024) << (short_lines ? "short lines" : "one long line");
    EXPECT_EQ(console.commandHistory(), expected);
  }
}

TEST_F(ConsoleTest, ShutdownWritesTheHistoryAndTheNextConsoleReadsIt) {
  console_.init();
  show();
  run("help");
  run("  version ");
  // shutdown writes the history one trimmed command per line, and a new console built on the same
  // config home loads it back.
  console_.shutdown();
  EXPECT_EQ(readWholeFile(historyFile()), "help\nversion\n");

  InGameConsole next(logger_, sink_, controls_);
  next.init();
  EXPECT_EQ(next.commandHistory(), (std::vector<std::string>{"help", "version"}));
}

TEST_F(ConsoleTest, OnlyTheNewest64CommandsAreWrittenAndReadBack) {
  console_.init();
  show();
  std::string expected_file;
  for (int i = 0; i < 70; ++i) {
    run("cmd" + std::to_string(i));
    // Of 70 commands only the newest 64 are kept, so the file should hold cmd6 to cmd69.
    if (i >= 6) {
      expected_file += "cmd" + std::to_string(i) + "\n";
    }
  }
  console_.shutdown();
  EXPECT_EQ(readWholeFile(historyFile()), expected_file);

  InGameConsole next(logger_, sink_, controls_);
  next.init();
  EXPECT_EQ(next.commandHistory(), console_.commandHistory());
  ASSERT_EQ(next.commandHistory().size(), kConsoleMaxCommandHistory);
  EXPECT_EQ(next.commandHistory().front(), "cmd6");
}

TEST_F(ConsoleTest, AFailedHistorySaveKeepsTheOldFile) {
  writeWholeFile(historyFile(), "old\n");
  console_.init();
  show();
  run("new");
  // With the folder read-only, the save cannot replace the history file, and the old contents must
  // stay unchanged.
  testing_support::makeFolderReadOnly(historyFile().parent_path());
  testing_support::FilePermissionsEnforced enforced;
  console_.shutdown();
  EXPECT_EQ(readWholeFile(historyFile()), "old\n");
}

TEST(ConsoleText, TrimAndTokenize) {
  struct TrimCase {
    const char* text;
    const char* trimmed;
  };
  // trim removes all six standard C whitespace characters from both ends; an empty or all-blank
  // text yields "".
  for (auto [text, trimmed] : {TrimCase{"", ""}, {" \t\n\v\f\r", ""}, {"  a b\r\n", "a b"}, {"x", "x"}}) {
    EXPECT_EQ(InGameConsole::trim(text), trimmed) << text;
  }
  using Tokens = std::vector<std::string>;
  struct TokenCase {
    const char* text;
    Tokens tokens;
  };
  // tokenize splits on any whitespace run and drops empty tokens; quotes, single or double, stay
  // inside the tokens.
  for (const auto& [text, tokens] : {TokenCase{"", {}},
                                     {" \t ", {}},
                                     {"help", {"help"}},
                                     {"\tbind  p1\nleft \r", {"bind", "p1", "left"}},
                                     {"say \"hello world\"", {"say", "\"hello", "world\""}},
                                     {"nick 'A B'", {"nick", "'A", "B'"}}}) {
    EXPECT_EQ(InGameConsole::tokenize(text), tokens) << text;
  }
}

class ConsoleCompletionTest : public ConsoleTest {
 protected:
  // Registers three commands. bind's completer records the tokens and partial word it is given and
  // offers those of left, leftshift and right that start with the partial word. The console is
  // shown at once.
  ConsoleCompletionTest() {
    const auto ok = [](const std::vector<std::string>&) { return CommandResult{true, ""}; };
    console_.registerCommand({"pad_status", "pad_status", ok, {}});
    console_.registerCommand({"pad_viewer", "", ok, {}});
    console_.registerCommand(
        {"bind", "bind <action> <key>", ok, [this](const std::vector<std::string>& tokens, std::string_view partial) {
           asked_tokens_ = tokens;
           asked_partial_ = std::string(partial);
           std::vector<std::string> words;
           for (const char* word : {"left", "leftshift", "right"}) {
             if (std::string_view(word).starts_with(partial)) {
               words.emplace_back(word);
             }
           }
           return words;
         }});
    show();
  }
  std::string tabbed(std::string_view text) {
    // run("") submits whatever the previous call left on the line, so each call starts from an
    // empty input.
    run("");
    console_.handleInput(typing(text));
    press(&ConsoleFrameInput::tab_pressed);
    return console_.input();
  }

  std::vector<std::string> asked_tokens_;
  std::string asked_partial_ = "unset";
};

TEST_F(ConsoleCompletionTest, CommandNamesMatchByCaseSensitivePrefix) {
  // Matches come back sorted, an empty prefix matches every command, and a text of blanks yields
  // no candidates.
  EXPECT_EQ(console_.matchingCommands(""), (std::vector<std::string>{"bind", "pad_status", "pad_viewer"}));
  EXPECT_EQ(console_.matchingCommands("pad"), (std::vector<std::string>{"pad_status", "pad_viewer"}));
  EXPECT_TRUE(console_.matchingCommands("PAD").empty());
  EXPECT_TRUE(console_.completionCandidates("   ").empty());
}

TEST_F(ConsoleCompletionTest, TabCompletesCommandNames) {
  struct Case {
    const char* typed;
    const char* completed;
  };
  // Tab extends the line to the shared prefix of the matching names, so "p" becomes "pad_". No
  // match, empty input, blanks, or an argument position without a completer leave the line
  // unchanged.
  for (auto [typed, completed] : {Case{"pad_s", "pad_status"},
                                  {"pad", "pad_"},
                                  {"pad_", "pad_"},
                                  {"p", "pad_"},
                                  {"b", "bind"},
                                  {"zzz", "zzz"},
                                  {"", ""},
                                  {"pad_status ", "pad_status "},
                                  {"   ", "   "}}) {
    EXPECT_EQ(tabbed(typed), completed) << typed;
  }
}

TEST_F(ConsoleCompletionTest, TabCompletesArgumentsThroughTheCompleter) {
  // The completer receives the tokens of the whole line and the partial last word, and a single
  // match replaces that word.
  EXPECT_EQ(tabbed("bind p1 r"), "bind p1 right");
  EXPECT_EQ(asked_tokens_, (std::vector<std::string>{"bind", "p1", "r"}));
  EXPECT_EQ(asked_partial_, "r");
  EXPECT_EQ(tabbed("bind p1 l"), "bind p1 left");
  // "left" matches both left and leftshift, whose shared prefix is "left", so the line stays as it
  // is.
  EXPECT_EQ(tabbed("bind p1 left"), "bind p1 left");
  EXPECT_EQ(tabbed("bind p1 lefts"), "bind p1 leftshift");
  EXPECT_EQ(tabbed("bind p1 x"), "bind p1 x");

  // A text ending in a blank asks for an empty partial word; the candidates' shared prefix is empty.
  EXPECT_EQ(tabbed("bind p1 "), "bind p1 ");
  EXPECT_EQ(asked_partial_, "");
  // The empty partial word after a blank is not passed among the tokens.
  EXPECT_EQ(asked_tokens_, (std::vector<std::string>{"bind", "p1"}));
}

TEST_F(ConsoleCompletionTest, ASingleCandidateAfterABlankIsAppended) {
  console_.registerCommand(
      {"one", "",
       [](const std::vector<std::string>&) {
         return CommandResult{true, ""};
       },
       [](const std::vector<std::string>&, std::string_view) { return std::vector<std::string>{"only"}; }});
  // A single candidate for an empty partial word is appended after the blank.
  EXPECT_EQ(tabbed("one "), "one only");
}

TEST_F(ConsoleCompletionTest, HintLine) {
  struct Case {
    const char* typed;
    const char* hint;
  };
  // Empty input shows the default hint. Several matches are listed after "matches:", and a single
  // name shows "name - description" even with an empty description. In argument position the hint
  // lists the completer's candidates, or "no matches" when there is no completer.
  for (auto [typed, hint] : {Case{"", "visible on errors by default"},
                             {"pad", "matches: pad_status pad_viewer"},
                             {"pad_s", "pad_status - pad_status"},
                             {"pad_v", "pad_viewer - "},
                             {"bi", "bind - bind <action> <key>"},
                             {"x", "no matches"},
                             {"pad_status ", "no matches"},
                             {"bind p1 le", "matches: left leftshift"},
                             {"bind p1 ri", "matches: right"}}) {
    run("");
    console_.handleInput(typing(typed));
    EXPECT_EQ(console_.completionHint(), hint) << typed;
  }
}

TEST(ConsoleCompletion, SharedPrefix) {
  using Words = std::vector<std::string>;
  struct Case {
    Words words;
    const char* prefix;
  };
  // sharedPrefix returns the longest common prefix of all words, and "" for an empty list or for
  // words that share nothing.
  for (const auto& [words, prefix] : {Case{{}, ""},
                                      {{"abc"}, "abc"},
                                      {{"abc", "abd"}, "ab"},
                                      {{"ab", "abc"}, "ab"},
                                      {{"abc", "xyz", "abd"}, ""},
                                      {{"pad_status", "pad_viewer"}, "pad_"}}) {
    EXPECT_EQ(InGameConsole::sharedPrefix(words), prefix);
  }
}

TEST(ConsoleLayoutTest, PanelLinesInputAndFooterByScreenHeight) {
  struct Case {
    int height;
    float panel_height;
    int bottom;
    int lines;
    int input_box_y;
    int footer_y;
  };
  // From the cases, the panel is 16 in from the edges, 1280-32 = 1248 wide, and as tall as the
  // screen less 32, capped at 320. bottom lies 16 below the panel's height, the input box 48 above
  // bottom and the footer 6 above it. Visible lines drop from 9 to 2 to 1: still 2 at height 184,
  // but 1 at 183.
  for (auto c : {Case{720, 320, 336, 9, 288, 330}, Case{352, 320, 336, 9, 288, 330}, Case{351, 319, 335, 9, 287, 329},
                 Case{200, 168, 184, 2, 136, 178}, Case{184, 152, 168, 2, 120, 162}, Case{183, 151, 167, 1, 119, 161},
                 Case{150, 118, 134, 1, 86, 128}}) {
    const ConsoleLayout layout = computeConsoleLayout(1280, c.height);
    EXPECT_EQ(layout.panel_x, 16.0f);
    EXPECT_EQ(layout.panel_y, 16.0f);
    EXPECT_EQ(layout.panel_width, 1248.0f);
    EXPECT_EQ(layout.panel_height, c.panel_height) << c.height;
    EXPECT_EQ(layout.bottom, c.bottom) << c.height;
    EXPECT_EQ(layout.visible_line_count, c.lines) << c.height;
    EXPECT_EQ(layout.input_box_y, c.input_box_y) << c.height;
    EXPECT_EQ(layout.footer_y, c.footer_y) << c.height;
    EXPECT_EQ(layout.input_text_y, c.bottom - 41) << c.height;
  }
}

TEST(ConsoleLayoutTest, FixedPositionsAt720) {
  const ConsoleLayout layout = computeConsoleLayout(1280, 720);
  EXPECT_EQ(layout.title_x, 30);
  EXPECT_EQ(layout.title_y, 30);
  EXPECT_EQ(layout.hint_x, 136);
  EXPECT_EQ(layout.hint_y, 32);
  EXPECT_EQ(layout.input_box_x, 30);
  EXPECT_EQ(layout.input_box_width, 1220);
  EXPECT_EQ(layout.input_box_height, 34);
  EXPECT_EQ(layout.prompt_x, 40);
  EXPECT_EQ(layout.input_text_x, 58);
  EXPECT_EQ(layout.line_x, 30);
  EXPECT_EQ(layout.first_line_y, 64);
  // At 720, nine lines span 64 to 240, so line_step is (240-64)/8 = 22.
  EXPECT_EQ(layout.first_line_y + (layout.visible_line_count - 1) * layout.line_step, 240);
  EXPECT_EQ(layout.footer_x, 30);
}

TEST(ConsoleLayoutTest, TinyWindowsGetNoNegativeSizes) {
  // In a 10x10 window the sizes are clamped to zero instead of going negative, and at least one
  // line stays visible.
  const ConsoleLayout layout = computeConsoleLayout(10, 10);
  EXPECT_EQ(layout.panel_width, 0.0f);
  EXPECT_EQ(layout.panel_height, 0.0f);
  EXPECT_EQ(layout.input_box_width, 0);
  EXPECT_EQ(layout.visible_line_count, 1);
}

TEST(ConsoleLook, LineColoursByKindAndLevel) {
  using K = ConsoleLine::Kind;
  struct Case {
    K kind;
    int level;
    Color colour;
  };
  // Log lines take a colour by level from 0 to 4, and out-of-range level 9 gets a near-white
  // fallback. Echo lines have their own colour at levels 3 and 4 (the same as Log's) and share one
  // colour at every other level.
  for (auto [kind, level, colour] : {Case{K::Log, 0, {120, 136, 159, 255}},
                                     {K::Log, 1, {150, 178, 255, 255}},
                                     {K::Log, 2, {212, 220, 234, 255}},
                                     {K::Log, 3, {248, 190, 93, 255}},
                                     {K::Log, 4, {255, 110, 110, 255}},
                                     {K::Log, 9, {245, 245, 245, 255}},
                                     {K::Echo, 3, {248, 190, 93, 255}},
                                     {K::Echo, 4, {255, 110, 110, 255}},
                                     {K::Echo, 0, {205, 214, 230, 255}},
                                     {K::Echo, 2, {205, 214, 230, 255}},
                                     {K::Echo, 9, {205, 214, 230, 255}}}) {
    const Color got = consoleLineColor(ConsoleLine{kind, static_cast<LogLevel>(level), "x"});
    EXPECT_EQ((std::array<int, 4>{got.r, got.g, got.b, got.a}),
              (std::array<int, 4>{colour.r, colour.g, colour.b, colour.a}))
        << static_cast<int>(kind) << " " << level;
  }
}

TEST(ConsoleLook, CursorBlinksEveryHalfSecondLitFirst) {
  struct Case {
    double seconds;
    bool lit;
  };
  // The cursor blinks with a 0.5 s period, lit for the first 0.25 s of each period: 1.3 s is 0.3
  // into a period and unlit, while 100.1 s is 0.1 into one and lit.
  for (auto [seconds, lit] :
       {Case{0.0, true}, {0.24, true}, {0.25, false}, {0.49, false}, {0.5, true}, {1.3, false}, {100.1, true}}) {
    EXPECT_EQ(consoleCursorLit(seconds), lit) << seconds;
  }
}

}  // namespace
}  // namespace quorvantile
