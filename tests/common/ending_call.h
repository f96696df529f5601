#pragma once

// A process that ends at a chosen point of its work, as a kill from outside (a crash, a power button, a
// user ending it) may end it there: a seccomp filter makes the system end the process, without running
// it, at the first of the chosen system calls it makes. The code under test makes its real calls up to
// that one. A filter lasts as long as the process, so a test installs it in a child process of its own.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "seccomp_architecture.h"

namespace quorvantile::testing_support {

// From now on, this process ends (as by SIGSYS, which it cannot catch) at its first call of any of the
// system calls numbered `calls` (__NR_write, __NR_fsync, ...), leaving no core dump behind. False when
// the system refuses the filter.
inline bool endAtSystemCalls(const std::vector<long>& calls) {
  const auto count = static_cast<std::uint8_t>(calls.size());
  // A jump counts the instructions it skips; each one below lands on "end" or on "allow".
  std::vector<sock_filter> program = {
      sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArchitecture, 0, static_cast<std::uint8_t>(count + 1)),
      sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (std::uint8_t index = 0; index < count; ++index) {
    program.push_back(sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(calls[index]),
                                           static_cast<std::uint8_t>(count - index), 0));
  }
  // allow:
  program.push_back(sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  // end:
  program.push_back(sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Runs `body` in a child process that ends at its first call of any of `calls`; true when it ended so,
// before `body` was done.
inline bool childEndedAtSystemCalls(const std::vector<long>& calls, const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (endAtSystemCalls(calls)) {
      body();
    }
    _exit(0);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

}  // namespace quorvantile::testing_support
