// Replays through the application: practice rounds driven by keys are recorded with replay_record and
// replay_stop, played with replay_play, and must end on the recorded final hash, in this process and
// in a second one.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "client_app.h"
#include "common/temp_directory.h"
#include "input_config.h"
#include "replay/replay_file.h"
#include "replay/replay_timeline.h"

extern char** environ;

namespace quorvantile {
namespace {

using testing_support::runConsoleCommand;
using testing_support::TempDirectory;

// Player one's and player two's keys: movement, fire, focus, garbage and the three abilities.
constexpr SDL_Scancode kPlayKeys[] = {
    SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_Z,
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F,     SDL_SCANCODE_X,  SDL_SCANCODE_C,    SDL_SCANCODE_V,
    SDL_SCANCODE_A,      SDL_SCANCODE_D,     SDL_SCANCODE_W,  SDL_SCANCODE_S,    SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_SPACE,  SDL_SCANCODE_G,     SDL_SCANCODE_Q,  SDL_SCANCODE_E,    SDL_SCANCODE_R,
};
constexpr std::size_t kPlayKeyCount = std::size(kPlayKeys);

// Presses and releases the play keys at random, as two players hammering the keyboard would.
class KeyMasher {
 public:
  explicit KeyMasher(unsigned seed) : random_(seed) {}

  void mash() {
    for (std::size_t i = 0; i < kPlayKeyCount; ++i) {
      // Garbage and ability keys are tapped more often than movement is changed.
      const unsigned odds = i == 6 || i == 16 || (i >= 7 && i <= 9) || i >= 17 ? 4 : 7;
      if (random_() % odds == 0) {
        held_[i] = !held_[i];
        platform_test::pushKey(kPlayKeys[i], held_[i]);
      }
    }
  }
  void releaseAll() {
    for (std::size_t i = 0; i < kPlayKeyCount; ++i) {
      if (held_[i]) {
        platform_test::pushKey(kPlayKeys[i], false);
        held_[i] = false;
      }
    }
  }
  float nextFrameSeconds() {
    constexpr float kFrameSeconds[] = {0.1f, 1.0f / 60.0f, 0.05f, 0.0f, 0.033f, 0.1f};
    return kFrameSeconds[random_() % std::size(kFrameSeconds)];
  }

 private:
  std::mt19937 random_;
  bool held_[kPlayKeyCount] = {};
};

// The replay probe playing a file in a process of its own, its output going to a file beside it.
class ReplayProbeProcess {
 public:
  explicit ReplayProbeProcess(const std::filesystem::path& replay) : out_(replay.parent_path() / "probe.txt") {
    const std::string command =
        std::string("'") + QV_REPLAY_PROBE + "' '" + replay.string() + "' > '" + out_.string() + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
  }
  // Waits for the probe; its exit status goes to `status` (-1 when it did not run or end normally).
  std::string finish(int& status) {
    status = -1;
    if (pid_ > 0) {
      int wait_status = 0;
      waitpid(pid_, &wait_status, 0);
      pid_ = -1;
      status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    }
    return testing_support::readWholeFile(out_);
  }
  ~ReplayProbeProcess() {
    int status = 0;
    finish(status);
  }

