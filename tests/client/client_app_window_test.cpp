// The application driven for real: a window under Xvfb, injected key events, a controlled frame time.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "client_app.h"
#include "common/file_size_limit.h"

namespace quorvantile {
namespace {

using testing_support::StreamCapture;
using testing_support::TemporaryConfigHome;
using testing_support::writeWholeFile;

class ClientAppWindowTest : public testing_support::RunningClientAppTest {
 protected:
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      frame();
    }
  }
  void setFrameTime(float seconds) { app_->setFrameTimeOverride(seconds); }

  // From the title, row 0 ("continue") starts practice; one more frame starts its session.
  void enterPractice() {
    tap(SDL_SCANCODE_Z);
    ASSERT_EQ(app_->appState(), ClientAppState::Practice);
    ASSERT_FALSE(app_->overlayMenuVisible());
    frame();
    ASSERT_TRUE(app_->liveGameInitialized());
  }

  std::uint64_t arenaFrame() const { return app_->liveGame().simulationFrame(); }

  // An arena as practice starts player one's (or, with `second`, player two's), to be stepped by hand
  // alongside the application's.
  LiveGameState referenceArena(bool second = false) const {
    LiveGameState arena(makeDefaultLiveGameConfig());
    arena.setPlayerAbilityLoadout(app_->equippedPlayerAbilities());
    arena.setPlayerPrimaryShotKind(app_->equippedPrimaryShot());
    if (second) {
      arena.setEnemyPatternPreset(app_->liveGame().enemyPatternPreset());
    }
    arena.setRandomSeed(app_->liveGameSeed());
    arena.reset(kArenaWorldWidth, kArenaWorldHeight);
    arena.setRank(1);
    return arena;
  }

  // A press of `scancode` seen by exactly one frame, of `seconds`; the frames around it take no time.
  // The window reads its events at the end of a frame, so the next frame is the one that sees them.
  void pressDuringFrame(SDL_Scancode scancode, float seconds) {
    setFrameTime(0.0f);
    platform_test::pushKey(scancode, true);
    frame();
    setFrameTime(seconds);
    frame();
    platform_test::pushKey(scancode, false);
    setFrameTime(0.0f);
    frame();
  }

  // Plays a whole practice round with `held` kept down (SDL_SCANCODE_UNKNOWN: nobody touches anything),
  // recording each distinct countdown number as it is announced.
  std::vector<std::uint32_t> playPracticeRoundHolding(SDL_Scancode held) {
    std::vector<std::uint32_t> announced;
    setFrameTime(0.1f);
    if (held != SDL_SCANCODE_UNKNOWN) {
      platform_test::pushKey(held, true);
    }
    std::optional<std::uint32_t> last;
    for (int i = 0; i < 1100 && !app_->practiceRoundFinished(); ++i) {
      frame();
      const std::optional<std::uint32_t> number = app_->lastAnnouncedCountdownSeconds();
      if (number && number != last) {
        announced.push_back(*number);
      }
      last = number;
    }
    if (held != SDL_SCANCODE_UNKNOWN) {
      platform_test::pushKey(held, false);
    }
    return announced;
  }
};

TEST_F(ClientAppWindowTest, StartsOnTheTitleWithTheMenuOpen) {
  EXPECT_EQ(app_->appState(), ClientAppState::Title);
  EXPECT_TRUE(app_->overlayMenuVisible());
  ASSERT_EQ(app_->overlayMenuStack().size(), 1u);
  EXPECT_EQ(app_->overlayMenuStack()[0].page, OverlayMenuPage::Main);
  EXPECT_FALSE(app_->shouldClose());
  frames(3);
  EXPECT_EQ(app_->appState(), ClientAppState::Title);
  EXPECT_TRUE(app_->overlayMenuVisible());
  EXPECT_FALSE(app_->liveGameInitialized());

  // Only error lines reach the console; the boot error line is the newest of them.
  ASSERT_NE(app_->consoleBufferSink(), nullptr);
  const auto& lines = app_->consoleBufferSink()->lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().text, "[error][boot] Sample error line to validate in-game console visibility.");
  for (const ConsoleLine& line : lines) {
    EXPECT_EQ(line.level, LogLevel::Error) << line.text;
  }
}

