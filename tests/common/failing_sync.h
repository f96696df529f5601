#pragma once

// A disk whose sync fails, without a failing disk: a seccomp filter makes the system answer fsync and
// fdatasync with EIO, as it does when the device cannot write what it held back, while every other call
// and every other descriptor works as before. The code under test makes its real calls; only the
// system's answer differs. A filter lasts as long as the process, so a test installs it in a child
// process of its own (runInChildProcess in file_size_limit.h).

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "seccomp_architecture.h"

namespace quorvantile::testing_support {

// Every descriptor, for failSyncs.
constexpr int kEveryDescriptor = -1;

// From now on, every sync of `descriptor` (of any descriptor with kEveryDescriptor) in this process fails
// with EIO. False when the system refuses the filter.
inline bool failSyncs(int descriptor) {
  const auto load = [](std::uint32_t offset) { return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); };
  const auto jumpIfEqual = [](std::uint32_t value, std::uint8_t if_equal, std::uint8_t otherwise) {
    return sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, if_equal, otherwise);
  };
  // A jump counts the instructions it skips; each one below lands on "fail" or on "allow".
  sock_filter program[] = {
      load(offsetof(seccomp_data, arch)),
      jumpIfEqual(kSeccompArchitecture, 0, 6),
      load(offsetof(seccomp_data, nr)),
      jumpIfEqual(__NR_fsync, 1, 0),
      jumpIfEqual(__NR_fdatasync, 0, 3),
      // The descriptor's lower half, which on these little-endian machines comes first.
      load(offsetof(seccomp_data, args[0])),
      jumpIfEqual(static_cast<std::uint32_t>(descriptor), 0, descriptor == kEveryDescriptor ? 0 : 1),
      // fail:
      sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      // allow:
      sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(sizeof(program) / sizeof(program[0])), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The descriptor this process holds open on the file or folder at `path` (the same file, whatever name
// it was opened by); -1 when it holds none.
inline int descriptorOpenOn(const std::filesystem::path& path) {
  struct stat wanted {};
  if (stat(path.c_str(), &wanted) != 0) {
    return -1;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int descriptor = std::stoi(entry.path().filename().string());
    struct stat held {};
    if (fstat(descriptor, &held) == 0 && held.st_dev == wanted.st_dev && held.st_ino == wanted.st_ino) {
      return descriptor;
    }
  }
  return -1;
}

}  // namespace quorvantile::testing_support