 private:
  std::filesystem::path out_;
  pid_t pid_ = -1;
};

bool hasEvent(const replay::ReplayDocument& document, replay::ReplayInputId id) {
  return std::any_of(document.input_events.begin(), document.input_events.end(),
                     [id](const replay::ReplayInputEvent& event) { return event.input_id == id; });
}

bool consoleSaysHashMissed(const ClientApp& app) {
  for (const ConsoleLine& line : app.consoleBufferSink()->lines()) {
    if (line.text.starts_with("replay playback ended at hash")) {
      return true;
    }
  }
  return false;
}

class AppReplayTest : public testing_support::RunningClientAppTest {
 protected:
  // Runs frames of masher-chosen lengths until `steps` fixed steps have run in the recording and, with
  // `across_round_end`, a round has ended and the next has run 300 steps. Returns the steps run.
  std::uint32_t playRecordedSteps(KeyMasher& masher, std::uint32_t steps, bool across_round_end) {
    std::uint32_t counted = 0;
    std::uint64_t last_frame = app_->liveGame().simulationFrame();
    std::uint32_t since_restart = 0;
    int restarts = 0;
    for (int guard = 0; guard < 20000; ++guard) {
      const bool done = counted >= steps && (!across_round_end || (restarts > 0 && since_restart >= 300));
      if (done) {
        break;
      }
      masher.mash();
      app_->setFrameTimeOverride(masher.nextFrameSeconds());
      frame();
      const std::uint64_t now = app_->liveGame().simulationFrame();
      const std::uint64_t stepped = now >= last_frame ? now - last_frame : now;
      if (now < last_frame) {
        ++restarts;
        since_restart = 0;
      }
      counted += static_cast<std::uint32_t>(stepped);
      since_restart += static_cast<std::uint32_t>(stepped);
      last_frame = now;
    }
    return counted;
  }

  // Plays the file with replay_play to its end, mashing keys that must not reach the arenas.
  void playBack(const std::filesystem::path& path, std::uint32_t total_frames) {
    const std::vector<std::string> loaded = runConsoleCommand(*app_, "replay_play " + path.string());
    ASSERT_EQ(loaded, std::vector<std::string>{"loaded replay " + path.string() + " (" + std::to_string(total_frames) +
                                               " frames)"});
    KeyMasher masher(99);
    app_->setFrameTimeOverride(0.1f);
    for (int guard = 0; guard < 20000 && !app_->replayPlayback().finished(); ++guard) {
      masher.mash();
      frame();
    }
    masher.releaseAll();
    ASSERT_TRUE(app_->replayPlayback().finished());
    EXPECT_EQ(app_->replayPlayback().frame(), total_frames);
  }

  TempDirectory files_;
};

struct RoundTripCase {
  const char* name;
  bool auto_garbage;
  std::uint32_t steps;
  bool across_round_end;
  unsigned seed;
  // The richest file is also played by a second process (once is enough, and it is the slow part).
  bool second_process;
};

class AppReplayRoundTripTest : public AppReplayTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(AppReplayRoundTripTest, APracticeRoundPlaysBackToItsRecordedFinalHashHereAndInASecondProcess) {
  const RoundTripCase& c = GetParam();
  // A small window and no frame cap: the frames are many, and what they show is not under test here.
  testing_support::shrinkWindowForSpeed(320, 180);
  ASSERT_EQ(runConsoleCommand(*app_, "fps_cap off"), std::vector<std::string>{"fps cap disabled"});
  if (c.auto_garbage) {
    ASSERT_EQ(runConsoleCommand(*app_, "debug_auto_garbage on"),
              std::vector<std::string>{"debug_auto_garbage enabled"});
  }
  const std::filesystem::path path = files_.path() / "replays" / (std::string(c.name) + ".qvr");
  ASSERT_EQ(runConsoleCommand(*app_, "replay_record " + path.string() + " 424242"),
            std::vector<std::string>{"recording replay to " + path.string() + " with seed 424242"});
  ASSERT_EQ(app_->appState(), ClientAppState::Practice);
  ASSERT_FALSE(app_->overlayMenuVisible());

  KeyMasher masher(c.seed);
  const std::uint32_t steps = playRecordedSteps(masher, c.steps, c.across_round_end);
  masher.releaseAll();
  ASSERT_GE(steps, c.steps);
  const std::uint64_t recorded_hash = app_->liveGame().deterministicStateHash();
  ASSERT_EQ(runConsoleCommand(*app_, "replay_stop"), std::vector<std::string>{"replay saved"});