TEST_F(ClientAppWindowTest, EscapeOnTheTitleKeepsTheMainPageButPopsSubPages) {
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(app_->overlayMenuVisible());
  EXPECT_EQ(app_->overlayMenuStack().size(), 1u);

  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);  // equipment
  ASSERT_EQ(app_->overlayMenuStack().size(), 2u);
  EXPECT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Equipment);
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(app_->overlayMenuStack().size(), 1u);
  EXPECT_EQ(app_->overlayMenuStack()[0].selected_index, 1);
  tap(SDL_SCANCODE_X);  // cancel on the main page of the title does nothing either
  EXPECT_TRUE(app_->overlayMenuVisible());
  EXPECT_EQ(app_->appState(), ClientAppState::Title);
}

TEST_F(ClientAppWindowTest, SubPagesOpenFromTheirRowsAndBackOut) {
  struct Case {
    int downs;
    OverlayMenuPage page;
    SDL_Scancode back_key;
  };
  for (const Case c :
       {Case{2, OverlayMenuPage::Controls, SDL_SCANCODE_Z}, Case{3, OverlayMenuPage::Sound, SDL_SCANCODE_X},
        Case{4, OverlayMenuPage::Help, SDL_SCANCODE_KP_ENTER}}) {
    for (int i = 0; i < c.downs; ++i) {
      tap(SDL_SCANCODE_DOWN);
    }
    tap(SDL_SCANCODE_Z);
    ASSERT_EQ(app_->overlayMenuStack().size(), 2u);
    EXPECT_EQ(app_->overlayMenuStack().back().page, c.page);
    tap(c.back_key);
    ASSERT_EQ(app_->overlayMenuStack().size(), 1u) << static_cast<int>(c.page);
    // Back to row 0 for the next case.
    for (int i = 0; i < c.downs; ++i) {
      tap(SDL_SCANCODE_UP);
    }
    ASSERT_EQ(app_->overlayMenuStack()[0].selected_index, 0);
  }
}

TEST_F(ClientAppWindowTest, PracticeStartsFromTheTitleAndEscapeTogglesTheMenu) {
  enterPractice();
  EXPECT_TRUE(app_->secondLiveGameInitialized());
  EXPECT_EQ(app_->practiceRoundFramesRemaining(), kPracticeRoundFrames);

  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(app_->overlayMenuVisible());
  EXPECT_EQ(app_->appState(), ClientAppState::Practice);

  // With the menu open nothing steps, however much time passes.
  setFrameTime(0.1f);
  const std::uint64_t before = arenaFrame();
  frames(5);
  EXPECT_EQ(arenaFrame(), before);
  setFrameTime(0.0f);

  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(app_->overlayMenuVisible());
  setFrameTime(0.1f);
  frame();
  EXPECT_EQ(arenaFrame(), before + 6);
}

TEST_F(ClientAppWindowTest, FrameTimeDrivesWholeFixedSteps) {
  enterPractice();
  const std::uint64_t start = arenaFrame();
  struct Case {
    float frame_seconds;
    std::uint64_t steps;
  };
  // 0.1 s and more is six steps; short frames keep their time for the next frame.
  const Case cases[] = {{0.1f, 6}, {0.1f, 6}, {0.5f, 6}, {0.01f, 0}, {0.01f, 1}, {1.0f / 60.0f, 1}, {0.0f, 0}};
  std::uint64_t expected = start;
  for (const Case& c : cases) {
    setFrameTime(c.frame_seconds);
    frame();
    expected += c.steps;
    EXPECT_EQ(arenaFrame(), expected) << c.frame_seconds;
    // Both local arenas step together.
    EXPECT_EQ(app_->secondLiveGame().simulationFrame(), arenaFrame());
  }
}

