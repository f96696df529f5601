#include "replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace quorvantile {
namespace {

// Writes smaller than this are gathered before they reach the system, as a stdio stream's buffer would.
constexpr std::size_t kHeldBytes = 4096;

// The mode the new file is created with: its owner's alone. It is widened to the target's only once
// every byte is written, so no other user can open it (and keep it open) while the contents go in,
// whatever the target's mode: an open descriptor would still read them after the mode is narrowed.
constexpr mode_t kWhileWritten = 0600;

// The new file's name beside `target` for this process's write number `count`:
// "<target>.<process id>-<count>.tmp".
std::filesystem::path temporaryName(const std::filesystem::path& target, std::uint64_t count) {
  // Appended piece by piece: GCC 12 at -O3 falsely flags "." + std::string as an overlapping copy
  // (-Wrestrict).
  std::filesystem::path name = target;
  name += ".";
  name += std::to_string(getpid());
  name += "-";
  name += std::to_string(count);
  name += ".tmp";
  return name;
}

// The name of the file whose write made the new file named `name` ("<target>.", digits, "-", digits,
// ".tmp"); empty when `name` is of no such new file.
std::string_view targetOfTemporaryName(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.ends_with(kSuffix)) {
    return {};
  }
  name.remove_suffix(kSuffix.size());
  const auto digitsBefore = [&name](char separator) {
    const std::size_t at = name.find_last_not_of("0123456789");
    const bool found = at != std::string_view::npos && at + 1 < name.size() && name[at] == separator;
    name = found ? name.substr(0, at) : std::string_view{};
    return found;
  };
  return digitsBefore('-') && digitsBefore('.') ? name : std::string_view{};
}

// Whether the descriptor and the name are the same file: the name was not removed or taken by another
// file since the descriptor was opened.
bool stillNamed(int descriptor, const std::filesystem::path& name) {
  struct stat held {};
  struct stat named {};
  return fstat(descriptor, &held) == 0 && lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The writer of a new file holds an exclusive lock on it from its creation until after its rename (or
// its removal). The system drops the lock when the writer ends in any way, killed included, so a new
// file nobody holds is a leftover of a write that will never finish. A lock tells this where a process
// id would not: two clients sharing a folder may run in process namespaces of their own (sandboxed
// applications), where ids repeat and another's id means nothing, and an id is soon given to another
// program. A new file without a name until it is whole (O_TMPFILE, then linkat) would still need a name
// of its own before the rename, as a link cannot replace the target, and not every file system has one:
// the leftovers would need removing all the same, so every write takes the one named path.
// Where a file system keeps no locks, the writer goes on without one and no leftover is ever removed.

// Creates the new file beside `target` under a name no other write uses: the process id and a counter
// of this process's writes, so two programs (or two writes in one) replacing the same file never share
// one. A file already at the name (another writer's in a process namespace where the same id comes
// again) is stepped over, never opened, and so is a name whose file a cleaner removed before the lock
// was taken. Created for writing only, private (kWhileWritten) and locked; its name goes to
// `temporary_path`. -1 (errno set) when it cannot be created.
int createTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary_path) {
  static std::atomic<std::uint64_t> writes{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_path = temporaryName(target, writes.fetch_add(1));
    const int descriptor = open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kWhileWritten);
    if (descriptor < 0) {
      if (errno != EEXIST) {
        return -1;
      }
      continue;
    }
    const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    // A file system without locks is no reason to fail the write; one held by a cleaner is.
    if ((locked || errno != EWOULDBLOCK) && stillNamed(descriptor, temporary_path)) {
      return descriptor;
    }
    close(descriptor);
  }
  errno = EEXIST;
  return -1;
}

// Removes the file at `path` if it is a leftover: a regular file of this user that no writer holds.
// It is opened without following a link or waiting on a pipe, and removed only while this holds its
// lock and the name is still the file's, so a writer that comes to the name meanwhile keeps its file.
void removeIfAbandoned(const std::filesystem::path& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return;
  }
  struct stat held {};
  if (fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
      flock(descriptor, LOCK_SH | LOCK_NB) == 0 && stillNamed(descriptor, path)) {
    unlink(path.c_str());
  }
  close(descriptor);
}

// Removes from `folder` the new files that writes ended before their rename (a killed client) left, of
// the targets `wanted` picks by name. Only names of this naming are looked at.
template <typename Wanted>
void removeLeftoversIn(const std::filesystem::path& folder, Wanted wanted) {
  std::error_code ec;
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    const std::string_view target = targetOfTemporaryName(name);
    if (!target.empty() && wanted(target)) {
      removeIfAbandoned(entry->path());
    }
  }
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

// The mode a file created now gets from the umask, read from the system's account of this process:
// setting the umask to read it would change it for a moment for every thread. Nothing when the system
// does not tell it (before Linux 4.7, or without /proc).
std::optional<mode_t> umaskMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:")) {
      return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  return std::nullopt;
}

// Gives the new file the permission bits of the regular file at `source`, and its group where the system
// allows (a process may give its file only a group it belongs to, unless privileged). Where the group
// cannot be kept, the file keeps the process's group (or its folder's), which the user did not choose
// for it: the group's bits (and set-group-id) are not given. The group goes first, as a change of owner
// may clear the set-id bits. With no file at `source`, the file takes the umask's mode, or stays private
// when the umask cannot be known. 0 when done, else the errno of the failure.
int takePermissionsOf(const std::filesystem::path& source, int descriptor) {
  struct stat existing {};
  if (stat(source.c_str(), &existing) != 0 && errno != ENOENT) {
    return errno;
  }
  std::optional<mode_t> mode;
  if (S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
    if (fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) != 0) {
      if (errno != EPERM) {
        return errno;
      }
      *mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    }
  } else {
    mode = umaskMode();
  }
  return !mode || fchmod(descriptor, *mode) == 0 ? 0 : errno;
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

void removeLeftoversOfExtension(const std::filesystem::path& folder, std::string_view extension) {
  removeLeftoversIn(folder, [extension](std::string_view target) { return target.ends_with(extension); });
}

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
  // Only the target's own: a folder may hold the user's files, whose names are not this one's to judge.
  removeLeftoversIn(target_.parent_path(),
                    [name = target_.filename().string()](std::string_view target) { return target == name; });
  descriptor_ = createTemporaryBeside(target_, temporary_path_);
  if (descriptor_ < 0) {
    fail(errno);
    temporary_path_.clear();
    abort();
    return;
  }
  // The lock belongs to the open file, which this second descriptor keeps open past the close of the
  // first: the file is held until after its rename.
  if ((lock_descriptor_ = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0)) < 0) {
    fail(errno);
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
  // Closes the folder, removes the new file unless it took the target's name, and lets its lock go.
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
  if (lock_descriptor_ >= 0) {
    close(lock_descriptor_);
    lock_descriptor_ = -1;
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
