// The README's shell commands work as written on a fresh copy of the repository: its build commands
// are run there, and each script or program the other commands name is there once they have run.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

const std::filesystem::path kSourceDir = QV_SOURCE_DIR;

// Markdown shows a line break inside a code span, with the next line's indent, as one space.
std::string withSingleSpaces(const std::string& span) {
  std::string single;
  for (const char c : span) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || single.empty() || single.back() != ' ') {
      single += blank ? ' ' : c;
    }
  }
  return single;
}

// The code spans of a Markdown text, with line breaks read as spaces: each opens with a run of
// backticks and closes with the next run of the same length (so a span of two backticks can hold one).
std::vector<std::string> codeSpansOf(const std::string& text) {
  const auto runAt = [&text](std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] == '`') {
      ++end;
    }
    return end - at;
  };
  std::vector<std::string> spans;
  std::size_t open = text.find('`');
  while (open != std::string::npos) {
    const std::size_t fence = runAt(open);
    std::size_t close = text.find('`', open + fence);
    while (close != std::string::npos && runAt(close) != fence) {
      close = text.find_first_not_of('`', close);
      close = close == std::string::npos ? close : text.find('`', close);
    }
    if (close == std::string::npos) {
      break;
    }
    spans.push_back(withSingleSpaces(text.substr(open + fence, close - open - fence)));
    open = text.find('`', close + fence);
  }
  return spans;
}

// A command without the environment assignments before it (`XDG_CONFIG_HOME=/tmp/a ./run.sh`).
std::string_view withoutAssignments(std::string_view command) {
  while (true) {
    const std::size_t space = command.find(' ');
    const std::string_view word = command.substr(0, space);
    const std::size_t equals = word.find('=');
    const bool assignment = space != std::string_view::npos && equals != std::string_view::npos && equals > 0 &&
                            std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(equals),
                                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (!assignment) {
      return command;
    }
    command.remove_prefix(space + 1);
  }
}

// Every code span that starts as a shell command does, after any environment assignments: a script or
// program given by its path, or cmake.
std::vector<std::string> shellCommandsOf(const std::string& text) {
  std::vector<std::string> commands;
  for (const std::string& span : codeSpansOf(text)) {
    const std::string_view command = withoutAssignments(span);
    for (std::string_view start : {"./", "tools/", "build/", "cmake "}) {
      if (command.starts_with(start)) {
        commands.emplace_back(command);
        break;
      }
    }
  }
  return commands;
}

std::string firstWordOf(const std::string& command) { return command.substr(0, command.find(' ')); }

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Runs `command` with `directory` as the working directory; its output goes to `log`.
int runIn(const std::filesystem::path& directory, const std::string& command, const std::filesystem::path& log) {
  const std::string line = "cd " + quoted(directory) + " && (" + command + ") >" + quoted(log) + " 2>&1";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a fresh clone holds: the files git tracks (and new ones it would add), as they are now.
void copyRepository(const std::filesystem::path& to, const std::filesystem::path& log) {
  const std::string copy =
      "git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t " + quoted(to);
  ASSERT_EQ(runIn(kSourceDir, copy, log), 0) << testing_support::readWholeFile(log);
}

TEST(ReadmeCommands, BuildCommandsWorkOnAFreshCopyAndEveryNamedProgramIsThere) {
  const std::vector<std::string> commands = shellCommandsOf(testing_support::readWholeFile(kSourceDir / "README.md"));
  ASSERT_FALSE(commands.empty());
  testing_support::TempDirectory work;
  const std::filesystem::path clone = work.path() / "clone";
  const std::filesystem::path log = work.path() / "output.log";
  std::filesystem::create_directory(clone);
  copyRepository(clone, log);
  // The copy's paths are the same relative to it each time, so ccache finds this build's objects from
  // the last run in another temporary directory; the commands themselves run as written.
  const testing_support::ScopedEnvironment cache_base("CCACHE_BASEDIR", clone.c_str());

  // The build commands first, in the README's order; the others may name what they build.
  bool builds_the_server = false;
  for (const std::string& command : commands) {
    if (command.find("cmake ") == std::string::npos) {
      continue;
    }
    builds_the_server = builds_the_server || command.find("game_server") != std::string::npos;
    EXPECT_EQ(runIn(clone, command, log), 0) << command << "\n" << testing_support::readWholeFile(log);
  }
  EXPECT_TRUE(builds_the_server) << "the README gives no command that builds the game server alone";

  for (const std::string& command : commands) {
    if (command.find("cmake ") != std::string::npos) {
      continue;
    }
    const std::filesystem::path program = clone / firstWordOf(command);
    ASSERT_TRUE(std::filesystem::is_regular_file(program)) << command;
    const auto permissions = std::filesystem::status(program).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << command;
    // A built program answers --help; the scripts are left alone (they start the client, run the
    // whole suite or regenerate the sound pack).
    if (command.starts_with("build/")) {
      EXPECT_EQ(runIn(clone, firstWordOf(command) + " --help", log), 0) << testing_support::readWholeFile(log);
    }
  }
}

}  // namespace
}  // namespace quorvantile
