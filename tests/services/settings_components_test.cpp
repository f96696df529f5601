// The input settings, the debug switches and the profile with their real files in a temporary
// configuration home:
// what a load takes from the file, what a save writes, the user's own file kept aside first, and a file
// that was not read left as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "common/config_home.h"
#include "common/file_size_limit.h"
#include "common/file_modes.h"
#include "common/file_permissions_enforced.h"
#include "debug_switches.h"
#include "input_settings.h"
#include "log.h"
#include "profile_settings.h"
#include "quorvantile/shared/protocol.h"
#include "raylib.h"
#include "settings_file.h"

namespace quorvantile {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class SettingsComponentsTest : public ::testing::Test {
 protected:
  SettingsComponentsTest() { logger_.addSink(warnings_); }

  testing_support::TemporaryConfigHome home_;
  Logger logger_;
  std::shared_ptr<ConsoleBufferSink> warnings_ = std::make_shared<ConsoleBufferSink>(LogLevel::Warning);
};

TEST_F(SettingsComponentsTest, DebugSwitchesLoadTheSavedThreeAndLeaveTheProfilerPanelOut) {
  DebugSwitches saved(logger_);
  saved.input_display = true;
  saved.auto_garbage = true;
  saved.profiler_overlay = true;
  std::string error;
  ASSERT_TRUE(saved.persist(error)) << error;
  DebugSwitches loaded(logger_);
  ASSERT_TRUE(loaded.load(error)) << error;
  EXPECT_TRUE(loaded.input_display);
  EXPECT_TRUE(loaded.auto_garbage);
  EXPECT_FALSE(loaded.bullet_telegraph);
  EXPECT_FALSE(loaded.profiler_overlay);
  EXPECT_TRUE(warnings_->lines().empty());
}

TEST_F(SettingsComponentsTest, DebugSwitchesKeepAHandWrittenFileAsideBeforeTheFirstSave) {
  const std::string hand_written = "# mine\nbullet_telegraph=on\n";
  writeFile(home_.file("debug_settings.cfg"), hand_written);
  DebugSwitches switches(logger_);
  std::string error;
  ASSERT_TRUE(switches.load(error)) << error;
  EXPECT_TRUE(switches.bullet_telegraph);
  ASSERT_TRUE(switches.persist(error)) << error;
  EXPECT_EQ(readFile(home_.file("debug_settings.cfg.bak")), hand_written);
  ASSERT_EQ(warnings_->lines().size(), 1u);
  EXPECT_NE(warnings_->lines().front().text.find("debug"), std::string::npos) << warnings_->lines().front().text;
}

TEST_F(SettingsComponentsTest, InputSettingsSaveAndLoadBothMapsThePadAndTheShot) {
  InputSettings saved(logger_);
  saved.controls().bind(ControlAction::Primary, KEY_LEFT_CONTROL);
  saved.controlsPlayerTwo().bind(ControlAction::Ability1, KEY_TAB);
  saved.playerTwoGamepad().preferred_gamepad = 2;
  saved.setPrimaryShot(PlayerPrimaryShotKind::Wide);
  std::string error;
  ASSERT_TRUE(saved.persist(error)) << error;

  InputSettings loaded(logger_);
  ASSERT_TRUE(loaded.load(error)) << error;
  EXPECT_EQ(loaded.controls().keyFor(ControlAction::Primary), KEY_LEFT_CONTROL);
  EXPECT_EQ(loaded.controlsPlayerTwo().keyFor(ControlAction::Ability1), KEY_TAB);
  EXPECT_EQ(loaded.playerTwoGamepad().preferred_gamepad, 2);
  EXPECT_EQ(loaded.primaryShot(), PlayerPrimaryShotKind::Wide);
  // The console reads the same map the settings change.
  EXPECT_EQ(&*loaded.sharedControls(), &loaded.controls());
}

TEST_F(SettingsComponentsTest, InputSettingsKeepAFileTheSaveWouldRewriteAsideOnce) {
  // The store reads what it knows and skips the rest, so a file of the user's own words loads but
  // would lose them on the first save.
  const std::string hand_written = "# my keys\nnot a setting\n";
  writeFile(home_.file("input_config.txt"), hand_written);
  InputSettings settings(logger_);
  std::string error;
  ASSERT_TRUE(settings.load(error)) << error;
  EXPECT_EQ(settings.controls(), ControlMap());
  ASSERT_TRUE(settings.persist(error)) << error;
  ASSERT_TRUE(settings.persist(error)) << error;
  EXPECT_EQ(readFile(home_.file("input_config.txt.bak")), hand_written);
  ASSERT_EQ(warnings_->lines().size(), 1u);
  EXPECT_NE(readFile(home_.file("input_config.txt")), hand_written);
}

TEST_F(SettingsComponentsTest, TheProfileStartsAsPilotAndKeepsAHandWrittenFileAsideOnce) {
  EXPECT_EQ(ProfileSettings(logger_).profile().nickname(), "pilot");

  const std::string hand_written = "  ace  \nmy second line\n";
  writeFile(home_.file("profile.txt"), hand_written);
  ProfileSettings settings(logger_);
  settings.loadOrWarn();
  EXPECT_EQ(settings.profile().nickname(), "ace");
  ASSERT_TRUE(settings.profile().setNickname("bolt"));
  std::string error;
  ASSERT_TRUE(settings.persist(error)) << error;
  ASSERT_TRUE(settings.persist(error)) << error;
  EXPECT_EQ(readFile(home_.file("profile.txt.bak")), hand_written);
  EXPECT_EQ(readFile(home_.file("profile.txt")), "bolt\n");
  ASSERT_EQ(warnings_->lines().size(), 1u);
  EXPECT_EQ(warnings_->lines().front().text,
            "[warn][profile] kept your profile.txt as profile.txt.bak before writing a new one");
}

TEST_F(SettingsComponentsTest, AProfileNicknameTheProtocolCannotCarryIsWarnedAboutAndPilotStays) {
  const std::string hand_written = std::string(100000, 'n') + "\n";
  writeFile(home_.file("profile.txt"), hand_written);
  ProfileSettings settings(logger_);
  settings.loadOrWarn();
  EXPECT_EQ(settings.profile().nickname(), "pilot");
  ASSERT_EQ(warnings_->lines().size(), 1u);
  EXPECT_EQ(warnings_->lines().front().text,
            "[warn][profile] Failed to load client profile: nickname must be at most " +
                std::to_string(shared::kMaxNameBytes) + " bytes");
  // The user's line is kept aside before a new name replaces it.
  ASSERT_TRUE(settings.profile().setNickname("bolt"));
  std::string error;
  ASSERT_TRUE(settings.persist(error)) << error;
  EXPECT_EQ(readFile(home_.file("profile.txt.bak")), hand_written);
  EXPECT_EQ(readFile(home_.file("profile.txt")), "bolt\n");
}

TEST_F(SettingsComponentsTest, AProfileTheUserMadePrivateOrSharedKeepsItsPermissionsThroughASaveAndItsBackup) {
  // Under this umask a new file is 0644, which none of the modes below is.
  const testing_support::ScopedUmask umask(022);
  // Writes the profile with `text` and `mode`, changes the nickname and saves.
  const auto saveFrom = [this](const std::string& text, mode_t mode) {
    writeFile(home_.file("profile.txt"), text);
    std::filesystem::permissions(home_.file("profile.txt"), static_cast<std::filesystem::perms>(mode));
    ProfileSettings settings(logger_);
    settings.loadOrWarn();
    ASSERT_TRUE(settings.profile().setNickname("bolt"));
    std::string error;
    ASSERT_TRUE(settings.persist(error)) << error;
    EXPECT_EQ(readFile(home_.file("profile.txt")), "bolt\n");
    EXPECT_EQ(testing_support::permissionBits(home_.file("profile.txt")), testing_support::octalMode(mode));
  };
  for (const mode_t mode : {0600, 0664}) saveFrom("ace\n", mode);
  EXPECT_TRUE(warnings_->lines().empty());
  // The backup of a hand-edited file is as private as the file, whether it is new or replaces an older one.
  const std::string hand_written = "  ace  \nmy second line\n";
  for (const bool older_backup : {false, true}) {
    std::filesystem::remove(home_.file("profile.txt.bak"));
    if (older_backup) writeFile(home_.file("profile.txt.bak"), "an older backup\n");
    const mode_t mode = older_backup ? 0640 : 0600;
    saveFrom(hand_written, mode);
    EXPECT_EQ(readFile(home_.file("profile.txt.bak")), hand_written);
    EXPECT_EQ(testing_support::permissionBits(home_.file("profile.txt.bak")), testing_support::octalMode(mode));
  }
}

TEST_F(SettingsComponentsTest, ABackupTheDiskHasNoRoomForLeavesTheUsersFileAndTheChangeHoldsUntilASaveWithRoom) {
  // Room for a new settings file, not for a copy of the user's.
  constexpr rlim_t kRoom = 64 * 1024;
  const std::string older_backup = "an older backup\n";
  struct Case {
    const char* name;
    const char* channel;
    std::string hand_written;
    // A line of the file a save writes after the change.
    std::string saved_line;
    // Loads the component and changes a value; gives its save, which returns what the save showed.
    std::function<std::function<std::string()>()> start;
    // What the save on the full disk shows: the error the console prints, or the warning logged.
    std::string shown;
  };
  const std::string not_saved = ", so the change holds for this run only and was not saved";
  const Case cases[] = {
      {"profile.txt", "profile", std::string(100000, 'n') + "\n", "bolt\n",
       [this] {
         auto settings = std::make_shared<ProfileSettings>(logger_);
         settings->loadOrWarn();
         settings->profile().setNickname("bolt");
         return std::function<std::string()>([settings] {
           std::string error;
           settings->persist(error);
           return error.empty() ? error : error + "\n";
         });
       },
       "could not keep profile.txt as profile.txt.bak: failed to write backup file" + not_saved + "\n"},
      {"debug_settings.cfg", "debug", "# my notes\n# " + std::string(100000, '-') + "\nbullet_telegraph=on\n",
       "input_display=on\n",
       [this] {
         auto switches = std::make_shared<DebugSwitches>(logger_);
         switches->loadOrWarn();
         switches->input_display = true;
         return std::function<std::string()>([switches] {
           switches->saveOrWarn();
           return std::string();
         });
       },
       "[warn][debug] Failed to save debug settings: could not keep debug_settings.cfg as debug_settings.cfg.bak: "
       "failed to write backup file" +
           not_saved + "\n"},
  };
  for (const Case& c : cases) {
    writeFile(home_.file(c.name), c.hand_written);
    writeFile(settingsBackupPath(home_.file(c.name)), older_backup);
    // The files in the configuration folder, and what the settings file and its backup hold.
    const auto files = [&] {
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(home_.configDirectory())) {
        names.insert(entry.path().filename().string());
      }
      std::string listed;
      for (const std::string& name : names) listed += name + " ";
      const std::string file = readFile(home_.file(c.name));
      const std::string backup = readFile(settingsBackupPath(home_.file(c.name)));
      return listed + "| " +
             (file == c.hand_written                         ? "the user's file"
              : file.find(c.saved_line) != std::string::npos ? "saved"
                                                             : "changed") +
             ", backup " +
             (backup == older_backup     ? "the older one"
              : backup == c.hand_written ? "the user's file"
                                         : "changed");
    };
    const std::optional<std::string> report = testing_support::runInChildProcess([&] {
      const std::function<std::string()> save = c.start();
      const auto shown = [&] {
        warnings_->clear();
        std::string lines = save();
        for (const ConsoleLine& line : warnings_->lines()) lines += line.text + "\n";
        return lines;
      };
      // A save, then the files it left (in this order: the operands of + may be taken in any order).
      const auto saveAndLook = [&] {
        std::string lines = shown();
        return lines + files();
      };
      testing_support::limitFileSize(kRoom);
      const std::string on_full_disk = saveAndLook();
      // With room again the next save keeps the copy it could not before.
      testing_support::limitFileSize(RLIM_INFINITY);
      return on_full_disk + "\n" + saveAndLook();
    });
    const std::string listed = std::string(c.name) + " " + c.name + ".bak | ";
    EXPECT_EQ(report, c.shown + listed + "the user's file, backup the older one\n" + "[warn][" + c.channel +
                          "] kept your " + c.name + " as " + c.name + ".bak before writing a new one\n" + listed +
                          "saved, backup the user's file")
        << c.name;
    std::filesystem::remove(home_.file(c.name));
    std::filesystem::remove(settingsBackupPath(home_.file(c.name)));
  }
}

