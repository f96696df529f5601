// Writing an arena's state dump to a disk that fills up: a dump that was not written whole is reported
// with the system's reason and leaves no file of its own, so no cut dump passes for a whole one, and a
// file that held its name before stays whole. What a killed client left of a dump or a screenshot goes
// at the next one.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ending_call.h"
#include "common/file_size_limit.h"
#include "common/temp_directory.h"
#include "netmatch_test_support.h"
#include "replacement_file.h"
#include "state_dump_files.h"

namespace quorvantile {
namespace {

using testing_support::TempDirectory;

// In a child process under a file-size limit: the writer's error text, then the names left in `folder`.
std::string dumpUnderLimit(const std::filesystem::path& folder, const LiveGameState& sim, rlim_t limit) {
  const std::optional<std::string> report = testing_support::runInChildProcess([&] {
    testing_support::limitFileSize(limit);
    std::string result = writeStateDumpFile(folder, "20260101_000000", "desync", 7, sim, "client").error;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      result += " | " + entry.path().filename().string();
    }
    return result;
  });
  return report.value_or("the child process failed");
}

TEST(StateDumpFile, ADumpTheDiskHasNoRoomForIsReportedAndRemovedAndAFileOfItsNameStaysWhole) {
  const LiveGameState sim = testing_support::startedArena(11);
  const std::string name = "20260101_000000_desync_arena7_frame0.txt";
  const std::string contents = "arena_id=7 source=client\n" + sim.deterministicStateDump() + "\n";
  // The name free, and held by an earlier dump of another state within the same second.
  const std::optional<std::string> earlier_dumps[] = {
      std::nullopt, "arena_id=7 source=server\n" + testing_support::startedArena(12).deterministicStateDump() + "\n"};
  for (const std::optional<std::string>& earlier : earlier_dumps) {
    TempDirectory directory;
    const std::filesystem::path folder = directory.path() / "debug_dumps";
    std::filesystem::create_directories(folder);
    if (earlier) {
      testing_support::writeWholeFile(folder / name, *earlier);
    }
    const std::string refused = "cannot write " + (folder / name).string() + ": " + std::strerror(EFBIG);
    const std::string left = earlier ? " | " + name : "";
    // The dump fits the bytes held back before a write, so the disk's refusal shows only when the commit
    // writes them; the cases range from no room at all to room for all but the last byte.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{contents.size() / 2}, rlim_t{contents.size() - 1}}) {
      EXPECT_EQ(dumpUnderLimit(folder, sim, limit), refused + left) << "limit " << limit << " of " << contents.size();
      EXPECT_EQ(testing_support::readWholeFile(folder / name), earlier.value_or("")) << "limit " << limit;
    }
    EXPECT_EQ(dumpUnderLimit(folder, sim, contents.size()), " | " + name);
    EXPECT_EQ(testing_support::readWholeFile(folder / name), contents);
  }
}

TEST(StateDumpFile, WhatADumpOrAScreenshotKilledBeforeItsRenameLeftGoesAtTheNextOneUnderAnotherName) {
  const LiveGameState sim = testing_support::startedArena(11);
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& folder)> killed;
    std::function<void(const std::filesystem::path& folder)> next;
    std::vector<std::string> expected_names;
  };
  const Case cases[] = {
      {"a dump",
       [&](const std::filesystem::path& folder) {
         writeStateDumpFile(folder, "20260101_000000", "desync", 7, sim, "client");
       },
       [&](const std::filesystem::path& folder) {
         EXPECT_EQ(writeStateDumpFile(folder, "20260101_000001", "desync", 7, sim, "client").error, "");
       },
       {"20260101_000001_desync_arena7_frame0.txt"}},
      {"a screenshot",
       [](const std::filesystem::path& folder) {
         ReplacementFile image(folder / "20260101_000000.png", Durability::Unsynced);
         image.write("an image");
         image.commit();
       },
       [](const std::filesystem::path& folder) {
         EXPECT_EQ(freshScreenshotPath(folder, "20260101_000001"), folder / "20260101_000001.png");
       },
       {}},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::filesystem::path folder = directory.path() / "captures";
    std::filesystem::create_directories(folder);
    // A file of the user's own whose name only looks like a leftover, of no dump or screenshot: it stays.
    const std::string users_file = "notes.2024-05.tmp";
    testing_support::writeWholeFile(folder / users_file, "mine\n");
    ASSERT_TRUE(testing_support::childEndedAtSystemCalls({__NR_write}, [&] { c.killed(folder); })) << c.what;
    ASSERT_EQ(testing_support::namesIn(folder).size(), 2u) << c.what << ": the killed save left nothing";
    c.next(folder);
    std::vector<std::string> expected = c.expected_names;
    expected.push_back(users_file);
    EXPECT_EQ(testing_support::namesIn(folder), expected) << c.what;
  }
}

}  // namespace
}  // namespace quorvantile
