// The rules of a file written in place of another, against real files: the new file's name, symbolic
// links, what is never replaced, the permissions a replaced file keeps and the syncs of a commit.

#include "replacement_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/ending_call.h"
#include "common/failing_sync.h"
#include "common/file_size_limit.h"
#include "common/file_modes.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

using testing_support::namesIn;
using testing_support::permissionBits;
using testing_support::readWholeFile;
using testing_support::TempDirectory;
using testing_support::writeWholeFile;

bool replaceWith(const std::filesystem::path& target, const std::string& contents) {
  ReplacementFile file(target);
  return file.write(contents) && file.commit();
}

// The new file a ReplacementFile holds beside `target`: the one other name in the folder.
std::filesystem::path newFileBeside(const std::filesystem::path& target) {
  for (const std::string& name : namesIn(target.parent_path())) {
    if (name != target.filename()) {
      return target.parent_path() / name;
    }
  }
  return {};
}

TEST(ReplacementFile, TwoWritersAtOnceAndAFileAtTheNextNameEachKeepTheirOwnFile) {
  TempDirectory directory;
  const std::filesystem::path target = directory.path() / "settings.cfg";
  writeWholeFile(target, "old\n");
  ReplacementFile first(target);
  ASSERT_TRUE(first.isOpen());
  // The new file is "settings.cfg.<process>-<count>.tmp", and the next write counts one more. A file is
  // put at that next name first, as a writer still running in another process namespace (where the same
  // process id comes again) would hold it: locked, as every writer holds its new file.
  const std::string first_name = newFileBeside(target).filename().string();
  const std::size_t count_at = first_name.rfind('-') + 1;
  const std::string next_name =
      first_name.substr(0, count_at) + std::to_string(std::stoull(first_name.substr(count_at)) + 1) + ".tmp";
  const std::string left_over = "a file of someone else's, longer than what either writer writes\n";
  writeWholeFile(directory.path() / next_name, left_over);
  const int other_writer = open((directory.path() / next_name).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(flock(other_writer, LOCK_EX), 0);

  ReplacementFile second(target);
  ASSERT_TRUE(second.isOpen());
  ASSERT_TRUE(first.write("first\n"));
  ASSERT_TRUE(second.write("second\n"));
  ASSERT_TRUE(first.commit()) << std::strerror(first.error());
  EXPECT_EQ(readWholeFile(target), "first\n");
  ASSERT_TRUE(second.commit()) << std::strerror(second.error());
  EXPECT_EQ(readWholeFile(target), "second\n");
  EXPECT_EQ(readWholeFile(directory.path() / next_name), left_over);
  EXPECT_EQ(namesIn(directory.path()), (std::vector<std::string>{"settings.cfg", next_name}));

  // Once its writer is gone, the file is a leftover, and the next write of the target removes it.
  close(other_writer);
  ASSERT_TRUE(replaceWith(target, "third\n"));
  EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.cfg"});
}

TEST(ReplacementFile, AFileReachedThroughSymbolicLinksIsReplacedWhereTheyPointAndTheLinksStay) {
  struct Case {
    const char* what;
    // The links made, from the configuration folder, each to the next one and the last to the file.
    std::vector<std::pair<std::string, std::string>> links;
  };
  for (const Case& c : {Case{"a link into another folder", {{"config/settings.cfg", "../dotfiles/settings.cfg"}}},
                        Case{"a link beside the file", {{"config/settings.cfg", "real.cfg"}}},
                        Case{"a link to a link",
                             {{"config/settings.cfg", "link.cfg"}, {"config/link.cfg", "../dotfiles/settings.cfg"}}}}) {
    TempDirectory directory;
    std::filesystem::create_directories(directory.path() / "config");
    std::filesystem::create_directories(directory.path() / "dotfiles");
    for (const auto& [link, points_to] : c.links) {
      std::filesystem::create_symlink(points_to, directory.path() / link);
    }
    const std::filesystem::path last_link = directory.path() / c.links.back().first;
    const std::filesystem::path file = last_link.parent_path() / c.links.back().second;
    writeWholeFile(file, "old\n");

    ASSERT_TRUE(replaceWith(directory.path() / "config/settings.cfg", "new\n")) << c.what;
    EXPECT_EQ(readWholeFile(file), "new\n") << c.what;
    for (const auto& [link, points_to] : c.links) {
      EXPECT_TRUE(std::filesystem::is_symlink(directory.path() / link)) << c.what << ": " << link;
      EXPECT_EQ(std::filesystem::read_symlink(directory.path() / link), points_to) << c.what;
    }
    // The links and the file, and no new file left in either folder.
    EXPECT_EQ(namesIn(directory.path() / "config").size() + namesIn(directory.path() / "dotfiles").size(),
              c.links.size() + 1)
        << c.what;
  }
}

TEST(ReplacementFile, SomethingThatIsNoRegularFileIsNeverReplaced) {
  struct Case {
    const char* what;
    bool (*make)(const std::filesystem::path&);
    bool (*still_there)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"a named pipe", [](const std::filesystem::path& path) { return mkfifo(path.c_str(), 0600) == 0; },
       [](const std::filesystem::path& path) { return std::filesystem::is_fifo(path); }},
      {"a folder", [](const std::filesystem::path& path) { return std::filesystem::create_directory(path); },
       [](const std::filesystem::path& path) { return std::filesystem::is_directory(path); }},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::filesystem::path target = directory.path() / "settings.cfg";
    ASSERT_TRUE(c.make(target)) << c.what;
    ReplacementFile file(target);
    ASSERT_TRUE(file.write("new\n")) << c.what;
    EXPECT_FALSE(file.commit()) << c.what;
    EXPECT_NE(file.error(), 0) << c.what;
    EXPECT_TRUE(c.still_there(target)) << c.what;
    EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.cfg"}) << c.what;
  }
}