// How a file is spoiled before start-up: it is made, then `spoil` turns it into what the load meets.
struct Spoiled {
  const char* how;
  std::function<void(const std::filesystem::path&)> spoil;
  // What the load's warning says after "<subject> file ", and what a save says after the file's name.
  std::string load_cause;
  std::string save_cause;
};

const std::string kLargerThanAnySettingsFile = "is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";

// A file one byte over the bound, sparse, so it takes no room on disk however large the bound.
const Spoiled kOversized{
    "oversized",
    [](const std::filesystem::path& path) { std::filesystem::resize_file(path, kMaxSettingsFileBytes + 1); },
    kLargerThanAnySettingsFile + "; it is left as it is", kLargerThanAnySettingsFile};
const Spoiled kUnreadable{
    "unreadable",
    [](const std::filesystem::path& path) { std::filesystem::permissions(path, std::filesystem::perms::none); },
    "cannot be read: Permission denied; it is left as it is", "could not be read at start-up"};

// One component at start-up and at a change: whether the load left the defaults, and what the save of a
// changed value answered.
struct Outcome {
  bool defaults = false;
  bool saved = false;
  std::string error;
};

TEST_F(SettingsComponentsTest, AFileLeftAsItIsAtStartUpStaysSoAndASaveSaysTheChangeHoldsForThisRunOnly) {
  struct Case {
    const char* name;
    const char* warning_prefix;  // the load's warning up to the store's subject
    std::function<Outcome()> run;
  };
  const Case cases[] = {
      {"input_config.txt", "[warn][input] Failed to load input config: input config file ",
       [this] {
         InputSettings settings(logger_);
         settings.loadOrWarn();
         Outcome outcome;
         outcome.defaults = settings.controls() == ControlMap() && settings.controlsPlayerTwo() == ControlMap(true) &&
                            settings.primaryShot() == kDefaultPlayerPrimaryShot;
         settings.controls().bind(ControlAction::Primary, KEY_Q);
         outcome.saved = settings.persist(outcome.error);
         settings.saveOrWarn();
         return outcome;
       }},
      {"debug_settings.cfg", "[warn][debug] Failed to load debug settings: debug settings file ",
       [this] {
         DebugSwitches switches(logger_);
         switches.loadOrWarn();
         Outcome outcome;
         outcome.defaults = !switches.input_display && !switches.bullet_telegraph && !switches.auto_garbage;
         switches.bullet_telegraph = true;
         outcome.saved = switches.persist(outcome.error);
         switches.saveOrWarn();
         return outcome;
       }},
      {"profile.txt", "[warn][profile] Failed to load client profile: profile file ",
       [this] {
         ProfileSettings settings(logger_);
         settings.loadOrWarn();
         Outcome outcome;
         outcome.defaults = settings.profile().nickname() == "pilot";
         settings.profile().setNickname("bolt");
         outcome.saved = settings.persist(outcome.error);
         return outcome;
       }},
  };
  for (const Spoiled& spoiled : {kOversized, kUnreadable}) {
    for (const Case& c : cases) {
      const std::string label = std::string(c.name) + ", " + spoiled.how;
      const std::string text = "input_display=on\n";
      writeFile(home_.file(c.name), text);
      spoiled.spoil(home_.file(c.name));
      const std::uintmax_t size = std::filesystem::file_size(home_.file(c.name));
      warnings_->clear();
      Outcome outcome;
      {
        testing_support::FilePermissionsEnforced enforced;
        outcome = c.run();
      }
      EXPECT_TRUE(outcome.defaults) << label;
      EXPECT_FALSE(outcome.saved) << label;
      EXPECT_EQ(outcome.error, std::string(c.name) + " " + spoiled.save_cause +
                                   ", so the change holds for this run only and was not saved")
          << label;
      // One warning, the load's; the saves add none.
      ASSERT_EQ(warnings_->lines().size(), 1u) << label;
      EXPECT_EQ(warnings_->lines().front().text, c.warning_prefix + spoiled.load_cause) << label;
      // Never written over, never copied.
      std::filesystem::permissions(home_.file(c.name), std::filesystem::perms::owner_read);
      EXPECT_EQ(std::filesystem::file_size(home_.file(c.name)), size) << label;
      EXPECT_EQ(readFile(home_.file(c.name)).substr(0, text.size()), text) << label;
      EXPECT_FALSE(std::filesystem::exists(settingsBackupPath(home_.file(c.name)))) << label;
      std::filesystem::remove(home_.file(c.name));
    }
  }
  // A file of just the bound is still read; the zero bytes after its line make a line of no "=", which
  // is skipped.
  writeFile(home_.file("debug_settings.cfg"), "bullet_telegraph=on\n");
  std::filesystem::resize_file(home_.file("debug_settings.cfg"), kMaxSettingsFileBytes);
  DebugSwitches switches(logger_);
  std::string error;
  ASSERT_TRUE(switches.load(error)) << error;
  EXPECT_TRUE(switches.bullet_telegraph);
}

}  // namespace
}  // namespace quorvantile