  replay::ReplayDocument document;
  std::string error;
  ASSERT_TRUE(replay::loadReplayFromFile(path, document, error)) << error;
  EXPECT_EQ(document.session.random_seed, 424242u);
  EXPECT_EQ(document.total_frames, steps);
  EXPECT_EQ(document.final_state_hash, recorded_hash);
  // The keys reached the recording: both players' garbage presses and player two's input.
  EXPECT_TRUE(hasEvent(document, replay::ReplayInputId::Garbage));
  EXPECT_TRUE(hasEvent(document, replay::playerInputId(replay::ReplayInputId::Garbage, replay::ReplayPlayer::Two)));
  EXPECT_TRUE(hasEvent(document, replay::playerInputId(replay::ReplayInputId::Left, replay::ReplayPlayer::Two)));
  EXPECT_EQ(hasEvent(document, replay::ReplayInputId::RoundRestart), c.across_round_end);

  // The second process plays the same file meanwhile.
  std::optional<ReplayProbeProcess> second_process;
  if (c.second_process) {
    second_process.emplace(path);
  }
  playBack(path, document.total_frames);
  EXPECT_EQ(app_->liveGame().deterministicStateHash(), recorded_hash);
  EXPECT_FALSE(consoleSaysHashMissed(*app_));
  if (!second_process) {
    return;
  }

