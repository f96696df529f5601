#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace quorvantile::testing_support {

// Makes the file permission bits hold for this thread while the object lives, also when the tests run as
// root: root reads, writes and creates files whatever their modes because of two capabilities, which are
// taken out of the thread's effective set here and given back afterwards. For anyone else the bits hold
// anyway and nothing changes. Capabilities belong to a thread: the code under test must run on this one.
class FilePermissionsEnforced {
 public:
  FilePermissionsEnforced() {
    if (!capabilities(saved_)) {
      std::abort();
    }
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~(kBit(CAP_DAC_OVERRIDE) | kBit(CAP_DAC_READ_SEARCH));
    if (!setCapabilities(reduced)) {
      std::abort();
    }
  }
  ~FilePermissionsEnforced() { setCapabilities(saved_); }
  FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
  FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

 private:
  static constexpr unsigned kBit(int capability) { return 1u << capability; }
  static bool capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
  }
  static bool setCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct saved_[2]{};
};

// A folder in which nothing can be created, renamed or removed (while the permission bits hold).
inline void makeFolderReadOnly(const std::filesystem::path& folder) {
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
}

}  // namespace quorvantile::testing_support
