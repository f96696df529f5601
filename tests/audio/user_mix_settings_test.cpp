// The user's gains with their real file in a temporary configuration home, as start-up and shutdown
// take them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/user_mix_settings.h"
#include "common/config_home.h"
#include "common/temp_directory.h"
#include "log.h"
#include "settings_file.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::writeWholeFile;

// The load applies master=0.5 and then stops at "music=loud", so sfx=0.25 after it is never read
// and sfx keeps its default. Saving that mix first copies the hand-written file to its backup
// path, then writes all four gains. Two warnings are logged in order: the load failure, then the
// backup notice.
TEST(UserMixSettings, AFileThatStopsAtABadValueGivesTheGainsBeforeItWarnsAndIsKeptAsideBeforeTheSave) {
  testing_support::TemporaryConfigHome home;
  Logger logger;
  const auto warnings = std::make_shared<ConsoleBufferSink>(LogLevel::Warning);
  logger.addSink(warnings);
  const std::string hand_written = "master=0.5\nmusic=loud\nsfx=0.25\n";
  writeWholeFile(home.file("audio_settings.cfg"), hand_written);

  UserMixSettings settings(logger);
  const AudioMixSnapshot mix = settings.loadOrWarn();
  EXPECT_EQ(mix.master_gain, 0.5f);
  EXPECT_EQ(mix.sfx_gain, AudioMixSnapshot{}.sfx_gain);
  settings.saveOrWarn(mix);

  EXPECT_EQ(readWholeFile(settingsBackupPath(home.file("audio_settings.cfg"))), hand_written);
  // Music and sfx come out as 1, the defaults the failed load left in place.
  EXPECT_EQ(readWholeFile(home.file("audio_settings.cfg")), "master=0.5\nmusic=1\nsfx=1\nui=1\n");
  ASSERT_EQ(warnings->lines().size(), 2u);
  EXPECT_EQ(warnings->lines()[0].text, "[warn][audio] Failed to load audio settings: failed to parse audio settings");
  EXPECT_EQ(warnings->lines()[1].text,
            "[warn][audio] kept your audio_settings.cfg as audio_settings.cfg.bak before writing a new one");
}

// An over-size file is neither parsed nor replaced: the load returns the default gains, and
// `persist` refuses with an error naming the bound. `saveOrWarn` writes nothing, makes no backup
// and adds no warning, so the load's warning is the only one.
TEST(UserMixSettings, AFileLargerThanAnySettingsFileGivesTheDefaultGainsAndIsNeverWrittenOverOrCopied) {
  testing_support::TemporaryConfigHome home;
  Logger logger;
  const auto warnings = std::make_shared<ConsoleBufferSink>(LogLevel::Warning);
  logger.addSink(warnings);
  const std::filesystem::path file = home.file("audio_settings.cfg");
  writeWholeFile(file, "master=0.5\n");
  // Sparse: one byte over the bound takes no room on disk.
  std::filesystem::resize_file(file, kMaxSettingsFileBytes + 1);

  UserMixSettings settings(logger);
  AudioMixSnapshot mix = settings.loadOrWarn();
  EXPECT_EQ(mix.master_gain, AudioMixSnapshot{}.master_gain);
  mix.music_gain = 0.25f;
  std::string error;
  EXPECT_FALSE(settings.persist(mix, error));
  EXPECT_EQ(error, "audio_settings.cfg is larger than " + std::to_string(kMaxSettingsFileBytes) +
                       " bytes, so the change holds for this run only and was not saved");
  settings.saveOrWarn(mix);

  // The size and first line stay the same, so nothing was written over the file.
  EXPECT_EQ(std::filesystem::file_size(file), kMaxSettingsFileBytes + 1);
  EXPECT_EQ(readWholeFile(file).substr(0, 11), "master=0.5\n");
  EXPECT_FALSE(std::filesystem::exists(settingsBackupPath(file)));
  ASSERT_EQ(warnings->lines().size(), 1u);
  EXPECT_EQ(warnings->lines()[0].text,
            "[warn][audio] Failed to load audio settings: audio settings file is larger than " +
                std::to_string(kMaxSettingsFileBytes) + " bytes; it is left as it is");
}

}  // namespace
}  // namespace quorvantile