TEST_F(ClientAppWindowTest, APressReachesTheFirstStepOfItsFrameOnly) {
  enterPractice();
  // Steps `arena` `steps` times with ability `slot` pressed in step `press_step` only.
  const auto step = [](LiveGameState& arena, int steps, std::size_t slot, int press_step) {
    for (int i = 0; i < steps; ++i) {
      LiveGameInput input;
      input.ability_triggered[slot] = i == press_step;
      arena.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, input);
    }
  };
  LiveGameState reference = referenceArena();
  ASSERT_EQ(reference.deterministicStateHash(), app_->liveGame().deterministicStateHash());

  // Ability 3 (attack boost) pressed in a frame of six steps: it goes off in the first of them.
  pressDuringFrame(SDL_SCANCODE_V, 0.1f);
  ASSERT_EQ(arenaFrame(), 6u);
  step(reference, 6, 2, 0);
  EXPECT_EQ(app_->liveGame().deterministicStateHash(), reference.deterministicStateHash());
  EXPECT_GT(app_->liveGame().playerAbilityCooldownRemaining(2), 0.0f);
  // The hash tells which step a press landed in.
  LiveGameState late = referenceArena();
  step(late, 6, 2, 1);
  EXPECT_NE(late.deterministicStateHash(), reference.deterministicStateHash());

  // Ability 2 (bomb) pressed in a frame with no step is carried to the first step of the next frame.
  pressDuringFrame(SDL_SCANCODE_C, 0.0f);
  ASSERT_EQ(arenaFrame(), 6u);
  setFrameTime(0.1f);
  frame();
  ASSERT_EQ(arenaFrame(), 12u);
  step(reference, 6, 1, 0);
  EXPECT_EQ(app_->liveGame().deterministicStateHash(), reference.deterministicStateHash());
}

// A garbage press of one practice player goes into the other player's arena, never into the sender's.
struct GarbageCase {
  SDL_Scancode garbage_key;
  bool player_one_sends;
  std::uint32_t source_arena_id;
};

class PracticeGarbageTest : public ClientAppWindowTest, public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(PracticeGarbageTest, AnAttackReachesTheOtherArena) {
  const GarbageCase& c = GetParam();
  enterPractice();
  const LiveGameState& sender = c.player_one_sends ? app_->liveGame() : app_->secondLiveGame();
  const LiveGameState& receiver = c.player_one_sends ? app_->secondLiveGame() : app_->liveGame();
  // The receiver as it should be: the pattern drawn from its own random stream, the attack due after its
  // start-up delay.
  LiveGameState expected_receiver = referenceArena(!c.player_one_sends);
  const GarbageEmitterPattern pattern = expected_receiver.sampleGarbageEmitterPattern();
  const std::uint32_t spawn_frame = expected_receiver.garbageAttackStartupFrames();
  ASSERT_TRUE(expected_receiver.scheduleGarbageAttack(spawn_frame, c.source_arena_id, pattern, 0));

  pressDuringFrame(c.garbage_key, 0.1f);
  ASSERT_EQ(arenaFrame(), 6u);
  EXPECT_EQ(receiver.nextScheduledGarbageAttackSourceArenaId(), c.source_arena_id);
  EXPECT_EQ(receiver.nextScheduledGarbageAttackFrame(), spawn_frame);
  EXPECT_EQ(receiver.nextScheduledGarbageAttackPattern(), pattern);
  EXPECT_FALSE(sender.nextScheduledGarbageAttackFrame().has_value());
  EXPECT_FALSE(sender.canTriggerGarbageAttack());

  // A second press while the sender cools down sends nothing.
  pressDuringFrame(c.garbage_key, 0.1f);
  EXPECT_EQ(receiver.nextScheduledGarbageAttackFrame(), spawn_frame);
  EXPECT_FALSE(sender.nextScheduledGarbageAttackFrame().has_value());

  // Some seconds on, the receiver is still the same game as the reference, whose random stream gave the
  // pattern.
  setFrameTime(0.1f);
  while (arenaFrame() < 600) {
    frame();
  }
  while (expected_receiver.simulationFrame() < arenaFrame()) {
    expected_receiver.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, LiveGameInput{});
    if (const auto rank = offlineRankAfterStep(expected_receiver.simulationFrame(), expected_receiver.stats().score)) {
      expected_receiver.setRank(*rank);
    }
  }
  EXPECT_EQ(receiver.deterministicStateHash(), expected_receiver.deterministicStateHash());
}

INSTANTIATE_TEST_SUITE_P(EitherPlayer, PracticeGarbageTest,
                         ::testing::Values(GarbageCase{SDL_SCANCODE_F, true, kPracticePlayerOneArenaId},
                                           GarbageCase{SDL_SCANCODE_G, false, kPracticePlayerTwoArenaId}));

// Automatic garbage, switched on in the debug settings file, sends player two's attacks by itself.
class AutoGarbageTest : public ClientAppWindowTest {
 protected:
  void SetUp() override {
    testing_support::writeWholeFile(config_home_.file("debug_settings.cfg"), "auto_p2_garbage = on\n");
    ClientAppWindowTest::SetUp();
  }
};

