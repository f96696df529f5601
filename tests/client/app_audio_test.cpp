// What the running application sounds like, measured in the mixer's real output through SDL's
// file-writing audio driver, with a sound pack whose files each hold one constant level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app_console_support.h"
#include "app_test_support.h"
#include "client_app.h"
#include "common/audio_test_pack.h"
#include "common/disk_audio_capture.h"
#include "common/file_permissions_enforced.h"
#include "common/temp_directory.h"

namespace quorvantile {
namespace {

using Pack = testing_support::AudioTestPack;
using testing_support::DiskAudioCapture;
using testing_support::SignalLevel;

// The director's bases: music on the title and in practice, and the menu's duck.
constexpr float kTitleMusic = 0.8f;
constexpr float kPracticeMusic = 0.88f;
constexpr float kPracticeUi = 0.95f;
constexpr float kPracticeSfx = 0.95f;
constexpr float kMenuMusicDuck = 0.42f;

int scaled(int level, float gain) { return static_cast<int>(static_cast<float>(level) * gain); }

// Levels match within a little rounding and noise.
void expectLevel(const SignalLevel& level, int expected) {
  EXPECT_TRUE(level.complete);
  EXPECT_NEAR(level.peak, expected, 80 + expected / 40);
}

// The practice rounds here start from this seed, so that their arenas do the same on every run.
constexpr std::uint64_t kRoundSeed = 1;

class AppAudioTest : public ::testing::Test {
 protected:
  // Starts the application on the test pack, after writing `audio_settings` (when given) as the
  // user's saved gains. The state update runs no steps until a test gives it a frame time.
  void start(const char* audio_settings = nullptr, bool with_player_hit = true) {
    Pack::write(assets_.path());
    if (!with_player_hit) {
      std::filesystem::remove(assets_.path() / "audio/sfx/player_hit.wav");
    }
    startOn(assets_.path(), audio_settings);
  }
  // The same on the asset pack at `asset_root`.
  void startOn(const std::filesystem::path& asset_root, const char* audio_settings = nullptr) {
    if (audio_settings != nullptr) {
      testing_support::writeWholeFile(config_home_.file("audio_settings.cfg"), audio_settings);
    }
    app_ = std::make_unique<ClientApp>();
    app_->setAssetRootOverride(asset_root);
    testing_support::StreamCapture streams(config_home_.path());
    const bool started = app_->init();
    streams.stop();
    start_up_errors_ = streams.standardError();
    ASSERT_TRUE(started);
    running_ = true;
    // The tunnel backdrop costs the software rasteriser tens of milliseconds a frame: the flat fill.
    app_->backgroundShader().setPreset(BackgroundPreset::Off);
    app_->setFrameTimeOverride(0.0f);
    ASSERT_TRUE(app_->audioSystem().ready());
  }
  void TearDown() override { stop(); }
  // Shuts the application down; what it wrote on standard error meanwhile is returned.
  std::string stop() {
    if (!running_) {
      return {};
    }
    testing_support::StreamCapture streams(config_home_.path());
    app_->shutdown();
    running_ = false;
    streams.stop();
    return streams.standardError();
  }

  void frame() { app_->tickFrame(); }
  testing_support::ConsoleReply command(const std::string& line) { return testing_support::runAppCommand(*app_, line); }
  void tap(SDL_Scancode scancode) {
    testing_support::tapKey(scancode, [this] { frame(); });
  }
  // The output once whatever a change set off has settled: past the mix's glide (under 0.3 s) and the
  // test cues (0.25 s), with frames running meanwhile.
  SignalLevel settledLevel() {
    return capture_.listen(0.5, 0.15, [this] { frame(); });
  }

  testing_support::TemporaryConfigHome config_home_;
  DiskAudioCapture capture_;
  testing_support::TempDirectory assets_;
  std::unique_ptr<ClientApp> app_;
  bool running_ = false;
  std::string start_up_errors_;
};

TEST_F(AppAudioTest, MusicPlaysOnTheTitleAndIsDuckedWhileTheMenuIsOpen) {
  start();
  // The title opens with its menu.
  expectLevel(settledLevel(), scaled(Pack::kMusic, kTitleMusic * kMenuMusicDuck));
  // "continue" starts practice and closes the menu.
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  expectLevel(settledLevel(), scaled(Pack::kMusic, kPracticeMusic));
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(app_->overlayMenuVisible());
  expectLevel(settledLevel(), scaled(Pack::kMusic, kPracticeMusic * kMenuMusicDuck));
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_FALSE(app_->overlayMenuVisible());
  expectLevel(settledLevel(), scaled(Pack::kMusic, kPracticeMusic));
}

TEST_F(AppAudioTest, TheSoundPageMusicGainSilencesTheMusicAndIsSaved) {
  start();
  for (int row = 0; row < 3; ++row) {
    tap(SDL_SCANCODE_DOWN);
  }
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Sound);
  tap(SDL_SCANCODE_DOWN);  // the music row
  for (int press = 0; press < 25 && app_->audioDirector().userGain(AudioBus::Music) > 0.0f; ++press) {
    tap(SDL_SCANCODE_LEFT);
  }
  EXPECT_EQ(app_->audioDirector().userGain(AudioBus::Music), 0.0f);
  expectLevel(settledLevel(), 0);