// Saves `contents` over `target` in a child process that ends at its first call of one of `calls`, as a
// kill from outside would end it there; true when the child ended so, before its save was done.
bool saveEndedAt(const std::filesystem::path& target, const std::vector<long>& calls, const std::string& contents) {
  return testing_support::childEndedAtSystemCalls(calls, [&] { replaceWith(target, contents); });
}

// A save in a child process that writes the first half of its contents, then waits in the middle of the
// save for the word to go on.
class WaitingSave {
 public:
  WaitingSave(const std::filesystem::path& target, const std::string& contents) {
    if (pipe(written_) != 0 || pipe(go_on_) != 0) {
      return;
    }
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      ReplacementFile file(target);
      const std::size_t half = contents.size() / 2;
      char word = 0;
      const bool first_half = file.write(contents.substr(0, half));
      if (::write(written_[1], &word, 1) != 1 || !first_half || read(go_on_[0], &word, 1) != 1) {
        _exit(1);
      }
      _exit(file.write(contents.substr(half)) && file.commit() ? 0 : 1);
    }
  }
  ~WaitingSave() {
    if (child_ > 0) {
      kill();
    }
    for (const int end : {written_[0], written_[1], go_on_[0], go_on_[1]}) close(end);
  }
  WaitingSave(const WaitingSave&) = delete;
  WaitingSave& operator=(const WaitingSave&) = delete;

  // Waits until the child has written the first half; false when it could not.
  bool waitUntilWritten() {
    char word = 0;
    return child_ > 0 && read(written_[0], &word, 1) == 1;
  }
  // Ends the child with SIGKILL, as a user or the system ends a client that hangs.
  void kill() {
    ::kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  // Lets the child write the rest and commit; true when its commit succeeded.
  bool finish() {
    const char word = 0;
    int status = 0;
    const bool finished = ::write(go_on_[1], &word, 1) == 1 && waitpid(child_, &status, 0) == child_ &&
                          WIFEXITED(status) && WEXITSTATUS(status) == 0;
    child_ = -1;
    return finished;
  }

 private:
  int written_[2] = {-1, -1};
  int go_on_[2] = {-1, -1};
  pid_t child_ = -1;
};

