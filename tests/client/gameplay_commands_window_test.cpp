// The gameplay, replay, display and debug commands typed into the running application's console: their
// replies and refusals, what they change, the files they write, and the frame cap on the real window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "client_app.h"
#include "common/temp_directory.h"
#include "input_config.h"
#include "debug_settings.h"
#include "replay/replay_file.h"

namespace quorvantile {
namespace {

using testing_support::readWholeFile;
using testing_support::runConsoleCommand;
using testing_support::TempDirectory;
using Lines = std::vector<std::string>;

struct CommandCase {
  std::string line;
  Lines reply;
};

class GameplayCommandsTest : public testing_support::RunningClientAppTest {
 protected:
  void SetUp() override {
    RunningClientAppTest::SetUp();
    // A small window: many frames are typed, and their pictures are not under test here.
    testing_support::shrinkWindowForSpeed(320, 180);
  }
  Lines run(const std::string& line) { return runConsoleCommand(*app_, line); }
  void expectAll(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
      EXPECT_EQ(run(c.line), c.reply) << c.line;
    }
  }
  std::string hashText() const { return std::to_string(app_->liveGame().deterministicStateHash()); }

  TempDirectory files_;
};

TEST_F(GameplayCommandsTest, RegisteredAfterTheControlSetInTheirOrder) {
  const std::vector<std::string>& order = app_->console()->commandsInRegistrationOrder();
  const Lines expected = {"equipment",     "equipment_select",   "rank",        "replay_record",
                          "pattern",       "replay_stop",        "replay_play", "replay_status",
                          "simdump",       "background",         "fps_cap",     "vsync",
                          "input_display", "debug_auto_garbage", "profiler",    "bullet_telegraph"};
  const auto first = std::find(order.begin(), order.end(), "equipment");
  ASSERT_NE(first, order.end());
  ASSERT_GE(static_cast<std::size_t>(order.end() - first), expected.size());
  EXPECT_EQ(Lines(first, first + static_cast<std::ptrdiff_t>(expected.size())), expected);
  // The binding and gamepad commands come first, the network commands after.
  EXPECT_LT(std::find(order.begin(), order.end(), "bind") - order.begin(), first - order.begin());
  EXPECT_GT(std::find(order.begin(), order.end(), "connect") - order.begin(), first - order.begin());

  struct Completion {
    const char* line;
    Lines offered;
  };
  for (const Completion& c : {Completion{"pattern o", {"off", "orbit_split"}},
                              Completion{"pattern ", {"off", "fan_vortex", "orbit_split", "drift_sandbox"}},
                              Completion{"background ", {"off", "tunnel", "test"}},
                              Completion{"background t", {"tunnel", "test"}}, Completion{"pattern off o", {}}}) {
    EXPECT_EQ(app_->console()->completionCandidates(c.line), c.offered) << c.line;
  }
}

TEST_F(GameplayCommandsTest, OnTheTitleScreen) {
  expectAll({
      {"equipment",
       {"equipment", " - primary_shot: straight", " - ability_1: Dodge Roll", " - ability_2: Full Bomb",
        " - ability_3: Attack Boost", " - available_primary_shots: straight, homing, wide"}},
      {"equipment_select primary_shot", {"usage: equipment_select primary_shot <straight|homing|wide>"}},
      {"equipment_select ammo wide", {"only primary_shot is selectable via command right now"}},
      {"equipment_select primary_shot laser", {"unknown primary shot; use straight, homing, or wide"}},
      {"equipment_select Primary-Shot wide", {"primary_shot = wide"}},
      {"rank", {"rank is only available during practice or live game"}},
      {"rank 5", {"rank is only available during practice or live game"}},
      {"simdump", {"local sim not initialized"}},
      {"simdump remote", {"remote sim not initialized"}},
      {"simdump local remote", {"usage: simdump [local|remote]"}},
      {"replay_stop", {"no replay recording is active"}},
      {"replay_play", {"usage: replay_play <path>"}},
      {"replay_play " + (files_.path() / "missing.qvr").string(), {"failed to open replay file"}},
      {"replay_record", {"usage: replay_record <path> [seed]"}},
      {"replay_record a 1 2", {"usage: replay_record <path> [seed]"}},
      {"replay_record a 18446744073709551616", {"seed must be an unsigned integer"}},
      {"replay_record a 12x", {"seed must be an unsigned integer"}},
      {"pattern", {"pattern: off"}},
      {"pattern Fan_Vortex", {"unknown pattern preset"}},
      {"pattern off fan_vortex", {"usage: pattern [off|fan_vortex|orbit_split|drift_sandbox]"}},
      {"background", {"background: off"}},
      {"background sky", {"unknown background preset"}},
      {"background off tunnel", {"usage: background [off|tunnel|test]"}},
      {"background tunnel", {"background set to tunnel"}},
      {"background", {"background: tunnel"}},
      {"background off", {"background set to off"}},
      {"profiler", {"profiler: off"}},
      {"profiler on", {"profiler enabled"}},
      {"input_display maybe", {"usage: input_display [on|off]"}},
      {"bullet_telegraph on now", {"usage: bullet_telegraph [on|off]"}},
  });
  EXPECT_FALSE(app_->liveGameInitialized());  // rank on the title starts no session
  EXPECT_EQ(app_->appState(), ClientAppState::Title);
  EXPECT_EQ(run("replay_status"), Lines{"replay idle seed=1 hash=" + hashText()});
  EXPECT_TRUE(app_->profilerOverlayEnabled());
  EXPECT_EQ(app_->backgroundShader().preset(), BackgroundPreset::Off);
  // The shot is equipped and saved at once; the profiler switch writes no file.
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Wide);
  EXPECT_NE(readWholeFile(inputConfigFilePath()).find("equipment.primary_shot=wide"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(debugSettingsFilePath()));

  // The three saved switches write the debug settings file when they change.
  expectAll({{"input_display on", {"input_display enabled"}},
             {"bullet_telegraph on", {"bullet_telegraph enabled"}},
             {"debug_auto_garbage on", {"debug_auto_garbage enabled"}},
             {"debug_auto_garbage off", {"debug_auto_garbage disabled"}},
             {"input_display", {"input_display: on"}}});
  DebugSettingsSnapshot saved;
  std::string error;
  ASSERT_TRUE(DebugSettingsStore{}.load(debugSettingsFilePath(), saved, error)) << error;
  EXPECT_TRUE(saved.input_display_enabled);
  EXPECT_TRUE(saved.bullet_telegraph_enabled);
  EXPECT_FALSE(saved.auto_p2_garbage_enabled);
}

TEST_F(GameplayCommandsTest, ASaveThatFailsReportsItsTextAndKeepsTheChange) {
  // The configuration directory is a file: nothing can be saved under it.
  const std::filesystem::path directory = debugSettingsFilePath().parent_path();
  std::filesystem::remove_all(directory);
  testing_support::writeWholeFile(directory, "not a directory");
  const Lines switched = run("bullet_telegraph on");
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0], "failed to create debug settings directory");
  EXPECT_TRUE(app_->bulletTelegraphEnabled());
  const Lines equipped = run("equipment_select primary_shot homing");
  ASSERT_EQ(equipped.size(), 1u);
  EXPECT_NE(equipped[0].find("failed"), std::string::npos) << equipped[0];
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
  std::filesystem::remove(directory);
}

