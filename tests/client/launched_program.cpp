/*
 * Starts the built client program as a child process for whole-process tests and lets a test watch
 * it through files. The constructor spawns the child with its standard output and standard error
 * sent to files in the work directory. `waitUntilStarted` and `waitForExit` poll those files and
 * `waitpid` without blocking. Once either of them reaps the child, it sets `ended_`. The
 * destructor then kills and reaps only a child that is still unreaped, so one object can serve
 * start-up, a read of the logs and an exit check in any order.
 */
#include "launched_program.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "common/temp_directory.h"

namespace quorvantile::testing_support {

std::filesystem::path clientProgramPath() { return QV_CLIENT_PROGRAM; }

// Keeps only the lines that begin with '['; for example "[info][net] up\nhello\n\n" yields the
// single line "[info][net] up".
std::vector<std::string> logLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      lines.push_back(line);
    }
  }
  return lines;
}

LaunchedProgram::LaunchedProgram(const std::filesystem::path& work)
    : out_path_(work / "out.txt"), err_path_(work / "err.txt") {
  // posix_spawn runs nothing of this process's between the fork and the exec, which is what a test with
  // threads of its own (a game server, say) needs.
  std::string program = clientProgramPath().string();
  // `argv[0]` points into `program`, which must stay alive until `posix_spawn` returns; the array
  // ends with the null the exec call requires.
  char* arguments[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // O_TRUNC empties a file left by an earlier run in the same directory, so the polling never
  // matches that run's start-up line.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child's relative paths then resolve against `work`.
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  // On a failed spawn `child_` becomes -1, so both wait methods return at once and the destructor
  // kills nothing.
  if (posix_spawn(&child_, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
    child_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

// Reaping after SIGKILL leaves no zombie; `ended_` stops a kill aimed at a pid already reaped and
// possibly reused.
LaunchedProgram::~LaunchedProgram() {
  if (child_ > 0 && !ended_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
}

std::string LaunchedProgram::standardOutput() const { return readWholeFile(out_path_); }

std::string LaunchedProgram::standardError() const { return readWholeFile(err_path_); }

bool LaunchedProgram::waitUntilStarted() {
  if (child_ <= 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    // The output is checked before the exit, so a program that printed the line and then quit
    // still counts as started.
    if (standardOutput().find("Client app initialized.") != std::string::npos) {
      return true;
    }
    int status = 0;
    // With WNOHANG, `waitpid` returns 0 while the child runs and the pid once it has ended and
    // been reaped.
    if (waitpid(child_, &status, WNOHANG) == child_) {
      ended_ = true;
      ADD_FAILURE() << "the program ended during start-up: " << standardError();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::optional<int> LaunchedProgram::waitForExit() {
  if (child_ <= 0) {
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      ended_ = true;
      // This is the raw wait status; callers decode it with WIFEXITED and WEXITSTATUS.
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

}  // namespace quorvantile::testing_support