// Contents larger than what a ReplacementFile gathers before it writes, so that half of them reach the
// new file at once.
const std::string kLongContents(16 * 1024, 'n');

mode_t modeOf(const std::filesystem::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode;
}

// The permission bits for group and others that `mode` has beyond `allowed`, as octalMode writes them.
std::string bitsBeyond(mode_t mode, mode_t allowed) { return testing_support::octalMode(mode & ~allowed & 077); }

TEST(ReplacementFile, TheNewFileIsNoMoreOpenThanItsTargetOrTheUmaskAllowsAtItsFirstWrite) {
  struct Case {
    const char* what;
    mode_t umask;
    std::optional<mode_t> target_mode;
  };
  // Each under a umask that gives a new file more than the target has (or than it gives, for no target).
  const Case cases[] = {
      {"a private file", 022, 0600},
      {"a file for its group alone", 002, 0640},
      {"a read-only file", 0, 0444},
      {"no file, under a umask that keeps it private", 077, std::nullopt},
  };
  for (const Case& c : cases) {
    const testing_support::ScopedUmask umask(c.umask);
    TempDirectory directory;
    const std::filesystem::path target = directory.path() / "settings.cfg";
    if (c.target_mode) {
      writeWholeFile(target, "old\n");
      ASSERT_EQ(chmod(target.c_str(), *c.target_mode), 0);
    }
    // The save ends at its first write, so the new file it leaves has the mode it had at that moment.
    ASSERT_TRUE(saveEndedAt(target, {__NR_write}, "new\n")) << c.what;
    const std::filesystem::path new_file = newFileBeside(target);
    ASSERT_FALSE(new_file.empty()) << c.what;
    EXPECT_EQ(bitsBeyond(modeOf(new_file), c.target_mode.value_or(0666 & ~c.umask)), "0000")
        << c.what << ": the new file was " << permissionBits(new_file);
  }
}

TEST(ReplacementFile, WhatASaveKilledBeforeItsRenameLeftIsRemovedByTheNextSave) {
  struct Case {
    const char* what;
    // The system calls the save ends at; none for a SIGKILL from outside in the middle of its writes.
    std::vector<long> calls;
  };
  const Case cases[] = {
      {"killed while it writes", {}},
      {"ended at its first write", {__NR_write}},
      {"ended at the change of its group", {__NR_fchown}},
      {"ended at the change of its mode", {__NR_fchmod}},
      {"ended at its sync", {__NR_fsync, __NR_fdatasync}},
#ifdef __NR_rename
      {"ended at its rename", {__NR_rename, __NR_renameat, __NR_renameat2}},
#else
      {"ended at its rename", {__NR_renameat, __NR_renameat2}},
#endif
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::filesystem::path target = directory.path() / "settings.cfg";
    writeWholeFile(target, "old\n");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    if (c.calls.empty()) {
      WaitingSave save(target, kLongContents);
      ASSERT_TRUE(save.waitUntilWritten()) << c.what;
      save.kill();
    } else {
      ASSERT_TRUE(saveEndedAt(target, c.calls, kLongContents)) << c.what;
    }
    // The killed save left its new file, private as the target is, and the target as it was.
    const std::filesystem::path left_over = newFileBeside(target);
    ASSERT_FALSE(left_over.empty()) << c.what;
    EXPECT_EQ(bitsBeyond(modeOf(left_over), 0600), "0000") << c.what;
    EXPECT_EQ(readWholeFile(target), "old\n") << c.what;

    ASSERT_TRUE(replaceWith(target, "next\n")) << c.what;
    EXPECT_EQ(readWholeFile(target), "next\n") << c.what;
    EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.cfg"}) << c.what;
  }
}