TEST_F(AutoGarbageTest, PlayerTwoSendsWheneverItCanWhileIdle) {
  ASSERT_TRUE(app_->debugAutoGarbageEnabled());
  enterPractice();
  setFrameTime(0.1f);
  frame();
  EXPECT_EQ(app_->liveGame().nextScheduledGarbageAttackSourceArenaId(), kPracticePlayerTwoArenaId);
  const std::optional<std::uint32_t> first = app_->liveGame().nextScheduledGarbageAttackFrame();
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(app_->secondLiveGame().nextScheduledGarbageAttackFrame().has_value());
  // Once the cooldown is over the next attack follows without any press.
  while (arenaFrame() < *first + 300) {
    frame();
  }
  EXPECT_EQ(app_->liveGame().nextScheduledGarbageAttackSourceArenaId(), kPracticePlayerTwoArenaId);
  EXPECT_GT(app_->liveGame().nextScheduledGarbageAttackFrame().value_or(0), *first);
}

TEST_F(ClientAppWindowTest, PracticeRoundCountsDownEndsAtItsLastFrameAndWaitsForPrimary) {
  enterPractice();
  const std::vector<std::uint32_t> announced = playPracticeRoundHolding(SDL_SCANCODE_UNKNOWN);
  ASSERT_TRUE(app_->practiceRoundFinished());
  EXPECT_EQ(announced, (std::vector<std::uint32_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(arenaFrame(), app_->practiceRoundStartFrame() + kPracticeRoundFrames);
  EXPECT_EQ(app_->practiceRoundFramesRemaining(), 0u);
  // Neither player touched anything: two arenas from one seed with the same inputs score the same.
  EXPECT_EQ(app_->liveGame().stats().score, app_->secondLiveGame().stats().score);
  EXPECT_EQ(app_->practiceRoundWinner(), PracticeRoundWinner::Tie);

  // Frozen until a primary press.
  frames(3);
  EXPECT_EQ(arenaFrame(), app_->practiceRoundStartFrame() + kPracticeRoundFrames);
  const std::uint64_t old_seed = app_->liveGameSeed();
  setFrameTime(0.0f);
  tap(SDL_SCANCODE_LCTRL);  // player two's primary
  EXPECT_FALSE(app_->practiceRoundFinished());
  EXPECT_EQ(app_->practiceRoundWinner(), PracticeRoundWinner::None);
  EXPECT_NE(app_->liveGameSeed(), old_seed);
  EXPECT_EQ(app_->practiceRoundFramesRemaining(), kPracticeRoundFrames);
}

// Holding fire through the whole round outscores the idle other player.
struct RoundWinnerCase {
  SDL_Scancode fire_key;
  PracticeRoundWinner winner;
};

class PracticeRoundWinnerTest : public ClientAppWindowTest, public ::testing::WithParamInterface<RoundWinnerCase> {};

TEST_P(PracticeRoundWinnerTest, TheFiringPlayerWins) {
  enterPractice();
  playPracticeRoundHolding(GetParam().fire_key);
  ASSERT_TRUE(app_->practiceRoundFinished());
  EXPECT_NE(app_->liveGame().stats().score, app_->secondLiveGame().stats().score);
  EXPECT_EQ(app_->practiceRoundWinner(), GetParam().winner);

  // The same player's primary control starts the next round with a fresh seed.
  const std::uint64_t old_seed = app_->liveGameSeed();
  setFrameTime(0.0f);
  tap(GetParam().fire_key);
  EXPECT_FALSE(app_->practiceRoundFinished());
  EXPECT_NE(app_->liveGameSeed(), old_seed);
  EXPECT_EQ(app_->practiceRoundFramesRemaining(), kPracticeRoundFrames);
}

INSTANTIATE_TEST_SUITE_P(EitherPlayer, PracticeRoundWinnerTest,
                         ::testing::Values(RoundWinnerCase{SDL_SCANCODE_Z, PracticeRoundWinner::PlayerOne},
                                           RoundWinnerCase{SDL_SCANCODE_LCTRL, PracticeRoundWinner::PlayerTwo}));

TEST_F(ClientAppWindowTest, PracticeMenuWrapsLeavesAndExits) {
  enterPractice();
  tap(SDL_SCANCODE_ESCAPE);
  tap(SDL_SCANCODE_UP);
  EXPECT_EQ(app_->overlayMenuStack()[0].selected_index, 6);
  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(app_->overlayMenuStack()[0].selected_index, 0);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);  // equipment is locked in a game: nothing happens
  EXPECT_EQ(app_->overlayMenuStack().size(), 1u);
  EXPECT_EQ(app_->appState(), ClientAppState::Practice);
  // The equipment list itself, were it open in a game, keeps its highlight and confirm only backs out.
  app_->pushOverlayMenuPage(OverlayMenuPage::Equipment);
  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(app_->overlayMenuStack().back().selected_index, 0);
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->overlayMenuStack().size(), 1u);
  EXPECT_FALSE(app_->activeSelectionModal().has_value());

  tap(SDL_SCANCODE_UP);
  tap(SDL_SCANCODE_Z);  // return to title
  EXPECT_EQ(app_->appState(), ClientAppState::Title);
  EXPECT_TRUE(app_->overlayMenuVisible());
  EXPECT_FALSE(app_->liveGameInitialized());

  EXPECT_FALSE(app_->shouldClose());
  tap(SDL_SCANCODE_UP);  // from row 1 of the title list
  tap(SDL_SCANCODE_UP);  // wraps to "exit game"
  ASSERT_EQ(app_->overlayMenuStack()[0].selected_index, 5);
  tap(SDL_SCANCODE_Z);
  EXPECT_TRUE(app_->exitRequested());
  EXPECT_TRUE(app_->shouldClose());
}

