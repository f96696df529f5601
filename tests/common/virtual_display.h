#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace quorvantile::testing_support {

// A virtual X server (Xvfb) of the test's own, on a display number it picks itself among the free ones,
// so that a test can end the display under a program without touching anyone else's.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int number_pipe[2];
    if (pipe2(number_pipe, O_CLOEXEC) != 0) {
      return;
    }
    // The server writes its display number to this descriptor once it takes connections.
    const int kNumberFd = 3;
    std::string fd_text = std::to_string(kNumberFd);
    std::string program = "Xvfb";
    std::string displayfd = "-displayfd";
    std::string screen_flag = "-screen";
    std::string screen = "0";
    // Room for several windows of the program's default size.
    std::string geometry = "2560x1440x24";
    std::string nolisten = "-nolisten";
    std::string tcp = "tcp";
    char* arguments[] = {program.data(),     displayfd.data(), fd_text.data(),
                         screen_flag.data(), screen.data(),    geometry.data(),
                         nolisten.data(),    tcp.data(),       nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, number_pipe[1], kNumberFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&server_, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
      server_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(number_pipe[1]);
    if (server_ > 0) {
      name_ = readDisplayName(number_pipe[0]);
    }
    close(number_pipe[0]);
  }
  ~VirtualDisplay() { end(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N" once the server takes connections; empty when it did not start.
  const std::string& name() const { return name_; }

  // Ends the server (as a desktop session that goes away does) and waits for it.
  void end() {
    if (server_ <= 0) {
      return;
    }
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }

 private:
  static std::string readDisplayName(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) {
        continue;
      }
      char c = 0;
      if (read(fd, &c, 1) != 1) {
        break;
      }
      if (c == '\n') {
        return number.empty() ? std::string() : ":" + number;
      }
      number.push_back(c);
    }
    return {};
  }

  pid_t server_ = -1;
  std::string name_;
};

}  // namespace quorvantile::testing_support