TEST(ReplacementFile, TheNewFileOfASaveStillRunningStaysThroughAnotherSaveAndItsCommitSucceeds) {
  TempDirectory directory;
  const std::filesystem::path target = directory.path() / "settings.cfg";
  writeWholeFile(target, "old\n");
  WaitingSave running(target, kLongContents);
  ASSERT_TRUE(running.waitUntilWritten());
  const std::filesystem::path its_file = newFileBeside(target);
  ASSERT_FALSE(its_file.empty());

  ASSERT_TRUE(replaceWith(target, "from the other client\n"));
  EXPECT_EQ(readWholeFile(target), "from the other client\n");
  EXPECT_TRUE(std::filesystem::exists(its_file));

  EXPECT_TRUE(running.finish());
  const std::string saved = readWholeFile(target);
  EXPECT_TRUE(saved == kLongContents) << "the target holds " << saved.size() << " bytes: " << saved.substr(0, 32);
  EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.cfg"});
}

TEST(ReplacementFile, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmasks) {
  // A umask under which a new file's mode differs from every mode below.
  const testing_support::ScopedUmask umask(027);
  struct Case {
    const char* what;
    std::optional<mode_t> target_mode;
    mode_t expected_mode;
  };
  for (const Case& c : {Case{"a private file", 0600, 0600}, Case{"a file shared with its group", 0664, 0664},
                        Case{"a read-only file", 0444, 0444}, Case{"no file", std::nullopt, 0640}}) {
    TempDirectory directory;
    const std::filesystem::path target = directory.path() / "settings.cfg";
    if (c.target_mode) {
      writeWholeFile(target, "old\n");
      ASSERT_EQ(chmod(target.c_str(), *c.target_mode), 0);
    }
    ASSERT_TRUE(replaceWith(target, "new\n")) << c.what;
    EXPECT_EQ(readWholeFile(target), "new\n") << c.what;
    EXPECT_EQ(permissionBits(target), testing_support::octalMode(c.expected_mode)) << c.what;
  }
}

// The group a new file made in `folder` gets: the process's, or the folder's where it passes its own on.
gid_t groupOfANewFileIn(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / "probe";
  writeWholeFile(probe, "");
  struct stat made {};
  stat(probe.c_str(), &made);
  std::filesystem::remove(probe);
  return made.st_gid;
}

// A group this process may give its files other than the one a new file in `folder` gets, so that a
// kept group cannot pass for a new file's: any for the privileged, else one of the user's other groups;
// none when the user has no other.
std::optional<gid_t> anotherGroupThanANewFilesIn(const std::filesystem::path& folder) {
  const gid_t new_files = groupOfANewFileIn(folder);
  if (geteuid() == 0) {
    return new_files + 4242;
  }
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  groups.push_back(getegid());
  for (const gid_t group : groups) {
    if (group != new_files) {
      return group;
    }
  }
  return std::nullopt;
}

