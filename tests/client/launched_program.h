#pragma once

// The built program started as a person starts it, for the tests of the whole program as a process.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvantile::testing_support {

// The program as the build tree holds it.
std::filesystem::path clientProgramPath();

// The logger's lines ("[level][channel] message"); anything else the libraries print is left out.
std::vector<std::string> logLines(const std::string& text);

// The built program started as a child process in `work` (its working directory, without assets), with
// this process's environment and standard output and standard error going to files there. A program
// still running when the object goes is killed.
class LaunchedProgram {
 public:
  explicit LaunchedProgram(const std::filesystem::path& work);
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;
  ~LaunchedProgram();

  pid_t pid() const { return child_; }
  std::string standardOutput() const;
  std::string standardError() const;

  // Waits for the start-up line; false (with a test failure when the program ended) otherwise.
  bool waitUntilStarted();
  // Waits up to 30 s for the program to end; its wait status, or none while it still runs then (the
  // destructor kills a program that never ended).
  std::optional<int> waitForExit();

 private:
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
  pid_t child_ = -1;
  bool ended_ = false;
};

}  // namespace quorvantile::testing_support