  int status = 0;
  const std::string probe = second_process->finish(status);
  EXPECT_EQ(status, 0) << probe;
  EXPECT_NE(probe.find("frames=" + std::to_string(steps) + " hash=" + std::to_string(recorded_hash) + "\n"),
            std::string::npos)
      << probe;
  EXPECT_EQ(probe.find("replay playback ended at hash"), std::string::npos) << probe;
}

// A replay in the original format, player one only: it fires from the first frame and uses its second
// ability at frame 10, with a loadout, shot, preset, rank and seed of its own.
replay::ReplayDocument originalFormatReplay() {
  replay::ReplayDocument document;
  document.session.random_seed = 5;
  document.session.initial_rank = 3;
  document.session.enemy_pattern_preset = pattern::Preset::OrbitSplit;
  document.session.equipped_primary_shot = PlayerPrimaryShotKind::Wide;
  document.session.equipped_player_abilities = {PlayerAbilityKind::Bomb, PlayerAbilityKind::Gap,
                                                PlayerAbilityKind::None};
  document.total_frames = 120;
  document.input_events = {{0, replay::ReplayInputId::Fire, true}, {10, replay::ReplayInputId::Ability2, true}};
  return document;
}

// Where that replay must end: both practice arenas started from its session, player two idle.
std::uint64_t originalFormatReplayFinalHash() {
  const replay::ReplayDocument document = originalFormatReplay();
  const replay::ReplaySessionConfig& session = document.session;
  const ArenaStart start = replay::arenaStartOf(session);
  LiveGameState one = startArena(start);
  LiveGameState two = startArena(start);
  replay::ReplayInputTimeline timeline(document.input_events);
  for (std::uint32_t frame = 0; frame < document.total_frames; ++frame) {
    stepPracticeArenas(one, two, timeline.inputForFrame(frame), LiveGameInput{}, false);
  }
  return one.deterministicStateHash();
}

TEST_F(AppReplayTest, PlaybackRunsOnTheReplaysLoadoutAndLeavesThePlayersEquipmentAlone) {
  ASSERT_EQ(runConsoleCommand(*app_, "equipment_select primary_shot homing"),
            std::vector<std::string>{"primary_shot = homing"});
  const std::string saved_config = testing_support::readWholeFile(inputConfigFilePath());
  const ClientApp::AbilityLoadout own_abilities = app_->equippedPlayerAbilities();

  const std::filesystem::path path = files_.path() / "original.qvr";
  replay::ReplayDocument document = originalFormatReplay();
  document.final_state_hash = originalFormatReplayFinalHash();
  std::string error;
  ASSERT_TRUE(replay::saveReplayToFile(path, document, error)) << error;
  ASSERT_EQ(runConsoleCommand(*app_, "replay_play " + path.string()),
            std::vector<std::string>{"loaded replay " + path.string() + " (120 frames)"});
  app_->setFrameTimeOverride(0.1f);
  frame();
  EXPECT_EQ(app_->liveGame().playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(app_->secondLiveGame().playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(runConsoleCommand(*app_, "rank 9"),
            std::vector<std::string>{"rank cannot change while a replay records or plays"});
  app_->setFrameTimeOverride(0.1f);
  while (!app_->replayPlayback().finished()) {
    frame();
  }
  EXPECT_EQ(app_->liveGame().deterministicStateHash(), document.final_state_hash);
  EXPECT_FALSE(consoleSaysHashMissed(*app_));
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Homing);
  EXPECT_EQ(app_->equippedPlayerAbilities(), own_abilities);

  // Once the playback stops the player's own shot is back in the arenas, and nothing was saved.
  ASSERT_EQ(runConsoleCommand(*app_, "replay_record " + (files_.path() / "after.qvr").string() + " 9"),
            std::vector<std::string>{"recording replay to " + (files_.path() / "after.qvr").string() + " with seed 9"});
  EXPECT_FALSE(app_->replayPlayback().active());
  EXPECT_EQ(app_->liveGame().playerPrimaryShotKind(), PlayerPrimaryShotKind::Homing);
  EXPECT_EQ(testing_support::readWholeFile(inputConfigFilePath()), saved_config);
}

TEST_F(AppReplayTest, ShutdownAndLeavingTheRoundWriteARunningRecording) {
  const std::filesystem::path left = files_.path() / "left.qvr";
  ASSERT_EQ(runConsoleCommand(*app_, "replay_record " + left.string() + " 3"),
            std::vector<std::string>{"recording replay to " + left.string() + " with seed 3"});
  app_->setFrameTimeOverride(0.1f);
  frame();
  frame();
  const std::uint64_t left_hash = app_->liveGame().deterministicStateHash();
  // Escape opens the menu on "continue"; the row below it returns to the title.
  app_->setFrameTimeOverride(0.0f);
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(app_->overlayMenuVisible());
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->appState(), ClientAppState::Title);
  EXPECT_FALSE(app_->replayRecorder().isRecording());
  replay::ReplayDocument document;
  std::string error;
  ASSERT_TRUE(replay::loadReplayFromFile(left, document, error)) << error;
  EXPECT_EQ(document.total_frames, 12u);
  EXPECT_EQ(document.final_state_hash, left_hash);

  const std::filesystem::path shut = files_.path() / "shut.qvr";
  runConsoleCommand(*app_, "replay_record " + shut.string() + " 4");
  app_->setFrameTimeOverride(0.1f);
  frame();
  const std::uint64_t shut_hash = app_->liveGame().deterministicStateHash();
  app_->shutdown();
  initialized_ = false;
  ASSERT_TRUE(replay::loadReplayFromFile(shut, document, error)) << error;
  EXPECT_EQ(document.total_frames, 6u);
  EXPECT_EQ(document.final_state_hash, shut_hash);
}

TEST_F(AppReplayTest, APlaybackThatMissesItsFinalHashSaysSoInTheConsole) {
  const std::uint64_t reached = originalFormatReplayFinalHash();
  struct Case {
    std::uint64_t recorded_hash;
    bool says_missed;
  };
  for (const Case& c : {Case{reached, false}, Case{reached + 1, true}}) {
    const std::filesystem::path path = files_.path() / "hash.qvr";
    replay::ReplayDocument document = originalFormatReplay();
    document.final_state_hash = c.recorded_hash;
    std::string error;
    ASSERT_TRUE(replay::saveReplayToFile(path, document, error)) << error;
    runConsoleCommand(*app_, "clear");  // its own echo goes too, so it reports nothing to compare
    runConsoleCommand(*app_, "replay_play " + path.string());
    app_->setFrameTimeOverride(0.1f);
    while (!app_->replayPlayback().finished()) {
      frame();
    }
    EXPECT_EQ(consoleSaysHashMissed(*app_), c.says_missed) << c.recorded_hash;
    if (c.says_missed) {
      const auto& lines = app_->consoleBufferSink()->lines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().text, "replay playback ended at hash " + std::to_string(reached) +
                                       ", not the recorded final hash " + std::to_string(reached + 1));
      EXPECT_EQ(lines.back().level, LogLevel::Warning);
    }
    // Playback stopped: no more steps, whatever time passes.
    const std::uint64_t frame_before = app_->liveGame().simulationFrame();
    frame();
    EXPECT_EQ(app_->liveGame().simulationFrame(), frame_before);
  }