TEST(ReplacementFile, AReplacedFileKeepsAGroupItsWriterIsIn) {
  TempDirectory directory;
  const std::filesystem::path target = directory.path() / "settings.cfg";
  const std::optional<gid_t> group = anotherGroupThanANewFilesIn(directory.path());
  if (!group) {
    GTEST_SKIP() << "the user is in no group but the one a new file gets here, so a kept group could not be "
                    "told from a new file's";
  }
  writeWholeFile(target, "old\n");
  ASSERT_EQ(chown(target.c_str(), static_cast<uid_t>(-1), *group), 0);
  ASSERT_EQ(chmod(target.c_str(), 0660), 0);
  ASSERT_TRUE(replaceWith(target, "new\n"));
  struct stat replaced {};
  ASSERT_EQ(stat(target.c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_gid, *group) << "a new file here gets group " << groupOfANewFileIn(directory.path());
  EXPECT_EQ(permissionBits(target), "0660");
}

// An unprivileged user and groups for a child process of the privileged one to become: ids no account
// of this machine is likely to have.
constexpr uid_t kUnprivilegedUser = 4243;
constexpr gid_t kUsersGroup = 4243;
constexpr gid_t kOtherGroup = 4244;

TEST(ReplacementFile, AGroupItsWriterIsNotInIsNotKeptAndGetsNoGroupBits) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only a privileged user can make a file of a group its writer is not in";
  }
  struct Case {
    const char* what;
    std::vector<gid_t> writers_groups;
    mode_t target_mode;
    std::string expected;
  };
  const Case cases[] = {
      {"a writer in the file's group", {kUsersGroup, kOtherGroup}, 0660, "group 4244, mode 0660"},
      {"a writer not in the file's group", {kUsersGroup}, 0660, "group 4243, mode 0600"},
      {"a file for everyone, written by one not in its group", {kUsersGroup}, 0664, "group 4243, mode 0604"},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::filesystem::path target = directory.path() / "settings.cfg";
    writeWholeFile(target, "old\n");
    ASSERT_EQ(chown(directory.path().c_str(), kUnprivilegedUser, kUsersGroup), 0);
    ASSERT_EQ(chown(target.c_str(), kUnprivilegedUser, kOtherGroup), 0);
    ASSERT_EQ(chmod(target.c_str(), c.target_mode), 0);
    const std::optional<std::string> report = testing_support::runInChildProcess([&]() -> std::string {
      if (setgroups(c.writers_groups.size(), c.writers_groups.data()) != 0 || setgid(kUsersGroup) != 0 ||
          setuid(kUnprivilegedUser) != 0) {
        return "could not become the unprivileged writer";
      }
      if (!replaceWith(target, "new\n")) {
        return "failed";
      }
      struct stat replaced {};
      stat(target.c_str(), &replaced);
      return "group " + std::to_string(replaced.st_gid) + ", mode " + testing_support::octalMode(replaced.st_mode);
    });
    EXPECT_EQ(report, c.expected) << c.what;
    EXPECT_EQ(readWholeFile(target), "new\n") << c.what;
  }
}

TEST(ReplacementFile, ASyncedCommitSyncsTheNewFileBeforeTheRenameAndTheFolderAfterAndAFailedSyncFailsIt) {
  // The system fails the sync of one descriptor, the new file's or the folder's, in a child process.
  struct Case {
    const char* what;
    Durability durability;
    bool fail_the_folder;
    std::string expected;
  };
  const Case cases[] = {
      {"the new file's sync fails", Durability::Synced, false,
       "failed: Input/output error; the target holds old; beside it: settings.cfg"},
      {"the folder's sync fails", Durability::Synced, true,
       "failed: Input/output error; the target holds new; beside it: settings.cfg"},
      {"an unsynced file is not synced", Durability::Unsynced, false,
       "committed; the target holds new; beside it: settings.cfg"},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::filesystem::path target = directory.path() / "settings.cfg";
    writeWholeFile(target, "old\n");
    const std::optional<std::string> report = testing_support::runInChildProcess([&]() -> std::string {
      ReplacementFile file(target, c.durability);
      const int descriptor =
          testing_support::descriptorOpenOn(c.fail_the_folder ? directory.path() : newFileBeside(target));
      if (!file.isOpen() || descriptor < 0 || !testing_support::failSyncs(descriptor)) {
        return "no new file, or no descriptor of it to fail";
      }
      const bool committed = file.write("new\n") && file.commit();
      std::string text = committed ? "committed" : "failed: " + std::string(std::strerror(file.error()));
      text += "; the target holds " + readWholeFile(target);
      text.pop_back();
      text += "; beside it:";
      for (const std::string& name : namesIn(directory.path())) {
        text += " " + name;
      }
      return text;
    });
    EXPECT_EQ(report, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quorvantile
