// Settings files as users keep them: hand-written with comments, broken, behind a symbolic link, or not a
// file at all. The application must not destroy them or hang on them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "client_app.h"
#include "common/file_permissions_enforced.h"
#include "common/temp_directory.h"
#include "debug_settings.h"
#include "file_replace.h"
#include "input_config.h"
#include "settings_file.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::StreamCapture;
using testing_support::writeWholeFile;

// Each test gets its own temporary config home, and every settings file is placed in it by name.
class UserSettingsFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path configFile(const char* name) const { return config_home_.file(name); }

  // Start-up and shutdown of a whole application, with the streams captured; a console command typed
  // in between when one is given.
  void runOnce(const std::string& command = {}) {
    // The capture starts before the application is constructed and stops only after the inner
    // block has destroyed it. That way standard_error_ holds the start-up load warnings, those of
    // the command, and those of the shutdown save.
    StreamCapture capture(config_home_.path());
    // Cleared first, so a run without a command leaves no answer from an earlier run.
    command_output_.clear();
    {
      ClientApp app;
      ASSERT_TRUE(app.init());
      app.tickFrame();
      if (!command.empty()) {
        command_output_ = testing_support::runConsoleCommand(app, command);
      }
      app.shutdown();
    }
    capture.stop();
    // Only standard error is kept, because every warning the tests look for is written there.
    standard_error_ = capture.standardError();
  }

  testing_support::TemporaryConfigHome config_home_;
  std::string standard_error_;
  // What the console answered to the command of the last run.
  std::vector<std::string> command_output_;
};

