#pragma once

// A file written in place of another. The bytes go to a new file beside the target, under a name no
// other write uses, and only a commit that wrote, flushed and closed it whole renames it over the
// target: a reader sees the old file or the new one, never part of one. A write that fails anywhere
// (a full disk) removes only the new file, so the previous file stays whole. The new file is its owner's
// alone while it is written; only then does it take the target's permission bits, and its group where
// the system lets it (where not, the group's bits are not given to the group it has instead), so a save
// keeps a file its user made private or shared as it was and shows its contents to nobody the target
// does not. A target that did not exist gives the new file the umask's permissions. A write killed
// before its rename leaves its new file behind; the next write of the same target removes it, once no
// running writer holds it (every writer holds its new file locked until the rename). The settings
// stores, the replays, the state dumps and the image export all write through it.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvantile {

// Where the contents of `path` really live: a symbolic link (a common way to keep dotfiles) is followed,
// link by link, so a replacement replaces its target and the link stays. A path that is no link is itself.
std::filesystem::path followSymbolicLinks(const std::filesystem::path& path);

// Removes from `folder` what writes killed before their rename left of any file whose name ends in
// `extension`, once no running writer holds it. For a folder of the program's own whose files each get a
// fresh name (screenshots, dumps): no later write of the same name would remove them.
void removeLeftoversOfExtension(const std::filesystem::path& folder, std::string_view extension);

// What a commit promises should the power fail (or the system stop) soon after it.
enum class Durability {
  // The new file is synced to the disk before the rename and its folder after it, so after a power cut
  // the target holds the old contents or the new ones, whole. A sync that fails fails the commit. For
  // files whose loss the user would feel: the settings, the profile, the replays.
  Synced,
  // Nothing is synced: the commit costs no wait for the disk, but after a power cut some file systems may
  // bring the file back empty or cut. For files written under a fresh name in the middle of play, whose
  // loss costs nothing that was there before: screenshots and state dumps.
  Unsynced,
};

class ReplacementFile {
 public:
  // Creates the new file beside `target` (followed through symbolic links), whose folder must exist and,
  // for a synced file, be readable (it is opened to be synced); isOpen() tells whether it could, and
  // error() why not. The new files that killed writes of the target left beside it go first.
  explicit ReplacementFile(const std::filesystem::path& target, Durability durability = Durability::Synced);
  // Removes the new file unless it was committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool isOpen() const { return descriptor_ >= 0; }
  // The new file takes the permissions (and group) of `source` instead of the target's: a copy of
  // another file (a backup) stays as private as the file it copies. Followed through symbolic links.
  void takePermissionsFrom(const std::filesystem::path& source) { permissions_source_ = followSymbolicLinks(source); }
  // Appends bytes. False once this write or an earlier one failed; the later ones are skipped.
  bool write(std::string_view bytes);
  // Writes what is still held, gives the new file the target's permissions (and group), syncs it (when
  // synced), closes it and renames it over the target, then syncs the folder (when synced). True only when
  // every step succeeded. A step before the rename that fails removes the new file and leaves the target
  // as it was; only the folder's sync comes after the rename, and when it fails the new contents are in
  // place but the commit is still false, as they may not outlive a power cut. Something at the target
  // that is not a regular file (a named pipe, a directory) is never replaced.
  bool commit();
  // Gives the new file up: it is removed and the target is as it was.
  void abort();
  // The system's reason (an errno value) for the first step that failed; 0 while none has.
  int error() const { return error_; }

 private:
  bool writeHeld();
  int finishNewFile();
  int syncFolder();
  void fail(int reason);

  std::filesystem::path target_;
  // Whose permissions the new file takes: the target's, unless told otherwise.
  std::filesystem::path permissions_source_;
  std::filesystem::path temporary_path_;
  Durability durability_;
  int descriptor_ = -1;
  // The new file's lock, held by a second descriptor from its creation until after the rename or the
  // removal: the sign to other writers' cleaning that the file is still being written.
  int lock_descriptor_ = -1;
  // The target's folder, held open from the start when synced: the rename is made durable through it.
  int folder_descriptor_ = -1;
  int error_ = 0;
  // Bytes not yet handed to the system: small writes (an image encoder's) are gathered into larger ones.
  std::string held_;
};

}  // namespace quorvantile
