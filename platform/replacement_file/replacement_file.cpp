#include "replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

namespace quorvantile {
namespace {

// Writes smaller than this are gathered before they reach the system, as a stdio stream's buffer would.
constexpr std::size_t kHeldBytes = 4096;

// A new file beside `target` under a name no other write uses: the process id and a counter of this
// process's writes, so two programs (or two writes in one) replacing the same file never share one.
// A file already at the name (a crashed run's leftover, or another writer's new file) is stepped over,
// never opened. Created for writing only, with the permissions a new file gets from the umask (the
// commit gives it the target's); its name goes to `temporary_path`. -1 (errno set) when it cannot be
// created.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary_path) {
  static std::atomic<std::uint64_t> writes{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Appended piece by piece: GCC 12 at -O3 falsely flags "." + std::string as an overlapping copy
    // (-Wrestrict).
    temporary_path = target;
    temporary_path += ".";
    temporary_path += std::to_string(getpid());
    temporary_path += "-";
    temporary_path += std::to_string(writes.fetch_add(1));
    temporary_path += ".tmp";
    const int descriptor = open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  errno = EEXIST;
  return -1;
}

// Writes every byte, going on after partial writes and interruptions; 0, or the errno of the first
// error (a full disk, or a file-size limit once SIGXFSZ is ignored).
int writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The target's folder opened for a sync (a directory is synced through a descriptor of its own); -1
// (errno set) when it cannot be.
int openFolderOf(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Gives the new file the permission bits of the regular file at `target`, and its group where the system
// allows (a process may give its file only a group it belongs to, unless privileged; the file then keeps
// the process's group). The group goes first, as a change of owner may clear the set-id bits. 0 when done
// or when there is no file to take them from, which leaves the umask's; else the errno of the failure.
int takePermissionsOf(const std::filesystem::path& target, int descriptor) {
  struct stat existing {};
  if (stat(target.c_str(), &existing) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (!S_ISREG(existing.st_mode)) {
    return 0;
  }
  if (fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0 && errno != EPERM) {
    return errno;
  }
  return fchmod(descriptor, existing.st_mode & 07777) == 0 ? 0 : errno;
}

// Why something at `target` may not be replaced: it is there but is no regular file. 0 when it may.
int refusalToReplace(const std::filesystem::path& target) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(target, ec);
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
    return 0;
  }
  return std::filesystem::is_directory(status) ? EISDIR : EEXIST;
}

}  // namespace

std::filesystem::path followSymbolicLinks(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  std::error_code ec;
  // A bound on the chain, as the system has, so a loop of links ends.
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      break;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

ReplacementFile::ReplacementFile(const std::filesystem::path& target, Durability durability)
    : target_(followSymbolicLinks(target)), permissions_source_(target_), durability_(durability) {
  // The folder first: a folder that cannot be synced fails the save before anything is written.
  if (durability_ == Durability::Synced && (folder_descriptor_ = openFolderOf(target_)) < 0) {
    fail(errno);
    return;
  }
  descriptor_ = createTemporaryBeside(target_, temporary_path_);
  if (descriptor_ < 0) {
    fail(errno);
    temporary_path_.clear();
    abort();
  }
}

ReplacementFile::~ReplacementFile() { abort(); }

bool ReplacementFile::write(std::string_view bytes) {
  if (!isOpen() || error_ != 0) {
    return false;
  }
  if (held_.size() + bytes.size() > kHeldBytes && !writeHeld()) {
    return false;
  }
  if (bytes.size() < kHeldBytes) {
    held_.append(bytes);
    return true;
  }
  const int reason = writeAll(descriptor_, bytes);
  if (reason != 0) {
    fail(reason);
  }
  return reason == 0;
}

bool ReplacementFile::commit() {
  if (!isOpen() || error_ != 0 || !writeHeld()) {
    abort();
    return false;
  }
  int reason = finishNewFile();
  if (reason == 0) {
    reason = refusalToReplace(target_);
  }
  if (reason == 0) {
    reason = std::rename(temporary_path_.c_str(), target_.c_str()) == 0 ? 0 : errno;
  }
  if (reason == 0) {
    temporary_path_.clear();
    // The rename is an entry in the folder: until the folder is synced, a power cut may undo it.
    reason = syncFolder();
  }
  if (reason != 0) {
    fail(reason);
  }
  // Closes the folder, and removes the new file unless it took the target's name.
  abort();
  return reason == 0;
}

void ReplacementFile::abort() {
  if (descriptor_ >= 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
  if (folder_descriptor_ >= 0) {
    close(folder_descriptor_);
    folder_descriptor_ = -1;
  }
  if (!temporary_path_.empty()) {
    unlink(temporary_path_.c_str());
    temporary_path_.clear();
  }
  held_.clear();
}

bool ReplacementFile::writeHeld() {
  const int reason = writeAll(descriptor_, held_);
  held_.clear();
  if (reason != 0) {
    fail(reason);
  }
  return reason == 0;
}

// Takes the target's permissions, syncs (when synced) and closes the new file; 0, or the errno of the
// first step that failed. The descriptor is closed either way.
int ReplacementFile::finishNewFile() {
  const int descriptor = std::exchange(descriptor_, -1);
  int reason = takePermissionsOf(permissions_source_, descriptor);
  if (reason == 0 && durability_ == Durability::Synced && fsync(descriptor) != 0) {
    reason = errno;
  }
  // The close is the last point where a write the system deferred can fail.
  if (close(descriptor) != 0 && reason == 0) {
    reason = errno;
  }
  return reason;
}

int ReplacementFile::syncFolder() {
  if (folder_descriptor_ < 0) {
    return 0;
  }
  return fsync(folder_descriptor_) == 0 ? 0 : errno;
}

void ReplacementFile::fail(int reason) {
  if (error_ == 0) {
    error_ = reason != 0 ? reason : EIO;
  }
}

}  // namespace quorvantile
