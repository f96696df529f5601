// Saving a file through a temporary beside it: programs saving the same file at once all succeed, a
// reader sees one whole version or another, never a part of one, and a save the disk cannot sync fails.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/failing_sync.h"
#include "common/file_size_limit.h"
#include "common/sync_watcher.h"
#include "common/temp_directory.h"
#include "file_replace.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::TempDirectory;

// The version a writer saves: one letter of its own, repeated, so a mix of two or a cut is plain to see.
std::string versionOf(int writer) { return std::string(16 * 1024, static_cast<char>('a' + writer)) + "\n"; }

bool isWholeVersion(const std::string& text, int writers) {
  for (int writer = 0; writer < writers; ++writer) {
    if (text == versionOf(writer)) {
      return true;
    }
  }
  return false;
}

TEST(FileReplace, ConcurrentSavesFromSeveralProcessesAllSucceedAndAReaderNeverSeesAPart) {
  TempDirectory directory;
  const std::filesystem::path path = directory.path() / "debug_settings.cfg";
  constexpr int kWriters = 4;
  constexpr int kSavesEach = 300;

  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      std::string error;
      for (int save = 0; save < kSavesEach; ++save) {
        if (!replaceSettingsFile(path, versionOf(writer), "debug settings", error)) {
          ++failures;
        }
      }
      _exit(failures > 255 ? 255 : failures);
    }
    writers.push_back(child);
  }

  // Read while they write, until every writer has ended.
  int reads = 0;
  int partial_reads = 0;
  std::vector<int> failures;
  while (failures.size() < writers.size()) {
    if (std::filesystem::exists(path)) {
      ++reads;
      if (!isWholeVersion(readWholeFile(path), kWriters)) {
        ++partial_reads;
      }
    }
    for (pid_t& writer : writers) {
      int status = 0;
      if (writer > 0 && waitpid(writer, &status, WNOHANG) == writer) {
        failures.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        writer = 0;
      }
    }
  }

  for (const int count : failures) {
    EXPECT_EQ(count, 0) << "saves that reported failure, of " << kSavesEach;
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(partial_reads, 0) << "of " << reads << " reads";
  EXPECT_TRUE(isWholeVersion(readWholeFile(path), kWriters));
  // Every temporary was renamed into place: the file is alone in its folder.
  EXPECT_EQ(testing_support::namesIn(directory.path()), std::vector<std::string>{"debug_settings.cfg"});
}

TEST(FileReplace, ASettingsSaveTheDiskCannotSyncIsAFailedWriteAndTheOldFileStays) {
  TempDirectory directory;
  const std::filesystem::path path = directory.path() / "debug_settings.cfg";
  testing_support::writeWholeFile(path, "old\n");
  const std::optional<std::string> report = testing_support::runInChildProcess([&]() -> std::string {
    if (!testing_support::failSyncs(testing_support::kEveryDescriptor)) {
      return "no failing sync";
    }
    std::string error;
    const bool saved = replaceSettingsFile(path, "new\n", "debug settings", error);
    return (saved ? "saved" : error) + "; the file holds " + readWholeFile(path);
  });
  EXPECT_EQ(report, std::string("failed to write debug settings file; the file holds old\n"));
  EXPECT_EQ(testing_support::namesIn(directory.path()), std::vector<std::string>{"debug_settings.cfg"});
}

// The path of a file or folder synced, told from the save's folder ("dir"), with the new file's number
// left out ("settings.cfg.<new>").
std::string syncedAs(const std::string& path, const std::filesystem::path& folder) {
  std::string told = path.starts_with(folder.string()) ? "dir" + path.substr(folder.string().size()) : path;
  const std::size_t new_file = told.find("settings.cfg.");
  if (new_file != std::string::npos && told.ends_with(".tmp")) {
    told = told.substr(0, new_file) + "settings.cfg.<new>";
  }
  return told;
}

TEST(FileReplace, ASaveSyncsTheNewFileThenItsFolderAndFirstTheFolderHoldingEachDirectoryItCreates) {
  struct Case {
    const char* what;
    std::filesystem::path file;
    std::vector<std::string> expected_syncs;
  };
  const Case cases[] = {
      {"into a folder that is there", "settings.cfg", {"dir/settings.cfg.<new>", "dir"}},
      {"creating two folders",
       "config/quorvantile/settings.cfg",
       {"dir", "dir/config", "dir/config/quorvantile/settings.cfg.<new>", "dir/config/quorvantile"}},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::filesystem::path folder = std::filesystem::canonical(directory.path());
    const std::optional<std::string> report = testing_support::runInChildProcess([&]() -> std::string {
      std::string error;
      const std::optional<std::vector<std::string>> syncs =
          testing_support::syncsMadeBy([&] { replaceSettingsFile(folder / c.file, "new\n", "debug settings", error); });
      if (!syncs) {
        return "the system does not hand syncs over";
      }
      std::string text = error.empty() ? "saved;" : error + ";";
      for (const std::string& path : *syncs) {
        text += " " + syncedAs(path, folder);
      }
      return text;
    });
    ASSERT_TRUE(report) << c.what;
    if (*report == "the system does not hand syncs over") {
      GTEST_SKIP() << "this system does not let a test watch the syncs: " << c.what;
    }
    std::string expected = "saved;";
    for (const std::string& path : c.expected_syncs) {
      expected += " " + path;
    }
    EXPECT_EQ(*report, expected) << c.what;
    EXPECT_EQ(readWholeFile(folder / c.file), "new\n") << c.what;
  }
}

}  // namespace
}  // namespace quorvantile
