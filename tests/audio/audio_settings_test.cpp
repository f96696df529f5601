/*
 * Checks the audio settings store against real files in a temporary directory: `load` reads
 * `key=value` lines into an `AudioMixSnapshot`, `save` writes the four gains, and
 * `audioSettingsFilePath` places the file in the configuration home. Each check presets the
 * snapshot to `kUntouched` and the error to "stale". That shows which gains the call wrote and
 * that a success clears the error. Save checks read the bytes back and then load them again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "audio/audio_settings.h"
#include "common/config_home.h"
#include "common/file_permissions_enforced.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::TempDirectory;
using testing_support::TemporaryConfigHome;
using testing_support::writeWholeFile;

// Gains that no file line sets, so a field the load leaves alone shows.
constexpr AudioMixSnapshot kUntouched{0.3f, 0.3f, 0.3f, 0.3f};

// `dir_` is declared before `file_` because members are built in declaration order, and `file_` is
// computed from `dir_.path()`.
class AudioSettingsFileTest : public ::testing::Test {
 protected:
  TempDirectory dir_;
  std::filesystem::path file_ = dir_.path() / "audio_settings.cfg";
  AudioSettingsStore store_;
};

// Each case writes the file over the last one, so the fixture's `store_` is reused across all the
// cases.
TEST_F(AudioSettingsFileTest, LoadReadsKnownKeysClampedAndStopsAtAValueThatIsNotANumber) {
  struct Case {
    const char* contents;
    bool ok;
    AudioMixSnapshot expected;
  };
  // Traced from the cases: 1.5 clamps to 1 and -2 to 0, the last duplicate key wins (0.9), and
  // unknown or differently cased keys are skipped. Text after a number is ignored ("0.5abc" gives
  // 0.5). A bad value fails even under an unknown key ("volume=loud"); lines before it keep their
  // gains. "# master=0.2" is skipped but "# master=oops" fails, so `#` lines still have their
  // value checked. 1e50 fails rather than clamping.
  const Case cases[] = {
      {"master=0.5\nmusic=0.25\nsfx=0.75\nui=0\n", true, {0.5f, 0.25f, 0.75f, 0.0f}},
      {"master=1.5\nmusic=-2\n", true, {1.0f, 0.0f, 0.3f, 0.3f}},
      {"  sfx = 0.25  \n", true, {0.3f, 0.3f, 0.25f, 0.3f}},
      {"master=0.5\r\nmusic=0.6\r\n", true, {0.5f, 0.6f, 0.3f, 0.3f}},
      {"MASTER=0.5\nvolume=0.5\n# master=0.2\n", true, kUntouched},
      {"ui=0.5abc\n", true, {0.3f, 0.3f, 0.3f, 0.5f}},
      {"\nno equals sign\n\t\nmusic=0.4\n", true, {0.3f, 0.4f, 0.3f, 0.3f}},
      {"music=0.1\nmusic=0.9\n", true, {0.3f, 0.9f, 0.3f, 0.3f}},
      {"master=inf\nmusic=-infinity\n", true, {1.0f, 0.0f, 0.3f, 0.3f}},
      {"sfx=0.5", true, {0.3f, 0.3f, 0.5f, 0.3f}},  // no line feed at the end
      {"master=0.6\nvolume=loud\nmusic=0.2\n", false, {0.6f, 0.3f, 0.3f, 0.3f}},
      {"ui=\n", false, kUntouched},
      {"# master=oops\n", false, kUntouched},
      {"sfx=1e50\n", false, kUntouched},
      // A value that is not a number is refused rather than clamped into the mix.
      {"music=0.7\nmaster=nan\n", false, {0.3f, 0.7f, 0.3f, 0.3f}},
      {"ui=-NaN(1)\n", false, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    writeWholeFile(file_, c.contents);
    AudioMixSnapshot snapshot = kUntouched;
    std::string error = "stale";
    EXPECT_EQ(store_.load(file_, snapshot, error), c.ok);
    EXPECT_EQ(error, c.ok ? "" : "failed to parse audio settings");
    EXPECT_EQ(snapshot.master_gain, c.expected.master_gain);
    EXPECT_EQ(snapshot.music_gain, c.expected.music_gain);
    EXPECT_EQ(snapshot.sfx_gain, c.expected.sfx_gain);
    EXPECT_EQ(snapshot.ui_gain, c.expected.ui_gain);
  }
}

TEST_F(AudioSettingsFileTest, MissingOrUnreadableFileIsNoErrorAndChangesNothing) {
  // A path that does not exist and a path that is a directory are both treated as nothing to load.
  for (const std::filesystem::path& path : {file_, dir_.path()}) {
    AudioMixSnapshot snapshot = kUntouched;
    std::string error = "stale";
    EXPECT_TRUE(store_.load(path, snapshot, error)) << path;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(snapshot.music_gain, 0.3f);
  }
}

TEST_F(AudioSettingsFileTest, SaveWritesFourLinesThatLoadBack) {
  std::string error = "stale";
  // Whole gains are written without a fractional part, so 1.0 becomes "1".
  ASSERT_TRUE(store_.save(file_, {1.0f, 0.5f, 0.25f, 0.8f}, error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(readWholeFile(file_), "master=1\nmusic=0.5\nsfx=0.25\nui=0.8\n");

  // Out-of-range and non-numeric gains are written as gains the file can hold.
  ASSERT_TRUE(store_.save(file_, {1.5f, -0.5f, std::nanf(""), 0.35f}, error));
  // 1.5 is written as 1, -0.5 as 0 and NaN as 0, so the reloaded gains match what was written.
  EXPECT_EQ(readWholeFile(file_), "master=1\nmusic=0\nsfx=0\nui=0.35\n");
  AudioMixSnapshot loaded = kUntouched;
  ASSERT_TRUE(store_.load(file_, loaded, error));
  EXPECT_EQ(loaded.master_gain, 1.0f);
  EXPECT_EQ(loaded.music_gain, 0.0f);
  EXPECT_EQ(loaded.sfx_gain, 0.0f);
  EXPECT_EQ(loaded.ui_gain, 0.35f);
}

TEST_F(AudioSettingsFileTest, SaveFailuresAreReportedAndKeepTheOldFile) {
  std::string error;
  // A regular file named "blocker" stands where the save would need a parent directory.
  writeWholeFile(dir_.path() / "blocker", "x");
  EXPECT_FALSE(store_.save(dir_.path() / "blocker" / "audio_settings.cfg", {}, error));
  EXPECT_EQ(error, "failed to create audio settings directory");

  // The new contents cannot be written beside the target: the old file stays whole.
  writeWholeFile(file_, "music=0.4\n");
  testing_support::makeFolderReadOnly(file_.parent_path());
  {
    // The failing save is made while the enforcer object is in scope; `error` outlives the scope,
    // so it is checked after it.
    testing_support::FilePermissionsEnforced enforced;
    EXPECT_FALSE(store_.save(file_, {}, error));
  }
  EXPECT_EQ(error, "failed to open audio settings file");
  EXPECT_EQ(readWholeFile(file_), "music=0.4\n");

  // The target is a directory: the write cannot replace it.
  const std::filesystem::path directory_target = dir_.path() / "as_directory";
  std::filesystem::create_directories(directory_target / "inside");
  // A non-empty directory at the target path makes the write fail, and its contents survive.
  EXPECT_FALSE(store_.save(directory_target, {}, error));
  EXPECT_EQ(error, "failed to write audio settings file");
  EXPECT_TRUE(std::filesystem::is_directory(directory_target / "inside"));

  // Once the enforcer is gone, the read-only folder left behind does not stop this save.
  EXPECT_TRUE(store_.save(file_, {}, error));
  EXPECT_TRUE(error.empty());
}

TEST(AudioSettingsPath, LivesInTheUserConfigurationDirectory) {
  TemporaryConfigHome home;
  // `TemporaryConfigHome` redirects the configuration home, so the path can be compared against
  // its `file` helper.
  EXPECT_EQ(audioSettingsFilePath(), home.file("audio_settings.cfg"));
}

}  // namespace
}  // namespace quorvantile