TEST_F(ClientAppWindowTest, OneEscapeClosesTheConsoleWithoutTouchingTheMenu) {
  enterPractice();
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(app_->console()->isVisible());
  EXPECT_FALSE(app_->overlayMenuVisible());

  // The same with the menu open on a sub-page: the page stays.
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(app_->overlayMenuVisible());
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);  // controls page
  ASSERT_EQ(app_->overlayMenuStack().size(), 2u);
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(app_->console()->isVisible());
  EXPECT_EQ(app_->overlayMenuStack().size(), 2u);

  // The next Escape is the menu's again.
  tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(app_->overlayMenuStack().size(), 1u);
}

TEST_F(ClientAppWindowTest, EscapeWithTheConsoleShownNeverClosesTheWindow) {
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_FALSE(app_->console()->isVisible());
  EXPECT_FALSE(app_->shouldClose());
  // That Escape was the console's: the title menu is unchanged.
  EXPECT_TRUE(app_->overlayMenuVisible());
}

TEST_F(ClientAppWindowTest, WithTheConsoleOpenTheMenuDoesNotStopTheSimulation) {
  enterPractice();
  tap(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(app_->overlayMenuVisible());
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  setFrameTime(0.1f);
  const std::uint64_t before = arenaFrame();
  frames(2);
  EXPECT_EQ(arenaFrame(), before + 12);
  // Menu keys go to the console, not the menu.
  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(app_->overlayMenuStack()[0].selected_index, 0);
}

TEST_F(ClientAppWindowTest, TheIKeyTogglesTheInputDisplayInAGameAndSavesItAtOnce) {
  const std::filesystem::path settings = config_home_.file("debug_settings.cfg");
  tap(SDL_SCANCODE_I);  // the title has no input display
  EXPECT_FALSE(app_->inputDisplayEnabled());
  EXPECT_FALSE(std::filesystem::exists(settings));

  enterPractice();
  tap(SDL_SCANCODE_I);
  EXPECT_TRUE(app_->inputDisplayEnabled());
  EXPECT_NE(testing_support::readWholeFile(settings).find("input_display=on\n"), std::string::npos);

  // With the console open the key is typed into the console instead.
  tap(SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(app_->console()->isVisible());
  tap(SDL_SCANCODE_I);
  EXPECT_TRUE(app_->inputDisplayEnabled());
  tap(SDL_SCANCODE_ESCAPE);

  tap(SDL_SCANCODE_I);
  EXPECT_FALSE(app_->inputDisplayEnabled());
  EXPECT_NE(testing_support::readWholeFile(settings).find("input_display=off\n"), std::string::npos);
}

TEST_F(ClientAppWindowTest, EquipmentPickerStoresTheChoiceAndReturnsToTheList) {
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_Z);  // equipment page
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Equipment);
  for (int i = 0; i < 3; ++i) {
    tap(SDL_SCANCODE_DOWN);
  }
  tap(SDL_SCANCODE_Z);  // support gear, slot 3
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::SelectionModal);
  ASSERT_TRUE(app_->activeSelectionModal().has_value());
  EXPECT_EQ(app_->activeSelectionModal()->title, "choose support gear");
  EXPECT_EQ(app_->activeEquipmentSelectionRow(), 3u);

  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(app_->activeSelectionModal()->selected_index, 1);
  tap(SDL_SCANCODE_Z);
  EXPECT_EQ(app_->equippedPlayerAbilities()[2], PlayerAbilityKind::GarbageAttack);
  EXPECT_FALSE(app_->activeSelectionModal().has_value());
  EXPECT_FALSE(app_->activeEquipmentSelectionRow().has_value());
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Equipment);
  EXPECT_EQ(app_->overlayMenuStack().back().selected_index, 3);

  // The primary shot row is one step down from the last row.
  tap(SDL_SCANCODE_DOWN);
  ASSERT_EQ(app_->overlayMenuStack().back().selected_index, 0);
  tap(SDL_SCANCODE_Z);
  tap(SDL_SCANCODE_UP);  // from Straight up wraps to Wide
  tap(SDL_SCANCODE_KP_ENTER);
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(app_->liveGame().playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(app_->secondLiveGame().playerPrimaryShotKind(), PlayerPrimaryShotKind::Wide);

  // A picker left with cancel changes nothing.
  tap(SDL_SCANCODE_Z);
  ASSERT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::SelectionModal);
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_X);
  EXPECT_EQ(app_->overlayMenuStack().back().page, OverlayMenuPage::Equipment);
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Wide);
}