TEST_F(GameplayCommandsTest, DuringPractice) {
  const std::filesystem::path path = files_.path() / "p.qvr";
  // A recording with the seed -1 starts practice at the largest seed.
  EXPECT_EQ(run("replay_record " + path.string() + " -1"),
            Lines{"recording replay to " + path.string() + " with seed 18446744073709551615"});
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  EXPECT_EQ(app_->liveGameSeed(), 18446744073709551615ull);
  expectAll({
      {"replay_record other.qvr", {"replay recording is already active"}},
      {"replay_play " + path.string(), {"stop replay recording before playback"}},
      {"replay_status", {"recording replay to " + path.string() + " frame=0 hash=" + hashText()}},
      // The recording holds neither: they would change the arena behind the file's back.
      {"rank 9", {"rank cannot change while a replay records or plays"}},
      {"pattern fan_vortex", {"pattern cannot change while a replay records or plays"}},
      {"rank", {"rank: 1"}},
      {"replay_stop", {"replay saved"}},
      {"rank", {"rank: 1"}},
      {"rank 0", {"rank must be between 1 and 255"}},
      {"rank 256", {"rank must be between 1 and 255"}},
      {"rank -5", {"rank must be between 1 and 255"}},
      {"rank 12abc", {"rank must be an integer from 1 to 255"}},
      {"rank x", {"rank must be an integer from 1 to 255"}},
      {"rank 99999999999", {"rank must be an integer from 1 to 255"}},
      {"rank 1 2", {"usage: rank [1-255]"}},
      {"rank +7", {"rank set to 7"}},
      {"equipment_select primary_shot homing", {"editing locked during gameplay"}},
  });
  EXPECT_EQ(app_->liveGame().stats().rank, 7u);
  EXPECT_EQ(app_->secondLiveGame().stats().rank, 7u);

  // The dumps come back line by line; any word but "remote" dumps player one's arena.
  app_->setFrameTimeOverride(0.1f);
  frame();
  const auto dumpLines = [](const std::string& dump) {
    Lines lines;
    std::size_t start = 0;
    while (start < dump.size()) {
      const std::size_t end = dump.find('\n', start);
      const std::string line = dump.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty()) lines.push_back(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  };
  const Lines local = dumpLines(app_->liveGame().deterministicStateDump());
  ASSERT_GT(local.size(), 3u);
  EXPECT_EQ(run("simdump"), local);
  EXPECT_EQ(run("simdump local"), local);
  EXPECT_EQ(run("simdump anything"), local);
  EXPECT_EQ(run("simdump remote"), dumpLines(app_->secondLiveGame().deterministicStateDump()));

  // A new pattern restarts both arenas on the same seed and rank.
  const std::uint64_t seed = app_->liveGameSeed();
  ASSERT_GT(app_->liveGame().simulationFrame(), 0u);
  EXPECT_EQ(run("pattern fan_vortex"), Lines{"pattern set to fan_vortex"});
  EXPECT_EQ(app_->liveGameSeed(), seed);
  EXPECT_EQ(app_->liveGame().stats().rank, 7u);
  EXPECT_EQ(app_->liveGame().simulationFrame(), 0u);
  EXPECT_EQ(app_->secondLiveGame().enemyPatternPreset(), pattern::Preset::FanVortex);
  // Started alike, the two arenas are alike to the last hashed field.
  EXPECT_EQ(app_->secondLiveGame().deterministicStateHash(), app_->liveGame().deterministicStateHash());
  EXPECT_EQ(run("pattern"), Lines{"pattern: fan_vortex"});
}

TEST_F(GameplayCommandsTest, FrameCapAndVsyncActOnTheWindow) {
  expectAll({
      {"fps_cap", {"fps_cap: 120"}},
      {"fps_cap 29", {"fps cap must be at least 30"}},
      {"fps_cap x", {"fps cap must be an integer or off"}},
      {"fps_cap 99999999999", {"fps cap must be an integer or off"}},
      {"fps_cap 1 2", {"usage: fps_cap [value|off]"}},
      {"fps_cap 90fps", {"fps cap set to 90"}},
      {"vsync", {"vsync: off"}},
      {"vsync maybe", {"usage: vsync [on|off]"}},
      {"vsync on", {"vsync enabled; fps cap = 90"}},
      {"vsync off", {"vsync disabled; fps cap = 90, sim remains fixed at 60 hz"}},
      {"fps_cap off", {"fps cap disabled"}},
      {"fps_cap", {"fps_cap: off"}},
      {"vsync off", {"vsync disabled; fps cap off, sim remains fixed at 60 hz"}},
  });
  EXPECT_EQ(app_->renderFpsCap(), 0);
  EXPECT_FALSE(app_->vsyncEnabled());

  // The window paces frames: with a cap, consecutive frames end one period apart, so the mean of many
  // is the period; without, a frame takes only its own work. A loaded machine stretches some frames
  // (the mean of uncapped frames under the sanitizers comes near the period), never all of them: the
  // uncapped side compares the shortest of many frames, each timed alone.
  const auto meanFrameSeconds = [&] {
    frame();  // the first frame after a change starts the new cadence
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 12.0;
  };
  const auto shortestFrameSeconds = [&] {
    frame();
    double shortest = std::numeric_limits<double>::max();
    for (int i = 0; i < 30; ++i) {
      const auto start = std::chrono::steady_clock::now();
      frame();
      shortest = std::min(shortest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return shortest;
  };
  const double uncapped = shortestFrameSeconds();
  EXPECT_EQ(run("fps_cap 30"), Lines{"fps cap set to 30"});
  const double capped = meanFrameSeconds();
  EXPECT_GT(capped, 0.8 / 30.0);
  EXPECT_LT(uncapped, capped / 2.0);
  EXPECT_EQ(run("fps_cap off"), Lines{"fps cap disabled"});
  EXPECT_LT(shortestFrameSeconds(), capped / 2.0);
}

}  // namespace
}  // namespace quorvantile
