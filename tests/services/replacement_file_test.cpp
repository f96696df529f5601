// The rules of a file written in place of another, against real files: the new file's name, symbolic
// links, what is never replaced, the permissions a replaced file keeps and the syncs of a commit.

#include "replacement_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