TEST(ClientAppProgramLoop, ExitsWithStatusZeroThroughTheMenu) {
  TemporaryConfigHome config_home;
  // Up wraps from "continue" to "exit game"; Z confirms.
  struct Event {
    int frame;
    SDL_Scancode key;
    bool down;
  };
  const Event script[] = {
      {2, SDL_SCANCODE_UP, true}, {4, SDL_SCANCODE_UP, false}, {6, SDL_SCANCODE_Z, true}, {8, SDL_SCANCODE_Z, false}};
  constexpr int kFrameLimit = 600;
  ClientApp app;
  int frame_number = 0;
  const int status = runClientApp(app, [&] {
    for (const Event& event : script) {
      if (event.frame == frame_number) {
        platform_test::pushKey(event.key, event.down);
      }
    }
    // A loop that never ends fails the test instead of hanging it.
    if (++frame_number == kFrameLimit) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(app.exitRequested());
  EXPECT_LT(frame_number, kFrameLimit);
}

TEST(ClientAppProgramLoop, AWriteToASocketWhoseOtherEndHasGoneFailsAndTheProgramGoesOn) {
  TemporaryConfigHome config_home;
  // In a child process, which starts from the default for a write to a socket whose other end has gone
  // (the end of the process), whatever an earlier test's start-up left this one with.
  const std::optional<std::string> report = testing_support::runInChildProcess([] {
    std::signal(SIGPIPE, SIG_DFL);
    ClientApp app;
    std::string written = "nothing";
    int frame_number = 0;
    const int status = runClientApp(app, [&] {
      // After the start-up: the X server's connection is such a socket when the display goes away.
      if (frame_number == 1) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) {
          close(ends[1]);
          written = write(ends[0], "x", 1) < 0 ? std::strerror(errno) : "the byte";
          close(ends[0]);
        }
      }
      if (++frame_number == 3) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
    return "wrote " + written + ", then ran " + std::to_string(frame_number) + " frames and ended with status " +
           std::to_string(status);
  });
  EXPECT_EQ(report, std::string("wrote Broken pipe, then ran 3 frames and ended with status 0"));
}

// How the desktop or the system asks a program with the console shown to end.
enum class CloseRequest {
  WindowClose,
  Sigterm
};

class ClientAppCloseWithConsoleTest : public ::testing::TestWithParam<CloseRequest> {};

TEST_P(ClientAppCloseWithConsoleTest, EndsTheProgramAndSavesTheSettings) {
  TemporaryConfigHome config_home;
  constexpr int kFrameLimit = 600;
  ClientApp app;
  int frame_number = 0;
  bool asked = false;
  const int status = runClientApp(app, [&] {
    ++frame_number;
    if (frame_number == 2) {
      platform_test::pushKey(SDL_SCANCODE_GRAVE, true);
    } else if (frame_number == 4) {
      platform_test::pushKey(SDL_SCANCODE_GRAVE, false);
    }
    if (!asked && app.console()->isVisible()) {
      asked = true;
      if (GetParam() == CloseRequest::Sigterm) {
        // SDL turns the signal into a quit event, as it does for the program run from a shell.
        raise(SIGTERM);
      } else {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&close);
      }
    }
    // A program that ignores the request fails the test instead of hanging it: Escape hides the console.
    if (frame_number == kFrameLimit) {
      platform_test::pushKey(SDL_SCANCODE_ESCAPE, true);
    } else if (frame_number == kFrameLimit + 2) {
      platform_test::pushKey(SDL_SCANCODE_ESCAPE, false);
    }
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(app.console()->isVisible());
  EXPECT_FALSE(app.exitRequested());
  EXPECT_LT(frame_number, kFrameLimit);
  for (const char* name : {"input_config.txt", "debug_settings.cfg", "audio_settings.cfg"}) {
    EXPECT_TRUE(std::filesystem::exists(config_home.file(name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(EitherRequest, ClientAppCloseWithConsoleTest,
                         ::testing::Values(CloseRequest::WindowClose, CloseRequest::Sigterm),
                         [](const ::testing::TestParamInfo<CloseRequest>& info) {
                           return info.param == CloseRequest::Sigterm ? "Sigterm" : "WindowClose";
                         });

// ---- Start-up with settings files ----

class ClientAppSettingsTest : public ::testing::Test {
 protected:
  std::filesystem::path configFile(const char* name) const { return config_home_.file(name); }

  // Runs init with the streams captured; the application is shut down again at the end of the test.
  bool startCapturing() {
    StreamCapture capture(config_home_.path());
    app_ = std::make_unique<ClientApp>();
    const bool started = app_->init();
    capture.stop();
    standard_output_ = capture.standardOutput();
    standard_error_ = capture.standardError();
    return started;
  }
  void TearDown() override {
    if (app_) {
      app_->shutdown();
    }
  }

  TemporaryConfigHome config_home_;
  std::unique_ptr<ClientApp> app_;
  std::string standard_output_;
  std::string standard_error_;
};

TEST_F(ClientAppSettingsTest, WithoutConfigurationStartsOnDefaultsWithTheBootLinesOnTheirStreams) {
  ASSERT_TRUE(startCapturing());
  EXPECT_NE(standard_output_.find("[info][boot] Client app initialized.\n"), std::string::npos) << standard_output_;
  EXPECT_NE(standard_error_.find("[warn][boot] Console currently buffers errors only by default.\n"
                                 "[error][boot] Sample error line to validate in-game console visibility.\n"),
            std::string::npos)
      << standard_error_;
  EXPECT_EQ(standard_output_.find("[boot] Console currently"), std::string::npos);
  EXPECT_EQ(standard_error_.find("[info]"), std::string::npos);
  // No file is no error: no warning at all.
  EXPECT_EQ(standard_error_.find("[warn][input]"), std::string::npos) << standard_error_;
  EXPECT_EQ(standard_error_.find("[warn][debug]"), std::string::npos) << standard_error_;
  EXPECT_EQ(standard_error_.find("[warn][profile]"), std::string::npos) << standard_error_;

  EXPECT_EQ(app_->clientProfile().nickname(), "pilot");
  EXPECT_FALSE(app_->inputDisplayEnabled());
  EXPECT_FALSE(app_->bulletTelegraphEnabled());
  EXPECT_FALSE(app_->debugAutoGarbageEnabled());
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Straight);
  EXPECT_EQ(app_->controls().keyFor(ControlAction::Primary), ControlMap().keyFor(ControlAction::Primary));
}

TEST_F(ClientAppSettingsTest, ReadableSettingsAreApplied) {
  writeWholeFile(configFile("debug_settings.cfg"), "input_display = on\nauto_p2_garbage = on\n");
  writeWholeFile(configFile("profile.txt"), "  ace  \n");
  writeWholeFile(configFile("input_config.txt"), "equipment.primary_shot = wide\np1.send_garbage = g\n");
  ASSERT_TRUE(startCapturing());
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Wide);
  EXPECT_EQ(app_->controls().keyFor(ControlAction::SendGarbage), 71);
  EXPECT_EQ(app_->controlsPlayerTwo().keyFor(ControlAction::SendGarbage), 71);
  EXPECT_TRUE(app_->inputDisplayEnabled());
  EXPECT_TRUE(app_->debugAutoGarbageEnabled());
  EXPECT_FALSE(app_->bulletTelegraphEnabled());
  EXPECT_EQ(app_->clientProfile().nickname(), "ace");
}

TEST_F(ClientAppSettingsTest, UnreadableSettingsLeaveTheDefaults) {
  // Directories where the files should be: they cannot be read as settings.
  for (const char* name : {"debug_settings.cfg", "input_config.txt", "profile.txt"}) {
    std::filesystem::create_directories(configFile(name));
  }
  ASSERT_TRUE(startCapturing());
  EXPECT_NE(standard_output_.find("[info][boot] Client app initialized."), std::string::npos);
  // A file that cannot be read is no error: start-up warns about nothing but its boot line.
  EXPECT_EQ(standard_error_.find("[warn][profile]"), std::string::npos) << standard_error_;
  EXPECT_EQ(standard_error_.find("[warn][input]"), std::string::npos) << standard_error_;
  EXPECT_EQ(standard_error_.find("[warn][debug]"), std::string::npos) << standard_error_;
  EXPECT_FALSE(app_->inputDisplayEnabled());
  EXPECT_EQ(app_->equippedPrimaryShot(), PlayerPrimaryShotKind::Straight);
  EXPECT_EQ(app_->clientProfile().nickname(), "pilot");
}

TEST_F(ClientAppSettingsTest, MalformedDebugSettingsWarnAndStartUpGoesOn) {
  writeWholeFile(configFile("debug_settings.cfg"), "input_display = on\nbullet_telegraph = sideways\n");
  ASSERT_TRUE(startCapturing());
  EXPECT_NE(standard_error_.find("[warn][debug] Failed to load debug settings: "), std::string::npos)
      << standard_error_;
  EXPECT_NE(standard_output_.find("[info][boot] Client app initialized."), std::string::npos);
  EXPECT_EQ(app_->appState(), ClientAppState::Title);
  // What the load read before the bad line still applies.
  EXPECT_TRUE(app_->inputDisplayEnabled());
  EXPECT_FALSE(app_->bulletTelegraphEnabled());
}

TEST_F(ClientAppSettingsTest, ShutdownSavesTheSettingsItHolds) {
  ASSERT_TRUE(startCapturing());
  app_->shutdown();
  app_.reset();
  EXPECT_TRUE(std::filesystem::exists(configFile("debug_settings.cfg")));
  EXPECT_TRUE(std::filesystem::exists(configFile("input_config.txt")));
  EXPECT_TRUE(std::filesystem::exists(configFile("console_history.txt")));
}

}  // namespace
}  // namespace quorvantile

namespace quorvantile {
namespace {

// The frame's event list: what the services that react to the application read after the update.
TEST_F(ClientAppWindowTest, EachFrameListsWhatHappenedInIt) {
  const auto kinds = [this] {
    std::vector<AppEventKind> list;
    for (const AppEvent& event : app_->frameEvents().events()) {
      list.push_back(event.kind);
    }
    return list;
  };
  platform_test::pushKey(SDL_SCANCODE_DOWN, true);
  frame();
  frame();
  EXPECT_EQ(app_->overlayMenuStack()[0].selected_index, 1);
  EXPECT_EQ(kinds(), (std::vector<AppEventKind>{AppEventKind::MenuNavigated}));
  platform_test::pushKey(SDL_SCANCODE_DOWN, false);
  frame();
  EXPECT_TRUE(kinds().empty()) << "a held key moves the highlight once";
  tap(SDL_SCANCODE_UP);

  enterPractice();
  setFrameTime(0.06f);  // three steps and a little
  frame();
  const auto events = app_->frameEvents().events();
  ASSERT_EQ(events.size(), 6u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, AppEventKind::LocalArenaStepped);
    EXPECT_EQ(events[i].arena, i % 2 == 0 ? LocalArenaRole::PlayerOne : LocalArenaRole::PlayerTwo);
    EXPECT_TRUE(events[i].local_multiplayer);
  }
  EXPECT_EQ(events[4].audio_frame.player_shot_count, app_->liveGame().recentAudioFrame().player_shot_count);
}

}  // namespace
}  // namespace quorvantile