// How many times `text` occurs in `in`.
std::size_t occurrences(const std::string& in, const std::string& text) {
  std::size_t count = 0;
  // Each search restarts one past the last match, so overlapping occurrences count: "aa" occurs
  // twice in "aaa".
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(UserSettingsFilesTest, AFileTheSaveWouldLoseIsKeptAsBakWithAWarning) {
  // The channel is the log channel that appears in the warning's tag, such as "[warn][audio]".
  struct Case {
    const char* name;
    const char* text;
    const char* channel;
    // The profile is saved only when the nickname is set.
    const char* command = "";
  };
  // The input config exactly as the application formats it for the default controls. It is used
  // below as a file that needs no backup.
  const std::string written_input = formatInputConfig(InputConfigSnapshot{captureInputConfigSnapshot(
      ControlMap(), ControlMap(true), defaultPlayerTwoGamepadConfig(), kDefaultPlayerPrimaryShot)});
  // Each text is one that the application's own save would not reproduce. That covers a comment, a
  // value it rejects, extra spaces, a missing key, or extra or blank lines in the profile.
  for (const Case c :
       {Case{"debug_settings.cfg", "# my switches\ninput_display = maybe\nbullet_telegraph = on\n", "debug"},
        Case{"debug_settings.cfg", "# comments only survive aside\ninput_display=on\n", "debug"},
        Case{"input_config.txt", "# my keys\np1.primary = q\n", "input"},
        Case{"audio_settings.cfg", "# quiet evenings\nmaster=0.5\nmusic=loud\n", "audio"},
        Case{"audio_settings.cfg", "master = 0.50\nmusic=0.25\nsfx=1\nui=1\n", "audio"},
        Case{"audio_settings.cfg", "master=0.5\n", "audio"},
        Case{"profile.txt", "  ace  \nmy second line\n", "profile", "nick bolt"},
        Case{"profile.txt", "\nace\n", "profile", "nick bolt"}}) {
    // Any backup from an earlier case is removed first, so only this run can produce the one
    // checked below.
    std::filesystem::remove(settingsBackupPath(configFile(c.name)));
    writeWholeFile(configFile(c.name), c.text);
    runOnce(c.command);
    // The backup holds the user's text byte for byte, the warning names the file and its .bak, and
    // the file itself was rewritten.
    EXPECT_EQ(readWholeFile(settingsBackupPath(configFile(c.name))), c.text) << c.name;
    EXPECT_NE(
        standard_error_.find(std::string("[warn][") + c.channel + "] kept your " + c.name + " as " + c.name + ".bak"),
        std::string::npos)
        << standard_error_;
    EXPECT_NE(readWholeFile(configFile(c.name)), c.text) << "a new file was written";
    // Removed, so the next case writes onto a missing file rather than one this run saved.
    std::filesystem::remove(configFile(c.name));
  }
  // The user's key binding survived into the new file.
  writeWholeFile(configFile("input_config.txt"), "# my keys\np1.primary = q\n");
  runOnce();
  // The binding is saved as "p1.primary=Q": the key upper-cased, the spaces and the comment gone.
  EXPECT_NE(readWholeFile(configFile("input_config.txt")).find("p1.primary=Q\n"), std::string::npos);

  // The user's gains survived into the new audio settings file.
  writeWholeFile(configFile("audio_settings.cfg"), "# quiet\nmaster = 0.5\n");
  runOnce();
  // Master keeps its 0.5, and the gains the file lacked are written as 1.
  EXPECT_EQ(readWholeFile(configFile("audio_settings.cfg")), "master=0.5\nmusic=1\nsfx=1\nui=1\n");

  // A file exactly as the application writes it is nobody's handiwork: no backup, no warning.
  struct Written {
    const char* name;
    std::string text;
    const char* command;
  };
  // Files already in the application's exact form: the run may rewrite them but must keep no
  // backup and warn about none.
  for (const Written& w : {Written{"input_config.txt", written_input, ""},
                           Written{"audio_settings.cfg", "master=0.5\nmusic=1\nsfx=0.25\nui=1\n", ""},
                           Written{"profile.txt", "ace\n", "nick bolt"}}) {
    std::filesystem::remove(settingsBackupPath(configFile(w.name)));
    writeWholeFile(configFile(w.name), w.text);
    runOnce(w.command);
    EXPECT_FALSE(std::filesystem::exists(settingsBackupPath(configFile(w.name)))) << w.name;
    EXPECT_EQ(standard_error_.find(std::string("kept your ") + w.name), std::string::npos) << standard_error_;
  }
  // "ace\n" in written form was replaced by the nickname set in the run, with no backup.
  EXPECT_EQ(readWholeFile(configFile("profile.txt")), "bolt\n");
}

TEST_F(UserSettingsFilesTest, ASymbolicLinkIsSavedThroughToItsTarget) {
  testing_support::TempDirectory dotfiles;
  const std::filesystem::path target = dotfiles.path() / "quorvantile-debug.cfg";
  writeWholeFile(target, formatDebugSettings(DebugSettingsSnapshot{}));
  // The parent of any file name in the config home is its config directory. It must exist before a
  // link can be made in it.
  std::filesystem::create_directories(configFile("x").parent_path());
  std::filesystem::create_symlink(target, configFile("debug_settings.cfg"));

  DebugSettingsSnapshot on;
  on.bullet_telegraph_enabled = true;
  std::string error;
  // A direct save through the link must leave the link in place and write the formatted settings
  // into its target.
  ASSERT_TRUE(DebugSettingsStore{}.save(configFile("debug_settings.cfg"), on, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(configFile("debug_settings.cfg")));
  EXPECT_EQ(readWholeFile(target), formatDebugSettings(on));

  // A relative link, two links deep, through the application's own save at shutdown.
  std::filesystem::remove(configFile("debug_settings.cfg"));
  std::filesystem::create_symlink(target, configFile("real.cfg"));
  // The second link is relative, "real.cfg", so it resolves inside the config directory to the
  // first link, which in turn leads to the target.
  std::filesystem::create_symlink("real.cfg", configFile("debug_settings.cfg"));
  runOnce();
  EXPECT_TRUE(std::filesystem::is_symlink(configFile("debug_settings.cfg")));
  EXPECT_TRUE(std::filesystem::is_symlink(configFile("real.cfg")));
  // Through two links the application loaded the telegraph setting and saved it back to the same
  // target.
  EXPECT_EQ(readWholeFile(target), formatDebugSettings(on));
}

TEST_F(UserSettingsFilesTest, ANamedPipeIsSkippedWithAWarningAndNeverReplaced) {
  std::filesystem::create_directories(config_home_.configDirectory());
  for (const char* name :
       {"debug_settings.cfg", "input_config.txt", "profile.txt", "console_history.txt", "audio_settings.cfg"}) {
    // Opening a named pipe for reading waits until some writer opens it. A load that opened these
    // pipes without first checking the file's kind would never return.
    ASSERT_EQ(mkfifo(configFile(name).c_str(), 0600), 0) << name;
  }
  runOnce();  // returns at all: no load waited for a writer
  for (const char* line : {"[warn][debug] Failed to load debug settings: debug settings file is not a regular file",
                           "[warn][input] Failed to load input config: input config file is not a regular file",
                           "[warn][profile] Failed to load client profile: profile file is not a regular file",
                           "[warn][console] console history file is not a regular file"}) {
    EXPECT_NE(standard_error_.find(line), std::string::npos) << line << "\n" << standard_error_;
  }
  // These two files, which a save would write, must still be pipes after the shutdown save.
  for (const char* name : {"debug_settings.cfg", "input_config.txt"}) {
    EXPECT_TRUE(std::filesystem::is_fifo(configFile(name))) << name << " was replaced";
  }
}

TEST_F(UserSettingsFilesTest, AFileThatCannotBeReadIsWarnedAboutOnceAndNeverWrittenOver) {
  struct Case {
    const char* name;
    const char* warning;          // the one warning of the run that names the file
    const char* command;          // a command whose success would save the file
    // False where there is no command, or where the command's answer is not about saving.
    bool answers_unsaved = true;  // the command's answer says the save was skipped
  };
  for (const Case c : {Case{"audio_settings.cfg",
                            "[warn][audio] Failed to load audio settings: audio settings file cannot be read: "
                            "Permission denied; it is left as it is\n",
                            "", false},
                       Case{"input_config.txt",
                            "[warn][input] Failed to load input config: input config file cannot be read: "
                            "Permission denied; it is left as it is\n",
                            "bind primary q"},
                       Case{"debug_settings.cfg",
                            "[warn][debug] Failed to load debug settings: debug settings file cannot be read: "
                            "Permission denied; it is left as it is\n",
                            "bullet_telegraph on"},
                       Case{"profile.txt",
                            "[warn][profile] Failed to load client profile: profile file cannot be read: "
                            "Permission denied; it is left as it is\n",
                            "nick bolt"},
                       Case{"console_history.txt",
                            "[warn][console] console history file cannot be read: "
                            "Permission denied; it is left as it is\n",
                            "version", false}}) {
    // A text unique to each file, so the check below tells this file's content from any other.
    const std::string text = std::string("# the user's own ") + c.name + "\n";
    writeWholeFile(configFile(c.name), text);
    // With all permissions removed, both the load and any save must fail. FilePermissionsEnforced
    // is held only for the run.
    std::filesystem::permissions(configFile(c.name), std::filesystem::perms::none);
    {
      testing_support::FilePermissionsEnforced enforced;
      runOnce(c.command);
    }
    // The permissions are unchanged as well: nothing reset them in order to read or write the
    // file.
    EXPECT_EQ(std::filesystem::status(configFile(c.name)).permissions(), std::filesystem::perms::none) << c.name;
    EXPECT_EQ(readWholeFile(configFile(c.name)), text) << c.name;
    EXPECT_FALSE(std::filesystem::exists(settingsBackupPath(configFile(c.name)))) << c.name;
    const std::size_t first = standard_error_.find(c.warning);
    EXPECT_NE(first, std::string::npos) << c.name << "\n" << standard_error_;
    // Once: no save warns about it again, at a command or at shutdown, and nothing is kept aside.
    std::size_t warnings = 0;
    // Every "cannot be read" in the whole run is counted, not only this file's warning. A repeat
    // at the command's save or at shutdown would make two.
    for (std::size_t at = standard_error_.find("cannot be read"); at != std::string::npos;
         at = standard_error_.find("cannot be read", at + 1)) {
      ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << standard_error_;
    EXPECT_EQ(standard_error_.find("Failed to save"), std::string::npos) << standard_error_;
    EXPECT_EQ(standard_error_.find("keep"), std::string::npos) << standard_error_;
    // The console answer must say the change was not saved, with the file's name and the reason.
    if (c.answers_unsaved) {
      EXPECT_EQ(command_output_, std::vector<std::string>{std::string(c.name) +
                                                          " could not be read at start-up, so the change holds for "
                                                          "this run only and was not saved"})
          << c.command;
    }
    std::filesystem::remove(configFile(c.name));
  }
}

TEST_F(UserSettingsFilesTest, AFileLargerThanAnySettingsFileIsWarnedAboutOnceAndLeftAsItIs) {
  struct Case {
    const char* name;
    const char* warning;  // the load's warning, up to the cause
    const char* command;  // a command whose success would save the file
  };
  // The cause of the warning, used both in the load's warning and in the command's answer.
  const std::string larger = "is larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
  for (const Case c :
       {Case{"audio_settings.cfg", "[warn][audio] Failed to load audio settings: audio settings file ", ""},
        Case{"input_config.txt", "[warn][input] Failed to load input config: input config file ",
             "equipment_select primary_shot wide"},
        Case{"debug_settings.cfg", "[warn][debug] Failed to load debug settings: debug settings file ",
             "input_display on"},
        Case{"debug_settings.cfg", "[warn][debug] Failed to load debug settings: debug settings file ",
             "debug_auto_garbage on"},
        Case{"profile.txt", "[warn][profile] Failed to load client profile: profile file ", "nick bolt"}}) {
    const std::string text = "# the user's own settings\n";
    writeWholeFile(configFile(c.name), text);
    // Sparse: one byte over the bound takes no room on disk.
    std::filesystem::resize_file(configFile(c.name), kMaxSettingsFileBytes + 1);
    runOnce(c.command);
    // Exactly one load warning, ending in the bound in bytes and "; it is left as it is".
    EXPECT_EQ(occurrences(standard_error_, c.warning + larger + "; it is left as it is\n"), 1u) << c.name << "\n"
                                                                                                << standard_error_;
    // No save warns about it again, at the command or at shutdown, and nothing is kept aside.
    EXPECT_EQ(standard_error_.find("Failed to save"), std::string::npos) << standard_error_;
    EXPECT_EQ(standard_error_.find("kept your"), std::string::npos) << standard_error_;
    // Only cases with a command have an answer to check; the audio case has none.
    if (*c.command != '\0') {
      EXPECT_EQ(command_output_, std::vector<std::string>{std::string(c.name) + " " + larger +
                                                          ", so the change holds for this run only and was not saved"})
          << c.command;
    }
    // The file keeps its size of one byte over the bound, and its first bytes still hold the
    // user's text, so nothing truncated or rewrote it.
    EXPECT_EQ(std::filesystem::file_size(configFile(c.name)), kMaxSettingsFileBytes + 1) << c.name;
    EXPECT_EQ(readWholeFile(configFile(c.name)).substr(0, text.size()), text) << c.name;
    EXPECT_FALSE(std::filesystem::exists(settingsBackupPath(configFile(c.name)))) << c.name;
    std::filesystem::remove(configFile(c.name));
  }
}

}  // namespace
}  // namespace quorvantile
