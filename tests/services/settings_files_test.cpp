/*
 * Checks the per-user settings files: how the config directory is picked from environment
 * variables, the profile file that holds a nickname on its first line, and the debug settings file
 * of key=value lines. Each fixture points the files at a temporary location, so no real
 * configuration is read or written. Saves are expected to create a missing directory, and on
 * failure to return false with a fixed error text while any earlier file keeps its contents. Loads
 * treat a missing file as success and leave the current values unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client_profile.h"
#include "common/config_home.h"
#include "common/file_permissions_enforced.h"
#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "debug_settings.h"
#include "quorvantile/shared/protocol.h"
#include "user_paths.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;
using testing_support::TemporaryConfigHome;
using testing_support::writeWholeFile;

// Precedence is XDG_CONFIG_HOME, then HOME with ".config" appended, then a bare relative
// "quorvantile" that resolves against the working directory. Every path helper derives from the
// same directory, so the profile, screenshot and debug settings locations all move with it.
TEST(UserPaths, ChoosesXdgThenHomeThenWorkingDirectory) {
  {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "/xdg");
    ScopedEnvironment home("HOME", "/home/pilot");
    EXPECT_EQ(configDirectoryPath(), std::filesystem::path("/xdg/quorvantile"));
    EXPECT_EQ(configFilePath("profile.txt"), std::filesystem::path("/xdg/quorvantile/profile.txt"));
    EXPECT_EQ(screenshotDirectoryPath(), std::filesystem::path("/xdg/quorvantile/screenshots"));
  }
  {
    // An empty XDG_CONFIG_HOME is skipped just like an absent one, so HOME decides the directory
    // here.
    ScopedEnvironment xdg("XDG_CONFIG_HOME", "");
    ScopedEnvironment home("HOME", "/home/pilot");
    EXPECT_EQ(configDirectoryPath(), std::filesystem::path("/home/pilot/.config/quorvantile"));
    EXPECT_EQ(debugSettingsFilePath(), std::filesystem::path("/home/pilot/.config/quorvantile/debug_settings.cfg"));
  }
  {
    // With XDG_CONFIG_HOME given nullptr and HOME empty, neither variable is used and the result
    // is relative.
    ScopedEnvironment xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnvironment home("HOME", "");
    EXPECT_EQ(configDirectoryPath(), std::filesystem::path("quorvantile"));
  }
}

// config_home_ is declared before file_ because file_'s initializer calls config_home_.file();
// swapping the two would use an unconstructed member.
class ProfileTest : public ::testing::Test {
 protected:
  TemporaryConfigHome config_home_;
  std::filesystem::path file_ = config_home_.file("profile.txt");
};

TEST_F(ProfileTest, SetNicknameTrimsAndRefusesBlank) {
  ClientProfile profile;
  // Trimming removes tabs and newlines as well as spaces, on both ends: "  Ace\t\n" becomes "Ace".
  EXPECT_TRUE(profile.setNickname("  Ace\t\n"));
  EXPECT_EQ(profile.nickname(), "Ace");
  // A name that is empty after trimming is refused, and the earlier nickname stays in place.
  EXPECT_FALSE(profile.setNickname(" \t "));
  EXPECT_EQ(profile.nickname(), "Ace");
}

TEST_F(ProfileTest, SaveAndLoadRoundTripCreatingTheDirectory) {
  ClientProfile saved;
  ASSERT_TRUE(saved.setNickname("Nova"));
  // The error string is pre-filled so that a successful save is seen to clear it.
  std::string error = "stale";
  ASSERT_TRUE(saved.save(error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(readWholeFile(file_), "Nova\n");

  ClientProfile loaded;
  EXPECT_TRUE(loaded.load(error));
  EXPECT_EQ(loaded.nickname(), "Nova");
}

TEST_F(ProfileTest, LoadReadsOnlyTheFirstLineAndKeepsNameOnBlankOrMissing) {
  ClientProfile profile;
  ASSERT_TRUE(profile.setNickname("Keep"));
  std::string error;
  // With no file present, load still returns true and does not touch the nickname.
  EXPECT_TRUE(profile.load(error));  // no file yet
  EXPECT_EQ(profile.nickname(), "Keep");

  // A blank first line counts as no name; the second line is never used as a fallback.
  writeWholeFile(file_, "   \nSecond\n");
  EXPECT_TRUE(profile.load(error));
  EXPECT_EQ(profile.nickname(), "Keep");

  // Only the first line is read, and it is trimmed the same way setNickname trims.
  writeWholeFile(file_, "  First  \nSecond\n");
  EXPECT_TRUE(profile.load(error));
  EXPECT_EQ(profile.nickname(), "First");
}

// The byte cap applies after trimming, so the padded maximum still loads while one byte over
// fails. A 100000-byte line gives the same error text. On failure the nickname keeps its old
// value, and on success the error is cleared.
TEST_F(ProfileTest, ANicknameLongerThanTheProtocolCarriesIsRefusedAtLoad) {
  const std::string longest(shared::kMaxNameBytes, 'n');
  const std::string too_long_error = "nickname must be at most " + std::to_string(shared::kMaxNameBytes) + " bytes";
  struct Case {
    std::string first_line;
    bool loads;
  };
  for (const Case& c : {Case{longest, true}, Case{" \t" + longest + "  ", true}, Case{longest + "n", false},
                        Case{std::string(100000, 'n'), false}}) {
    writeWholeFile(file_, c.first_line + "\nSecond\n");
    ClientProfile profile;
    ASSERT_TRUE(profile.setNickname("Keep"));
    std::string error = "stale";
    // The line length is streamed so a failure names the case that broke.
    EXPECT_EQ(profile.load(error), c.loads) << c.first_line.size();
    EXPECT_EQ(error, c.loads ? "" : too_long_error) << c.first_line.size();
    EXPECT_EQ(profile.nickname(), c.loads ? longest : "Keep") << c.first_line.size();
  }
}

// The config directory is left readable and searchable but not writable, so the existing file can
// still be read while nothing new can be created inside it.
TEST_F(ProfileTest, FailedSaveReportsAndLeavesTheOldFileIntact) {
  writeWholeFile(file_, "Old\n");
  // A folder nothing may be created in: the temporary file cannot be opened.
  std::filesystem::permissions(config_home_.configDirectory(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ClientProfile profile;
  ASSERT_TRUE(profile.setNickname("New"));
  std::string error;
  {
    testing_support::FilePermissionsEnforced enforced;
    EXPECT_FALSE(profile.save(error));
  }
  EXPECT_EQ(error, "failed to open profile file");
  // The failed save must not have replaced or truncated the old contents.
  EXPECT_EQ(readWholeFile(file_), "Old\n");
}

TEST_F(ProfileTest, SaveReportsADirectoryThatCannotBeCreated) {
  // A regular file sits where the directory belongs, so directory creation fails before any file
  // is opened, and that step reports its own error text.
  writeWholeFile(config_home_.configDirectory(), "a file where the directory should be");
  ClientProfile profile;
  ASSERT_TRUE(profile.setNickname("New"));
  std::string error;
  EXPECT_FALSE(profile.save(error));
  EXPECT_EQ(error, "failed to create profile directory");
}

// file_ is nested under a subdirectory that does not exist yet, so save must create it; dir_ is
// declared first because file_ is built from it.
class DebugSettingsTest : public ::testing::Test {
 protected:
  TempDirectory dir_;
  std::filesystem::path file_ = dir_.path() / "nested" / "debug_settings.cfg";
  DebugSettingsStore store_;
};

TEST_F(DebugSettingsTest, SaveWritesThreeLinesAndLoadsThemBack) {
  // Field order is input display, bullet telegraph, then auto P2 garbage, matching the assertions
  // below.
  const DebugSettingsSnapshot saved{true, false, true};
  std::string error;
  ASSERT_TRUE(store_.save(file_, saved, error)) << error;
  // Each field is written as its own key=value line with "on" or "off", in a fixed order.
  EXPECT_EQ(readWholeFile(file_), "input_display=on\nbullet_telegraph=off\nauto_p2_garbage=on\n");

  // loaded starts with the opposite values, so every field must be overwritten by load.
  DebugSettingsSnapshot loaded{false, true, false};
  ASSERT_TRUE(store_.load(file_, loaded, error));
  EXPECT_TRUE(loaded.input_display_enabled);
  EXPECT_FALSE(loaded.bullet_telegraph_enabled);
  EXPECT_TRUE(loaded.auto_p2_garbage_enabled);
}

TEST_F(DebugSettingsTest, MissingFileLeavesSnapshotAndIsNoError) {
  DebugSettingsSnapshot snapshot{true, true, false};
  std::string error = "stale";
  // A missing file returns true, clears the stale error and leaves all three fields as they were.
  EXPECT_TRUE(store_.load(file_, snapshot, error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(snapshot.input_display_enabled);
  EXPECT_TRUE(snapshot.bullet_telegraph_enabled);
  EXPECT_FALSE(snapshot.auto_p2_garbage_enabled);
}

// Keys are matched case-insensitively with '-' and ' ' treated as '_', and surrounding whitespace
// is trimmed. YES, true and On all read as on, and 0 reads as off. Comments, blank lines, lines
// without '=' and unknown keys with a valid value are all skipped.
TEST_F(DebugSettingsTest, NormalisesKeysAndValuesAndSkipsCommentsAndBareLines) {
  writeWholeFile(file_,
                 "# comment\n\n  Input-Display = YES \nno equals sign\nunknown_key=on\n"
                 "bullet_telegraph=true\nBULLET TELEGRAPH=0\nAuto_P2_Garbage=On\n");
  DebugSettingsSnapshot snapshot;
  std::string error;
  ASSERT_TRUE(store_.load(file_, snapshot, error)) << error;
  EXPECT_TRUE(snapshot.input_display_enabled);
  EXPECT_FALSE(snapshot.bullet_telegraph_enabled);  // the later line wins
  EXPECT_TRUE(snapshot.auto_p2_garbage_enabled);
}

// Load stops at the first unreadable value: lines before it are already applied and later lines
// are not, so auto P2 garbage keeps its default. The second case shows the value is judged even
// when the key is unknown.
TEST_F(DebugSettingsTest, BadValueStopsTheLoadKeepingEarlierLines) {
  struct Case {
    const char* text;
  };
  for (auto [text] : {Case{"input_display=on\nbullet_telegraph=maybe\nauto_p2_garbage=on\n"},
                      Case{"input_display=on\nunknown=maybe\nauto_p2_garbage=on\n"}}) {
    writeWholeFile(file_, text);
    DebugSettingsSnapshot snapshot;
    std::string error;
    EXPECT_FALSE(store_.load(file_, snapshot, error)) << text;
    EXPECT_EQ(error, "failed to parse debug settings");
    EXPECT_TRUE(snapshot.input_display_enabled);
    EXPECT_FALSE(snapshot.auto_p2_garbage_enabled);
  }
}

TEST_F(DebugSettingsTest, FailedSaveReportsAndKeepsOldFile) {
  writeWholeFile(file_, "input_display=on\n");
  // Locking the parent directory blocks creation of the new file while the old one stays readable.
  std::filesystem::permissions(file_.parent_path(),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::string error;
  {
    testing_support::FilePermissionsEnforced enforced;
    EXPECT_FALSE(store_.save(file_, DebugSettingsSnapshot{}, error));
  }
  EXPECT_EQ(error, "failed to open debug settings file");
  EXPECT_EQ(readWholeFile(file_), "input_display=on\n");

  // A regular file named "blocker" stands in the path as a parent, so the directory cannot be
  // created.
  writeWholeFile(dir_.path() / "blocker", "file");
  // error is reused without a reset; the second failure must overwrite the first message.
  EXPECT_FALSE(store_.save(dir_.path() / "blocker" / "debug_settings.cfg", DebugSettingsSnapshot{}, error));
  EXPECT_EQ(error, "failed to create debug settings directory");
}

}  // namespace
}  // namespace quorvantile