  // A replay recorded at another frame rate is refused.
  replay::ReplayDocument other_rate = originalFormatReplay();
  other_rate.session.fixed_fps = 30;
  std::string error;
  ASSERT_TRUE(replay::saveReplayToFile(files_.path() / "30.qvr", other_rate, error)) << error;
  EXPECT_EQ(runConsoleCommand(*app_, "replay_play " + (files_.path() / "30.qvr").string()),
            std::vector<std::string>{"replay fps does not match current sim fps"});
}

constexpr const char* kRecordingKeptNote =
    "the recording is kept: replay_stop tries again, replay_record <path> saves it elsewhere";

TEST_F(AppReplayTest, AStopThatCannotSaveKeepsTheRecordingForAnotherTryOrAnotherPath) {
  // The folder of the path is a regular file: no save there can succeed.
  testing_support::writeWholeFile(files_.path() / "blocked", "a file");
  const std::filesystem::path blocked = files_.path() / "blocked" / "run.qvr";
  ASSERT_EQ(runConsoleCommand(*app_, "replay_record " + blocked.string() + " 5"),
            std::vector<std::string>{"recording replay to " + blocked.string() + " with seed 5"});
  KeyMasher masher(21);
  const std::uint32_t steps = playRecordedSteps(masher, 200, false);
  masher.releaseAll();
  const std::uint64_t hash = app_->liveGame().deterministicStateHash();
  const std::size_t events = app_->replayRecorder().document()->input_events.size();
  ASSERT_GT(events, 0u);

  const std::vector<std::string> failed = runConsoleCommand(*app_, "replay_stop");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_FALSE(failed[0].empty());
  EXPECT_EQ(failed[1], kRecordingKeptNote);
  EXPECT_FALSE(app_->replayRecorder().isRecording());
  EXPECT_TRUE(app_->replayRecorder().hasUnsavedRecording());
  EXPECT_EQ(runConsoleCommand(*app_, "replay_status"),
            std::vector<std::string>{"replay recording kept, not saved to " + blocked.string() +
                                     " hash=" + std::to_string(app_->liveGame().deterministicStateHash())});
  // The game goes on without adding to the ended recording; a second stop fails the same way.
  masher.mash();
  app_->setFrameTimeOverride(0.1f);
  frame();
  masher.releaseAll();
  EXPECT_EQ(runConsoleCommand(*app_, "replay_stop"), failed);

  // replay_record writes the kept recording to another path, as it ended, and starts nothing new.
  const std::filesystem::path other = files_.path() / "other.qvr";
  EXPECT_EQ(runConsoleCommand(*app_, "replay_record " + other.string()),
            std::vector<std::string>{"kept replay recording saved to " + other.string()});
  replay::ReplayDocument saved;
  std::string error;
  ASSERT_TRUE(replay::loadReplayFromFile(other, saved, error)) << error;
  EXPECT_EQ(saved.total_frames, steps);
  EXPECT_EQ(saved.final_state_hash, hash);
  EXPECT_EQ(saved.session.random_seed, 5u);
  EXPECT_EQ(saved.input_events.size(), events);
  EXPECT_FALSE(app_->replayRecorder().hasUnsavedRecording());
  EXPECT_FALSE(app_->replayRecorder().isRecording());
  EXPECT_EQ(runConsoleCommand(*app_, "replay_stop"), std::vector<std::string>{"no replay recording is active"});
}

// What the program did when a replay save met the file-size limit, as the process that ran it saw it.
struct FileSizeLimitReport {
  std::vector<std::string> stop_over_the_limit;
  std::vector<std::string> names_after_it;
  bool old_file_kept = false;
  std::vector<std::string> stop_under_no_limit;
  std::uint32_t recorded_steps = 0;
  std::uint32_t saved_frames = 0;
};

// In a child process (the limit is the process's): records a practice round, stops it under a 1 KB
// file-size limit over an older replay, then stops it again once the limit is lifted. The child writes
// its report as lines: a kind letter, a blank, the text.
FileSizeLimitReport stopUnderAFileSizeLimit(const std::filesystem::path& folder) {
  const std::filesystem::path report_path = folder / "report.txt";
  const std::filesystem::path replays = folder / "replays";
  const std::filesystem::path path = replays / "run.qvr";
  const pid_t child = fork();
  if (child == 0) {
    testing_support::TemporaryConfigHome config_home;
    std::filesystem::create_directories(replays);
    testing_support::writeWholeFile(path, "an older replay");
    std::ofstream report(report_path);
    ClientApp app;
    if (!app.init()) {
      _exit(3);
    }
    app.backgroundShader().setPreset(BackgroundPreset::Off);
    runConsoleCommand(app, "replay_record " + path.string() + " 8");
    KeyMasher masher(5);
    std::uint32_t steps = 0;
    app.setFrameTimeOverride(0.1f);
    while (steps < 600) {
      const std::uint64_t before = app.liveGame().simulationFrame();
      masher.mash();
      app.tickFrame();
      steps += static_cast<std::uint32_t>(app.liveGame().simulationFrame() - before);
    }
    masher.releaseAll();
    report << "n " << steps << "\n";
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    for (const std::string& line : runConsoleCommand(app, "replay_stop")) {
      report << "a " << line << "\n";
    }
    for (const auto& entry : std::filesystem::directory_iterator(replays)) {
      report << "f " << entry.path().filename().string() << "\n";
    }
    report << "o " << (testing_support::readWholeFile(path) == "an older replay" ? "kept" : "lost") << "\n";
    limit.rlim_cur = unlimited;
    setrlimit(RLIMIT_FSIZE, &limit);
    for (const std::string& line : runConsoleCommand(app, "replay_stop")) {
      report << "b " << line << "\n";
    }
    replay::ReplayDocument saved;
    std::string error;
    report << "t " << (replay::loadReplayFromFile(path, saved, error) ? saved.total_frames : 0) << "\n";
    report.close();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                              : "exit status " + std::to_string(status));
  FileSizeLimitReport result;
  std::ifstream in(report_path);
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = line.size() > 2 ? line.substr(2) : std::string();
    switch (line.empty() ? ' ' : line[0]) {
      case 'a':
        result.stop_over_the_limit.push_back(text);
        break;
      case 'f':
        result.names_after_it.push_back(text);
        break;
      case 'o':
        result.old_file_kept = text == "kept";
        break;
      case 'b':
        result.stop_under_no_limit.push_back(text);
        break;
      case 'n':
        result.recorded_steps = static_cast<std::uint32_t>(std::stoul(text));
        break;
      case 't':
        result.saved_frames = static_cast<std::uint32_t>(std::stoul(text));
        break;
      default:
        break;
    }
  }
  return result;
}

TEST(AppReplayFileSizeLimit, AStopOverTheLimitReportsTheWriteErrorKeepsTheOldFileAndTheRecording) {
  TempDirectory folder;
  const FileSizeLimitReport report = stopUnderAFileSizeLimit(folder.path());
  EXPECT_EQ(report.stop_over_the_limit, (std::vector<std::string>{"failed to write replay file", kRecordingKeptNote}));
  EXPECT_EQ(report.names_after_it, std::vector<std::string>{"run.qvr"}) << "the temporary file stayed";
  EXPECT_TRUE(report.old_file_kept);
  EXPECT_EQ(report.stop_under_no_limit, std::vector<std::string>{"replay saved"});
  EXPECT_GE(report.recorded_steps, 600u);
  EXPECT_EQ(report.saved_frames, report.recorded_steps);
}

INSTANTIATE_TEST_SUITE_P(PracticeRounds, AppReplayRoundTripTest,
                         ::testing::Values(RoundTripCase{"garbage_both_ways", false, 3300, false, 7, false},
                                           RoundTripCase{"automatic_garbage", true, 3300, false, 11, false},
                                           RoundTripCase{"across_round_end", false, 5940, true, 13, true}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quorvantile
