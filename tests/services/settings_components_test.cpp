// The input settings, the debug switches and the profile with their real files in a temporary
// configuration home:
// what a load takes from the file, what a save writes, and the user's own file kept aside first.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/config_home.h"
#include "debug_switches.h"
#include "input_settings.h"
#include "log.h"
#include "profile_settings.h"
#include "raylib.h"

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

}  // namespace
}  // namespace quorvantile
