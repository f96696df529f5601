/*
 * Tests `AudioSystem` on the mixer's real output, recorded by `DiskAudioCapture`, using a
 * generated pack whose cue levels come from `AudioTestPack` constants. The fixture writes the pack
 * into a temporary asset directory and inits the system on it. `levelOf` records the capture
 * position, plays the cues, measures the peak while `pump` drives `update`, then waits for the
 * cues to end so the next case starts quiet. Other tests cover init without a device and the pure
 * mapping `gameplayCuesForFrame` from a step's event counts and arena context to cue slots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "audio/audio_system.h"
#include "common/audio_test_pack.h"
#include "common/disk_audio_capture.h"
#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile {
namespace {

using testing_support::DiskAudioCapture;
using testing_support::SignalLevel;
using testing_support::TempDirectory;

using Pack = testing_support::AudioTestPack;
// Short names for the pack's per-file peak levels, used as expected values below.
constexpr int kMusicLevel = Pack::kMusic;
constexpr int kEmitterFireLevel = Pack::kEmitterFire;
constexpr int kFieldLevel = Pack::kField;
constexpr int kPlayerHitLevel = Pack::kPlayerHit;
constexpr int kEnemyHitLevel = Pack::kEnemyHit;
constexpr int kEnemyDeathLevel = Pack::kEnemyDeath;
constexpr int kBossDeathLevel = Pack::kBossDeath;
constexpr int countdownLevel(unsigned value) { return Pack::countdown(value); }
constexpr double kCueSeconds = Pack::kTestCueSeconds;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void writeTestPack(const std::filesystem::path& root) { Pack::write(root); }

// Levels match within the rounding of the mixer's 128 volume steps and a little noise.
void expectLevel(const SignalLevel& level, int expected) {
  EXPECT_TRUE(level.complete);
  // The tolerance grows with the level: an expected 5000 allows ±160, and an expected 0 allows
  // ±60.
  EXPECT_NEAR(level.peak, expected, 60 + expected / 50);
}

class AudioSystemTest : public ::testing::Test {
 protected:
  // Every test ends with the device closed, including tests whose init failed or that already shut
  // down.
  void TearDown() override { audio_.shutdown(); }

  void initWithPack() {
    writeTestPack(assets_.path());
    std::string error;
    ASSERT_TRUE(audio_.init(assets_.path(), error)) << error;
    EXPECT_TRUE(error.empty());
  }

  // The level while `play` sounds: measured inside the cues' length, then waits for them to end.
  SignalLevel levelOf(const std::function<void()>& play) {
    // The position is taken before `play`, so the measurement window is relative to the moment the
    // cues start.
    const std::uintmax_t start = capture_.position();
    play();
    const SignalLevel level = capture_.levelAfter(start, 0.06, 0.1, pump());
    // Frames keep running until `kCueSeconds` plus 0.1 s past `start`, so a cue from this case
    // cannot add to the next.
    capture_.waitPast(start, kCueSeconds + 0.1, pump());
    return level;
  }

  std::function<void()> pump() {
    // Each pump call advances the system by one 60 Hz frame.
    return [this] { audio_.update(1.0f / 60.0f); };
  }

  DiskAudioCapture capture_;
  TempDirectory assets_;
  AudioSystem audio_;
};

// An empty asset directory is not an error: init succeeds with every slot empty.
TEST_F(AudioSystemTest, EmptyAssetDirectoryGivesAReadySystemThatStaysSilent) {
  std::string error = "stale";
  ASSERT_TRUE(audio_.init(assets_.path(), error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(audio_.ready());
  for (std::size_t slot = 0; slot < kAudioCueSlotCount; ++slot) {
    EXPECT_FALSE(audio_.hasCue(static_cast<AudioCueSlot>(slot))) << slot;
  }
  // The loop goes one value past the last slot (`<=`), so an out-of-range countdown also reports
  // no cue.
  for (unsigned value = 0; value <= kCountdownSlotCount; ++value) {
    EXPECT_FALSE(audio_.hasCountdownCue(value)) << value;
  }
  const SignalLevel level = levelOf([this] {
    audio_.playMenuNavigate();
    audio_.playMenuConfirm();
    audio_.playBossDeath();
    audio_.playCountdownValue(3);
    audio_.processGameplayAudioFrame({1, 1, 1, 1, 1, 1, 1}, {});
  });
  EXPECT_TRUE(level.complete);
  EXPECT_EQ(level.peak, 0);
}

TEST_F(AudioSystemTest, MusicStartsAtInitLoopsAndFollowsTheMix) {
  initWithPack();
  EXPECT_TRUE(audio_.hasCue(AudioCueSlot::BgmMainLoop));
  // The loop is 0.5 s long: a second of output shows it never runs dry.
  const SignalLevel looping = capture_.listen(0.1, 1.0, pump());
  expectLevel(looping, kMusicLevel);

  struct Case {
    AudioMixSnapshot mix;
    int expected;
  };
  // Traced: master 0.5 × music 1 gives half the level, as does master 1 × music 0.5. Music 1.7
  // clamps to full level and -0.5 clamps to silence. NaN in either gain silences the music.
  const Case cases[] = {
      {{1.0f, 0.5f, 1.0f, 1.0f}, kMusicLevel / 2},
      {{0.5f, 1.0f, 0.0f, 0.0f}, kMusicLevel / 2},  // the master gain reaches the music through the device
      {{1.0f, 0.0f, 1.0f, 1.0f}, 0},
      {{1.0f, 1.7f, 1.0f, 1.0f}, kMusicLevel},
      {{1.0f, -0.5f, 1.0f, 1.0f}, 0},
      // Gains that are not numbers silence their bus instead of reaching the mixer.
      {{kNaN, 1.0f, 1.0f, 1.0f}, 0},
      {{1.0f, kNaN, 1.0f, 1.0f}, 0},
      {{1.0f, 1.0f, 1.0f, 1.0f}, kMusicLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.mix.master_gain << " music " << c.mix.music_gain);
    audio_.setMix(c.mix);
    expectLevel(capture_.listen(0.08, 0.1, pump()), c.expected);
  }
}

TEST_F(AudioSystemTest, EachCuePlaysItsOwnFileAtItsBusGain) {
  initWithPack();
  // Music off; effects and interface cues at different gains so a cue on the wrong bus shows.
  audio_.setMix({1.0f, 0.0f, 0.5f, 0.25f});
  struct Case {
    const char* name;
    std::function<void(AudioSystem&)> play;
    int expected;
  };
  // Countdown 11 has no slot and stays silent; the last case sums three overlapping cues from one
  // file: 1/2 + 1/2 + 1/4 of its level.
  const Case cases[] = {
      {"menu navigate", [](AudioSystem& a) { a.playMenuNavigate(); }, kEmitterFireLevel / 4},
      {"menu confirm", [](AudioSystem& a) { a.playMenuConfirm(); }, kFieldLevel / 4},
      {"player shot", [](AudioSystem& a) { a.playPlayerShot(); }, kEmitterFireLevel / 2},
      {"ability", [](AudioSystem& a) { a.playPlayerAbilityActivate(); }, kFieldLevel / 2},
      {"player hit", [](AudioSystem& a) { a.playPlayerHit(); }, kPlayerHitLevel / 2},
      {"pickup", [](AudioSystem& a) { a.playPickupCollect(); }, kFieldLevel / 2},
      {"enemy hit", [](AudioSystem& a) { a.playEnemyHit(); }, kEnemyHitLevel / 2},
      {"emitter fire", [](AudioSystem& a) { a.playEmitterFire(); }, kEmitterFireLevel / 2},
      {"enemy death", [](AudioSystem& a) { a.playEnemyDeath(); }, kEnemyDeathLevel / 2},
      {"boss death", [](AudioSystem& a) { a.playBossDeath(); }, kBossDeathLevel / 2},
      {"countdown 0", [](AudioSystem& a) { a.playCountdownValue(0); }, countdownLevel(0) / 4},
      {"countdown 10", [](AudioSystem& a) { a.playCountdownValue(10); }, countdownLevel(10) / 4},
      {"countdown 11", [](AudioSystem& a) { a.playCountdownValue(11); }, 0},
      // Cues that share a file are separate sounds and ring together.
      {"shot with emitter fire and navigate",
       [](AudioSystem& a) {
         a.playPlayerShot();
         a.playEmitterFire();
         a.playMenuNavigate();
       },
       kEmitterFireLevel / 2 + kEmitterFireLevel / 2 + kEmitterFireLevel / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectLevel(levelOf([&] { c.play(audio_); }), c.expected);
  }
  EXPECT_TRUE(audio_.hasCountdownCue(10));
  EXPECT_FALSE(audio_.hasCountdownCue(11));
}

TEST_F(AudioSystemTest, GameplayFramesSoundTheCuesTheirArenaMayPlay) {
  initWithPack();
  audio_.setMix({1.0f, 0.0f, 1.0f, 1.0f});
  // Counts are in the order ability, shot, player hit, pickup, enemy hit, enemy deaths, emitter
  // shots, matching the cue order in `GameplayCues`.
  const LiveGameAudioFrame everything{1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const char* name;
    LiveGameAudioFrame frame;
    GameplayAudioContext context;
    int expected;
  };
  // The primary arena alone hears every cue. Ability and pickup both use the field file (×2), and
  // shot and emitter fire both use the emitter file (×2). The other arena contexts keep only the
  // subsets that `GameplayCues` lists. Three deaths sound at one death's level.
  const Case cases[] = {
      {"own arena alone",
       everything,
       {GameplayAudioSource::LocalPrimary, false},
       kFieldLevel * 2 + kEmitterFireLevel * 2 + kPlayerHitLevel + kEnemyHitLevel + kEnemyDeathLevel},
      {"second local arena",
       everything,
       {GameplayAudioSource::LocalSecondary, true},
       kFieldLevel + kPlayerHitLevel + kEnemyHitLevel},
      {"own arena with two local players",
       everything,
       {GameplayAudioSource::LocalPrimary, true},
       kFieldLevel + kPlayerHitLevel + kEnemyHitLevel},
      {"delayed copy",
       everything,
       {GameplayAudioSource::Remote, false},
       kEmitterFireLevel * 2 + kFieldLevel + kEnemyHitLevel + kEnemyDeathLevel},
      {"remote with two local players", everything, {GameplayAudioSource::Remote, true}, kEnemyHitLevel},
      {"enemy death alone", {0, 0, 0, 0, 0, 3, 0}, {}, kEnemyDeathLevel},
      {"quiet step", {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectLevel(levelOf([&] { audio_.processGameplayAudioFrame(c.frame, c.context); }), c.expected);
  }
}

TEST_F(AudioSystemTest, MissingAndBrokenFilesLeaveOnlyTheirSlotsSilent) {
  writeTestPack(assets_.path());
  // One cue file is removed, one is replaced by bytes that are not a valid wave, and one countdown
  // file is removed; init still succeeds.
  std::filesystem::remove(assets_.path() / "audio/sfx/player_hit.wav");
  testing_support::writeWholeFile(assets_.path() / "audio/sfx/enemy_death.wav", "RIFF not really a wave");
  std::filesystem::remove(assets_.path() / countdownAudioAssetPath(4));
  std::string error;
  ASSERT_TRUE(audio_.init(assets_.path(), error));
  EXPECT_FALSE(audio_.hasCue(AudioCueSlot::PlayerHit));
  EXPECT_FALSE(audio_.hasCue(AudioCueSlot::EnemyDeath));
  EXPECT_FALSE(audio_.hasCountdownCue(4));
  EXPECT_TRUE(audio_.hasCountdownCue(5));
  for (AudioCueSlot slot : {AudioCueSlot::BgmMainLoop, AudioCueSlot::UiNavigate, AudioCueSlot::UiConfirm,
                            AudioCueSlot::PlayerShot, AudioCueSlot::PlayerAbilityActivate, AudioCueSlot::PickupCollect,
                            AudioCueSlot::EnemyHit, AudioCueSlot::EmitterFire, AudioCueSlot::BossDeath}) {
    EXPECT_TRUE(audio_.hasCue(slot)) << static_cast<int>(slot);
  }
  audio_.setMix({1.0f, 0.0f, 1.0f, 1.0f});
  // The frame asks for player hit, enemy hit and a death, but only the enemy hit has a loaded
  // file, so only its level is heard.
  expectLevel(levelOf([this] { audio_.processGameplayAudioFrame({0, 0, 1, 0, 1, 1, 0}, {}); }), kEnemyHitLevel);
}

TEST_F(AudioSystemTest, InitTwiceReloadsAndShutdownTwiceIsHarmless) {
  audio_.setMix({1.0f, 0.0f, 0.0f, 0.0f});  // before init: only stored, then replaced by init's full mix
  initWithPack();
  std::string error;
  // A second init on a running system reloads the cues while keeping a single music stream.
  ASSERT_TRUE(audio_.init(assets_.path(), error));
  EXPECT_TRUE(audio_.hasCue(AudioCueSlot::EnemyHit));
  // One music stream at full level, not two layered ones.
  expectLevel(capture_.listen(0.1, 0.2, pump()), kMusicLevel);

  // Shutdown clears readiness and every cue slot; calling it again does nothing more.
  audio_.shutdown();
  audio_.shutdown();
  EXPECT_FALSE(audio_.ready());
  EXPECT_FALSE(audio_.hasCue(AudioCueSlot::BgmMainLoop));
  EXPECT_FALSE(audio_.hasCountdownCue(0));
  // Closed: everything is a no-op.
  audio_.setMix({});
  audio_.playEnemyHit();
  audio_.playCountdownValue(1);
  audio_.update(1.0f / 60.0f);

  // After shutdown the same object can be initialised again, and the music returns.
  ASSERT_TRUE(audio_.init(assets_.path(), error));
  expectLevel(capture_.listen(0.1, 0.2, pump()), kMusicLevel);
}

// The first step of a firing player's arena in which an enemy is destroyed.
LiveGameAudioFrame firstStepWithAnEnemyDeath() {
  // Seed 7 makes the arena deterministic. It runs fixed steps with fire held, up to 20000 of them,
  // and returns the first step that destroyed an enemy. If none does, it records a test failure
  // and returns an empty frame.
  LiveGameState arena = startArena(ArenaStart{.seed = 7});
  LiveGameInput firing;
  firing.firing = true;
  for (int frame = 0; frame < 20000; ++frame) {
    arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, firing);
    if (arena.recentAudioFrame().enemy_destroyed_count > 0) {
      return arena.recentAudioFrame();
    }
  }
  ADD_FAILURE() << "no enemy was destroyed";
  return {};
}

TEST_F(AudioSystemTest, AStepWithAnEnemyDeathAddsTheDeathCue) {
  initWithPack();
  audio_.setMix({1.0f, 0.0f, 1.0f, 1.0f});
  const LiveGameAudioFrame with_death = firstStepWithAnEnemyDeath();
  // The copy differs only in its death count, so the difference in peak isolates the death cue.
  LiveGameAudioFrame without_death = with_death;
  without_death.enemy_destroyed_count = 0;
  const GameplayAudioContext alone{GameplayAudioSource::LocalPrimary, false};
  const auto levelOfStep = [&](const LiveGameAudioFrame& step, GameplayAudioContext context) {
    return levelOf([&] { audio_.processGameplayAudioFrame(step, context); }).peak;
  };
  // Alone in the primary arena, the peak rises by about one death cue's level, within 150.
  EXPECT_NEAR(levelOfStep(with_death, alone) - levelOfStep(without_death, alone), kEnemyDeathLevel, 150);
  // With two local players sharing the screen, deaths stay quiet.
  const GameplayAudioContext two_players{GameplayAudioSource::LocalPrimary, true};
  EXPECT_NEAR(levelOfStep(with_death, two_players), levelOfStep(without_death, two_players), 100);
}

TEST(AudioSystemWithoutDevice, InitFailsAndEverythingStaysANoOp) {
  // The driver variable names a driver that does not exist, for this scope only, so opening the
  // device fails.
  testing_support::ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  TempDirectory assets;
  writeTestPack(assets.path());
  AudioSystem audio;
  audio.setMix({0.5f, 0.5f, 0.5f, 0.5f});
  std::string error;
  // The mix set before init and every later call must stay harmless on a system whose init failed.
  EXPECT_FALSE(audio.init(assets.path(), error));
  EXPECT_EQ(error, "audio device unavailable");
  EXPECT_FALSE(audio.ready());
  EXPECT_FALSE(audio.hasCue(AudioCueSlot::BgmMainLoop));
  audio.playMenuConfirm();
  audio.processGameplayAudioFrame({1, 1, 1, 1, 1, 1, 1}, {});
  audio.update(0.1f);
  audio.shutdown();
}

// The mapping is pure and needs no device. Each kind gives at most one cue, except emitter fire
// and enemy deaths. Those give one cue for a count of 1 and two cues for any larger count (5 or 9
// still give two). Cues come in a fixed play order.
TEST(GameplayCues, OneStepGivesEachCueOnceAndRepeatsOnlyEmitterFireAndEnemyDeaths) {
  using S = AudioCueSlot;
  struct Case {
    const char* name;
    LiveGameAudioFrame frame;
    GameplayAudioContext context;
    std::vector<AudioCueSlot> expected;
  };
  const Case cases[] = {
      {"nothing happened", {}, {}, {}},
      {"five emitter shots", {0, 0, 0, 0, 0, 0, 5}, {}, {S::EmitterFire, S::EmitterFire}},
      {"one emitter shot", {0, 0, 0, 0, 0, 0, 1}, {}, {S::EmitterFire}},
      {"three enemy hits", {0, 0, 0, 0, 3, 0, 0}, {}, {S::EnemyHit}},
      {"two kills", {0, 0, 0, 0, 0, 2, 0}, {}, {S::EnemyDeath, S::EnemyDeath}},
      {"many shots, hits and pickups",
       {4, 2, 3, 2, 0, 0, 0},
       {},
       {S::PlayerAbilityActivate, S::PlayerShot, S::PlayerHit, S::PickupCollect}},
      {"everything, in play order",
       {1, 1, 1, 1, 1, 9, 9},
       {},
       {S::PlayerAbilityActivate, S::PlayerShot, S::PlayerHit, S::PickupCollect, S::EnemyHit, S::EmitterFire,
        S::EmitterFire, S::EnemyDeath, S::EnemyDeath}},
      {"second local arena",
       {1, 1, 1, 1, 1, 2, 2},
       {GameplayAudioSource::LocalSecondary, true},
       {S::PlayerAbilityActivate, S::PlayerHit, S::EnemyHit}},
      {"remote arena",
       {1, 1, 1, 1, 1, 2, 2},
       {GameplayAudioSource::Remote, false},
       {S::PlayerShot, S::PickupCollect, S::EnemyHit, S::EmitterFire, S::EmitterFire, S::EnemyDeath, S::EnemyDeath}},
      {"remote arena beside two local players",
       {1, 1, 1, 1, 1, 2, 2},
       {GameplayAudioSource::Remote, true},
       {S::EnemyHit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameplayCueList cues = gameplayCuesForFrame(c.frame, c.context);
    // Only the first `count` entries of `slots` are valid, so the comparison stops there.
    EXPECT_EQ(std::vector<AudioCueSlot>(cues.slots.begin(), cues.slots.begin() + cues.count), c.expected);
  }
}

}  // namespace
}  // namespace quorvantile
