/*
 * Checks the audio director's mixing rules. The target mix multiplies a base gain for each mode, a
 * duck while the menu is open, and the user's gain on each bus. Gains are clamped into 0..1, and
 * update moves the current mix toward the target at a capped rate per second. The approach and
 * clampGain helpers are tested on their own, and then the user setters, reset and the glide are
 * tested through a director's state. Each test builds its own director, so no case depends on
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/audio_director.h"

namespace quorvantile {
namespace {

// These are the non-finite inputs for the clamping and setter cases.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Each bus is compared within a few float ulps, because the targets are products of decimal
// factors.
void expectMix(const AudioMixSnapshot& actual, const AudioMixSnapshot& expected) {
  EXPECT_FLOAT_EQ(actual.master_gain, expected.master_gain);
  EXPECT_FLOAT_EQ(actual.music_gain, expected.music_gain);
  EXPECT_FLOAT_EQ(actual.sfx_gain, expected.sfx_gain);
  EXPECT_FLOAT_EQ(actual.ui_gain, expected.ui_gain);
}

TEST(AudioDirector, TargetMixFollowsModeMenuAndUserGains) {
  struct Case {
    AudioMode mode;
    bool menu;
    AudioMixSnapshot user;
    AudioMixSnapshot expected;
  };
  const AudioMixSnapshot full;
  const AudioMixSnapshot half{0.5f, 0.5f, 0.5f, 0.5f};
  // The table gives these base gains. Music is 0.8, 0.7, 0.88 and 0.92, and effects are 0.7, 0.65,
  // 0.95 and 1.0, for Title, Lobby, Practice and LiveGame. Ui is 1.0, except 0.95 in practice and
  // 0.9 live. The open menu scales music by 0.42 and effects by 0.25. For example, practice with
  // the menu open and half gains gives music 0.88 x 0.42 x 0.5 = 0.1848. An unknown mode with the
  // menu off yields just the user gains.
  const Case cases[] = {
      {AudioMode::Title, true, full, {1.0f, 0.8f * 0.42f, 0.7f * 0.25f, 1.0f}},
      {AudioMode::Title, false, full, {1.0f, 0.8f, 0.7f, 1.0f}},
      {AudioMode::Lobby, false, full, {1.0f, 0.7f, 0.65f, 1.0f}},
      {AudioMode::Practice, false, full, {1.0f, 0.88f, 0.95f, 0.95f}},
      {AudioMode::LiveGame, false, full, {1.0f, 0.92f, 1.0f, 0.9f}},
      // The open menu ducks music and effects in every mode and brings the ui bus to full base level.
      {AudioMode::LiveGame, true, full, {1.0f, 0.92f * 0.42f, 1.0f * 0.25f, 1.0f}},
      {AudioMode::Practice, true, half, {0.5f, 0.88f * 0.42f * 0.5f, 0.95f * 0.25f * 0.5f, 0.5f}},
      // The master bus is the user's gain alone.
      {AudioMode::Lobby, false, {0.3f, 0.2f, 0.6f, 0.4f}, {0.3f, 0.7f * 0.2f, 0.65f * 0.6f, 0.4f}},
      {static_cast<AudioMode>(9), false, half, half},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " menu " << c.menu);
    AudioDirector director;
    director.setMode(c.mode);
    director.setOverlayMenuVisible(c.menu);
    director.setUserMix(c.user);
    expectMix(director.targetMix(), c.expected);
  }
}

TEST(AudioDirector, ApproachStepsTowardTheTargetAndLandsOnIt) {
  struct Case {
    float current, target, max_delta, expected;
  };
  // approach moves the value by at most max_delta and lands exactly on the target when the target
  // is closer, as 0.5 to 0.6 with 0.25 does. A zero max_delta leaves any gap in place.
  for (auto [current, target, max_delta, expected] : {Case{0.0f, 1.0f, 0.25f, 0.25f},
                                                      {1.0f, 0.0f, 0.25f, 0.75f},
                                                      {0.5f, 0.6f, 0.25f, 0.6f},
                                                      {0.5f, 0.5f, 0.0f, 0.5f},
                                                      {0.2f, 0.3f, 0.0f, 0.2f},
                                                      {0.75f, 0.5f, 0.25f, 0.5f}}) {
    EXPECT_EQ(AudioDirector::approach(current, target, max_delta), expected) << current << " -> " << target;
  }
}

TEST(AudioDirector, ClampGainKeepsEveryValueAFiniteGain) {
  struct Case {
    float gain, expected;
  };
  // Out-of-range values go to the nearer bound, and infinities do too. NaN becomes 0.
  for (auto [gain, expected] : {Case{-0.5f, 0.0f},
                                {0.0f, 0.0f},
                                {0.35f, 0.35f},
                                {1.0f, 1.0f},
                                {1.5f, 1.0f},
                                {kInfinity, 1.0f},
                                {-kInfinity, 0.0f},
                                {kNaN, 0.0f}}) {
    EXPECT_EQ(AudioDirector::clampGain(gain), expected) << gain;
  }
}

TEST(AudioDirector, UserGainsAreClampedAndIgnoreValuesThatAreNotNumbers) {
  AudioDirector director;
  director.setUserMix({0.5f, 2.0f, -1.0f, kNaN});
  // The NaN ui gain is refused, so that bus keeps its previous 1.0, while the other three buses
  // are clamped.
  expectMix(director.userMix(), {0.5f, 1.0f, 0.0f, 1.0f});

  struct Case {
    AudioBus bus;
    float gain, expected;
  };
  // The cases run on one director, so the NaN on Ui keeps the 0.75 that was set just before it.
  for (auto [bus, gain, expected] : {Case{AudioBus::Master, 0.25f, 0.25f},
                                     {AudioBus::Music, 1.5f, 1.0f},
                                     {AudioBus::Sfx, -0.2f, 0.0f},
                                     {AudioBus::Ui, 0.75f, 0.75f},
                                     {AudioBus::Ui, kNaN, 0.75f},
                                     {AudioBus::Master, -kInfinity, 0.0f}}) {
    director.setUserGain(bus, gain);
    EXPECT_EQ(director.userGain(bus), expected) << static_cast<int>(bus) << " " << gain;
  }
  const AudioMixSnapshot before = director.userMix();
  // The setter ignores an unknown bus, and such a bus reads back as 1.0.
  director.setUserGain(static_cast<AudioBus>(7), 0.1f);
  expectMix(director.userMix(), before);
  EXPECT_EQ(director.userGain(static_cast<AudioBus>(7)), 1.0f);
  // Nothing that was refused reaches the mix.
  director.update(1.0f);
  for (float gain :
       {director.mix().master_gain, director.mix().music_gain, director.mix().sfx_gain, director.mix().ui_gain}) {
    EXPECT_TRUE(std::isfinite(gain) && gain >= 0.0f && gain <= 1.0f) << gain;
  }
}

// Reset returns to Title with the menu shown and the default user gains. The mix equals that
// target at once, not after a glide.
TEST(AudioDirector, ResetRestoresTheDefaultsAndSnapsTheMixWithoutAGlide) {
  AudioDirector director;
  director.setMode(AudioMode::LiveGame);
  director.setOverlayMenuVisible(false);
  director.setUserMix({0.2f, 0.2f, 0.2f, 0.2f});
  director.update(1.0f);
  director.reset();
  EXPECT_EQ(director.mode(), AudioMode::Title);
  EXPECT_TRUE(director.overlayMenuVisible());
  expectMix(director.userMix(), AudioMixSnapshot{});
  expectMix(director.mix(), {1.0f, 0.8f * 0.42f, 0.7f * 0.25f, 1.0f});
}

TEST(AudioDirector, UpdateGlidesAtAFixedRateAndLandsExactlyOnTheTarget) {
  AudioDirector director;
  director.reset();
  const AudioMixSnapshot start = director.mix();
  // A zero or negative time step leaves the mix where it was, even though the target has changed.
  for (float dt : {0.0f, -0.5f}) {
    director.setMode(AudioMode::LiveGame);
    director.setOverlayMenuVisible(false);
    director.update(dt);
    expectMix(director.mix(), start);
  }

  // Title with the menu to a live game without it, at 3.5/60 a frame: music 0.336 to 0.92 takes 11
  // frames, effects 0.175 to 1.0 take 15.
  const float step = 3.5f * (1.0f / 60.0f);
  const AudioMixSnapshot target = director.targetMix();
  const auto landed = [&] {
    const AudioMixSnapshot& mix = director.mix();
    return mix.master_gain == target.master_gain && mix.music_gain == target.music_gain &&
           mix.sfx_gain == target.sfx_gain && mix.ui_gain == target.ui_gain;
  };
  int frames = 0;
  int music_frames = 0;
  // The loop stops at 100 frames, so a glide that never lands fails instead of hanging.
  while (!landed() && frames < 100) {
    const AudioMixSnapshot before = director.mix();
    director.update(1.0f / 60.0f);
    ++frames;
    // This records the first frame on which music reached its target.
    if (music_frames == 0 && director.mix().music_gain == target.music_gain) {
      music_frames = frames;
    }
    // The 1.0001 factor allows for float rounding on the per-frame cap.
    EXPECT_LE(std::fabs(director.mix().music_gain - before.music_gain), step * 1.0001f);
    EXPECT_LE(std::fabs(director.mix().sfx_gain - before.sfx_gain), step * 1.0001f);
    EXPECT_LE(std::fabs(director.mix().ui_gain - before.ui_gain), step * 1.0001f);
  }
  EXPECT_EQ(music_frames, 11);
  EXPECT_EQ(frames, 15);
  EXPECT_TRUE(landed());  // exactly, not nearly

  // Opening the menu again ducks within about 0.29 s (a full swing of 1.0).
  director.setOverlayMenuVisible(true);
  // At 3.5 per second, 0.3 s permits a change of 1.05. That is more than any swing between gains
  // in 0..1, so one update lands on the ducked target.
  director.update(0.3f);
  expectMix(director.mix(), director.targetMix());
}

}  // namespace
}  // namespace quorvantile
