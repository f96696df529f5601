#pragma once

// A file written in place of another. The bytes go to a new file beside the target, under a name no
// other write uses, and only a commit that wrote, flushed and closed it whole renames it over the
// target: a reader sees the old file or the new one, never part of one. A write that fails anywhere
// (a full disk) removes only the new file, so the previous file stays whole. The settings stores, the
// replays, the state dumps and the image export all write through it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvantile {

// Where the contents of `path` really live: a symbolic link (a common way to keep dotfiles) is followed,
// link by link, so a replacement replaces its target and the link stays. A path that is no link is itself.
std::filesystem::path followSymbolicLinks(const std::filesystem::path& path);

class ReplacementFile {
 public:
  // Creates the new file beside `target` (followed through symbolic links), whose folder must exist;
  // isOpen() tells whether it could, and error() why not.
  explicit ReplacementFile(const std::filesystem::path& target);
  // Removes the new file unless it was committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool isOpen() const { return descriptor_ >= 0; }
  // Appends bytes. False once this write or an earlier one failed; the later ones are skipped.
  bool write(std::string_view bytes);
  // Writes what is still held, closes the new file and renames it over the target. True only when every
  // step succeeded; otherwise the new file is removed and the target is as it was. Something at the
  // target that is not a regular file (a named pipe, a directory) is never replaced.
  bool commit();
  // Gives the new file up: it is removed and the target is as it was.
  void abort();
  // The system's reason (an errno value) for the first step that failed; 0 while none has.
  int error() const { return error_; }

 private:
  bool writeHeld();
  void fail(int reason);

  std::filesystem::path target_;
  std::filesystem::path temporary_path_;
  int descriptor_ = -1;
  int error_ = 0;
  // Bytes not yet handed to the system: small writes (an image encoder's) are gathered into larger ones.
  std::string held_;
};

}  // namespace quorvantile
