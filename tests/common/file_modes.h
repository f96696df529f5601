#pragma once

// The permission bits of files: a known umask for the new files a test makes, and the bits a file has.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvantile::testing_support {

// Holds the process's umask at `mask` while the object lives, so the mode a new file gets does not
// depend on the umask the tests were started with.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(umask(mask)) {}
  ~ScopedUmask() { umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

// The permission bits of `mode` as a person writes them ("0600").
inline std::string octalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The permission bits (set-id and sticky bits included) of the file at `path`, followed through
// symbolic links, as octalMode writes them; "none" when there is no such file.
inline std::string permissionBits(const std::filesystem::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? octalMode(status.st_mode) : "none";
}

}  // namespace quorvantile::testing_support
