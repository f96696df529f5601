#pragma once

// The syncs a piece of code makes, as the system sees them, without a failing or a counting disk: a
// seccomp filter hands every fsync and fdatasync of the process to a watcher thread, which notes the
// path of the file or folder the descriptor is open on and then lets the call go on as it would have.
// The code under test makes its real calls. A filter lasts as long as the process, so a test watches in
// a child process of its own (runInChildProcess in file_size_limit.h).

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "seccomp_architecture.h"

namespace quorvantile::testing_support {

// Runs `body` and returns the paths of what it synced, in order; nothing when the system will not hand
// the syncs over (a kernel before 5.5, or a sandbox that forbids it). The watcher stays until the process
// ends, so call it in a child process.
inline std::optional<std::vector<std::string>> syncsMadeBy(const std::function<void()>& body) {
  struct Watched {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::atomic<int> listener{-1};
  };
  // Kept past the return: the watcher thread, still waiting for a sync, holds it until the process ends.
  auto* watched = new Watched;
  // Started before the filter, which then covers only the thread that installs it (and any it starts).
  std::thread([watched] {
    int listener = -1;
    while ((listener = watched->listener.load()) == -1) std::this_thread::yield();
    while (listener >= 0) {
      seccomp_notif call{};
      if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
        continue;
      }
      std::error_code ec;
      const std::filesystem::path synced =
          std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(call.data.args[0]), ec);
      {
        const std::lock_guard<std::mutex> lock(watched->mutex);
        watched->paths.push_back(ec ? "unknown descriptor" : synced.string());
      }
      seccomp_notif_resp answer{};
      answer.id = call.id;
      answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
  }).detach();

  // A jump counts the instructions it skips; each one below lands on "watch" or on "allow".
  sock_filter program[] = {
      sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArchitecture, 0, 4),
      sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
      sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
      // watch:
      sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      // allow:
      sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(sizeof(program) / sizeof(program[0])), program};
  const long listener = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                            ? syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter)
                            : -1;
  // The watcher ends its wait either way: on a listener, or on none (-2).
  watched->listener.store(listener >= 0 ? static_cast<int>(listener) : -2);
  if (listener < 0) {
    return std::nullopt;
  }
  body();
  const std::lock_guard<std::mutex> lock(watched->mutex);
  return watched->paths;
}

}  // namespace quorvantile::testing_support