  // At the limit a press changes nothing and no navigate cue sounds; a press that changes the gain
  // sounds the cue (the navigate blip at the menu's interface gain) over the music it brings back.
  std::uintmax_t start_position = capture_.position();
  tap(SDL_SCANCODE_LEFT);
  expectLevel(capture_.levelAfter(start_position, 0.04, 0.1, [this] { frame(); }), 0);
  start_position = capture_.position();
  tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(app_->audioDirector().userGain(AudioBus::Music), 0.05f);
  expectLevel(capture_.levelAfter(start_position, 0.08, 0.1, [this] { frame(); }),
              Pack::kEmitterFire + scaled(Pack::kMusic, kTitleMusic * kMenuMusicDuck * 0.05f));
  tap(SDL_SCANCODE_LEFT);

  stop();
  EXPECT_EQ(testing_support::readWholeFile(config_home_.file("audio_settings.cfg")),
            "master=1\nmusic=0\nsfx=1\nui=1\n");
}

TEST_F(AppAudioTest, SettingsThatCannotBeReadOrSavedWarnAndKeepWhatTheyHad) {
  // A gain that is not a number stops the load with a warning; the gain read before it applies, and the
  // one refused never reaches the mixer.
  start("music=0.4\nmaster=nan\nsfx=0.2\n");
  EXPECT_NE(start_up_errors_.find("[warn][audio] Failed to load audio settings: failed to parse audio settings\n"),
            std::string::npos)
      << start_up_errors_;
  EXPECT_EQ(app_->audioDirector().userGain(AudioBus::Music), 0.4f);
  EXPECT_EQ(app_->audioDirector().userGain(AudioBus::Master), 1.0f);
  EXPECT_EQ(app_->audioDirector().userGain(AudioBus::Sfx), 1.0f);
  expectLevel(settledLevel(), scaled(Pack::kMusic, kTitleMusic * kMenuMusicDuck * 0.4f));

  // Nothing can be written beside the old file at shutdown, not even the copy the save keeps of a file it
  // could not read whole: one warning says why nothing was saved, and the old file stays.
  const std::string old_file = testing_support::readWholeFile(config_home_.file("audio_settings.cfg"));
  testing_support::makeFolderReadOnly(config_home_.configDirectory());
  {
    testing_support::FilePermissionsEnforced enforced;
    const std::string logged = stop();
    EXPECT_NE(logged.find("[warn][audio] Failed to save audio settings: could not keep audio_settings.cfg as "
                          "audio_settings.cfg.bak: failed to open backup file, so the change holds for this run "
                          "only and was not saved\n"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("audio settings file"), std::string::npos) << logged;
  }
  EXPECT_EQ(testing_support::readWholeFile(config_home_.file("audio_settings.cfg")), old_file);
}

TEST_F(AppAudioTest, PracticeSoundsEnemyHitsButNotDeathsAndSpeaksTheCountdown) {
  // Music off so cues stand alone; without a player-hit sound, the only gameplay cue practice can
  // sound for a player who only fires is the enemy hit (deaths are kept quiet with two players).
  start("music=0\n", /*with_player_hit=*/false);
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  testing_support::restartRoundWithSeed(*app_, kRoundSeed);
  capture_.waitPast(capture_.position(), 0.4, [this] { frame(); });  // the confirm cue ends

  // Player one holds fire. The update alone (no drawing, no sound) runs on until enemies are being hit
  // and destroyed; then whole frames, one step each, until a frame hits an enemy and one destroys one.
  platform_test::pushKey(SDL_SCANCODE_Z, true);
  app_->setFrameTimeOverride(1.0f / 60.0f);
  frame();
  for (int step = 0; step < 3000 && app_->liveGame().recentAudioFrame().enemy_destroyed_count == 0; ++step) {
    app_->updateAppState();
  }
  std::uintmax_t hit_position = 0;
  std::uintmax_t death_position = 0;
  for (int i = 0; i < 600 && (hit_position == 0 || death_position == 0); ++i) {
    const std::uintmax_t before = capture_.position();
    frame();
    const LiveGameAudioFrame& step = app_->liveGame().recentAudioFrame();
    if (step.enemy_hit_count > 0 && hit_position == 0) {
      hit_position = before;
    }
    if (step.enemy_destroyed_count > 0 && death_position == 0) {
      death_position = before;
    }
  }
  app_->setFrameTimeOverride(0.0f);
  platform_test::pushKey(SDL_SCANCODE_Z, false);
  frame();
  ASSERT_NE(hit_position, 0u) << "no enemy was hit";
  ASSERT_NE(death_position, 0u) << "no enemy was destroyed";
  // Hits sound at the effects gain; other hits of the following steps restart the same cue.
  expectLevel(capture_.levelAfter(hit_position, 0.05, 0.1, [this] { frame(); }), scaled(Pack::kEnemyHit, kPracticeSfx));
  // The death adds nothing: at most the hit cue is still ringing.
  const SignalLevel at_death = capture_.levelAfter(death_position, 0.05, 0.1, [this] { frame(); });
  EXPECT_TRUE(at_death.complete);
  EXPECT_LE(at_death.peak, scaled(Pack::kEnemyHit, kPracticeSfx) + 100);

  // The round runs on (the update alone again) to just before its last ten seconds; then whole frames
  // until "10" is spoken, at the interface gain.
  capture_.waitPast(capture_.position(), 0.4, [this] { frame(); });
  app_->setFrameTimeOverride(0.1f);
  while (app_->practiceRoundFramesRemaining() > 612) {
    app_->updateAppState();
  }
  std::uintmax_t countdown_position = 0;
  for (int i = 0; i < 10 && countdown_position == 0; ++i) {
    const std::uintmax_t before = capture_.position();
    frame();
    if (app_->lastAnnouncedCountdownSeconds() == 10u) {
      countdown_position = before;
    }
  }
  app_->setFrameTimeOverride(0.0f);
  ASSERT_NE(countdown_position, 0u);
  expectLevel(capture_.levelAfter(countdown_position, 0.05, 0.1, [this] { frame(); }),
              scaled(Pack::countdown(10), kPracticeUi));
}

// What the players do in the busiest fight the tests script: both fire all the time, send garbage
// and use their abilities (player one's second is the bomb) whenever they can.
void pressEverythingBothPlayersHave(FrameInput& input) {
  input.hold(KEY_Z).hold(KEY_LEFT_CONTROL);
  for (const int key : {KEY_F, KEY_X, KEY_C, KEY_V, KEY_G, KEY_Q, KEY_E, KEY_R}) {
    input.press(key);
  }
}

TEST_F(AppAudioTest, TheBusiestPracticeFightNeverReachesFullScale) {
  // The real sound pack at the default gains.
  startOn(QV_ASSET_DIR);
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  testing_support::restartRoundWithSeed(*app_, kRoundSeed);
  ASSERT_TRUE(command("rank 255").success);
  ASSERT_TRUE(command("pattern fan_vortex").success);
  ASSERT_TRUE(command("debug_auto_garbage on").success);
  app_->setFrameTimeOverride(1.0f / 60.0f);
  app_->setFrameInputHook(pressEverythingBothPlayersHave);
  frame();
  // The update alone runs the round into the thick of it, waves on screen and emitters from both sides,
  // up to a step where player one's fire hits an enemy: the measured seconds start in a fight, however
  // few frames a loaded machine draws in them.
  for (int step = 0; step < 3000 && (step < 1200 || app_->liveGame().recentAudioFrame().enemy_hit_count == 0); ++step) {
    app_->updateAppState();
  }
  ASSERT_GT(app_->liveGame().recentAudioFrame().enemy_hit_count, 0u);

  // Then whole frames, one step each, until the output holds ten seconds of the fight and abilities,
  // hits taken and hits given have all sounded in it (however slowly the frames run).
  LiveGameAudioFrame heard;
  const auto busy = [&heard] {
    return heard.player_ability_activated_count > 0 && heard.player_hit_count > 0 && heard.enemy_hit_count > 0;
  };
  const std::uintmax_t start_position = capture_.position();
  const std::uintmax_t least_end = start_position + DiskAudioCapture::bytesFor(10.0);
  for (int i = 0; i < 1800 && (capture_.position() < least_end || !busy()); ++i) {
    frame();
    for (const LiveGameState* arena : {&app_->liveGame(), &app_->secondLiveGame()}) {
      const LiveGameAudioFrame& step = arena->recentAudioFrame();
      heard.player_ability_activated_count += step.player_ability_activated_count;
      heard.player_hit_count += step.player_hit_count;
      heard.enemy_hit_count += step.enemy_hit_count;
    }
  }
  app_->setFrameInputHook({});
  app_->setFrameTimeOverride(0.0f);
  const std::uintmax_t end_position = capture_.position();
  ASSERT_GE(end_position, least_end);
  ASSERT_TRUE(busy()) << "abilities " << heard.player_ability_activated_count << ", hits taken "
                      << heard.player_hit_count << ", hits given " << heard.enemy_hit_count;

  std::size_t at_full_scale = 0;
  int peak = 0;
  for (const std::int16_t sample : capture_.samplesBetween(start_position, end_position)) {
    const int level = std::abs(static_cast<int>(sample));
    peak = std::max(peak, level);
    at_full_scale += level >= 32767 ? 1 : 0;
  }
  EXPECT_EQ(at_full_scale, 0u) << "peak " << peak;
  RecordProperty("peak", peak);
  RecordProperty("samples_at_full_scale", static_cast<int>(at_full_scale));
}

}  // namespace
}  // namespace quorvantile
