#pragma once

// A full disk without a mount: a process's file-size limit makes every write past it fail with EFBIG,
// as a write to a full filesystem fails with ENOSPC. The limit is the whole process's, so a test sets it
// in a child process of its own.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace quorvantile::testing_support {

// Lets no file of this process grow past `bytes` from now on (RLIM_INFINITY lifts the limit as far as
// the hard limit allows). SIGXFSZ, which would end the process at the first write past the limit, is
// ignored, so the write fails instead.
inline void limitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = std::min(bytes, limit.rlim_max);
  setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs `body` in a child process and returns the text it returned, sent back through a pipe (which no
// file-size limit covers); nothing when the child ended without sending it whole.
inline std::optional<std::string> runInChildProcess(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) {
    return std::nullopt;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string report = body() + "\n";
    std::size_t sent = 0;
    while (sent < report.size()) {
      const ssize_t written = write(ends[1], report.data() + sent, report.size() - sent);
      if (written <= 0) {
        _exit(1);
      }
      sent += static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string received;
  char buffer[4096];
  ssize_t count = 0;
  while ((count = read(ends[0], buffer, sizeof(buffer))) > 0) {
    received.append(buffer, static_cast<std::size_t>(count));
  }
  close(ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      received.empty() || received.back() != '\n') {
    return std::nullopt;
  }
  received.pop_back();
  return received;
}

}  // namespace quorvantile::testing_support
