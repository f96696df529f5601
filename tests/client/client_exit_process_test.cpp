// The built program ends without an abort, a crash or a sanitizer report whatever ends it, in the lobby
// of a game server and in the middle of a networked match: a SIGTERM, the window closed, "exit game" in
// the menu, and the display going away under it (its X server ending, as when a desktop session
// crashes). Xlib ends a program whose display is gone with exit(1) from wherever the program is, while
// its audio and network threads still run, so that ending is tried many times: a race between those
// threads and what the process tears down at exit shows in some of the runs only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"
#include "common/virtual_display.h"
#include "launched_program.h"
#include "localization.h"
#include "raylib.h"
#include "screen_checks.h"
#include "screen_layout.h"
#include "test_game_server.h"
#include "window_input.h"

namespace quorvantile {
namespace {

using net::testing::TestGameServer;
using shared::PacketType;
using testing_support::consoleHidden;
using testing_support::consoleLineShows;
using testing_support::consoleShown;
using testing_support::LaunchedProgram;
using testing_support::menuRowChosen;
using testing_support::ScopedEnvironment;
using testing_support::TempDirectory;
using testing_support::VirtualDisplay;
using testing_support::windowGone;
using testing_support::WindowInput;

// Input frames each program has sent before it is ended mid-match: half a second of play.
constexpr std::size_t kMatchInputFrames = 30;
// Clicks on the lobby's START GAME before a round gives up on starting its match.
constexpr int kStartClickAttempts = 5;

// Where the programs are when they are ended.
enum class Stage {
  // Connected to the server and shown its lobby.
  Lobby,
  // Playing the match the first of them started from the lobby, with the server's two bots.
  Match,
};

// What ends them.
enum class Ending {
  Sigterm,
  // The window manager asks each window to close (its close button).
  WindowClose,
  // Escape opens the menu, Up wraps from its first row to "exit game", Z confirms.
  MenuExit,
  // The X server ends under them.
  LostDisplay,
};

struct ExitCase {
  Stage stage;
  Ending ending;
  // Each round starts `programs` programs together on one display against one server.
  int rounds;
  int programs;
};

std::string caseName(const ExitCase& exit_case) {
  const std::string stage = exit_case.stage == Stage::Lobby ? "Lobby" : "Match";
  switch (exit_case.ending) {
    case Ending::Sigterm:
      return stage + "Sigterm";
    case Ending::WindowClose:
      return stage + "WindowClose";
    case Ending::MenuExit:
      return stage + "MenuExit";
    case Ending::LostDisplay:
      return stage + "LostDisplay";
  }
  return stage;
}

void PrintTo(const ExitCase& exit_case, std::ostream* out) { *out << caseName(exit_case); }

// A program whose display went away ends as a failure; every other ending is the player's wish.
int expectedExitStatus(Ending ending) { return ending == Ending::LostDisplay ? 1 : 0; }

// True once each of `connections` connections has sent `count` input frames.
bool everyConnectionPlayed(const TestGameServer& server, std::size_t connections, std::size_t count) {
  std::map<int, std::size_t> frames;
  for (const TestGameServer::Received& received : server.received(PacketType::ArenaInputFrame)) {
    ++frames[received.connection];
  }
  return frames.size() >= connections &&
         std::all_of(frames.begin(), frames.end(), [count](const auto& entry) { return entry.second >= count; });
}

// Connects every program from its console; for a match the first program's window clicks the lobby's
// START GAME, which puts every program in the lobby into the match, and they play a little.
void bringTo(Stage stage, WindowInput& every_window, const LaunchedProgram& first, TestGameServer& server,
             std::size_t programs) {
  ASSERT_TRUE(every_window.tap("grave", consoleShown)) << "a console did not open";
  ASSERT_TRUE(every_window.type("connect 127.0.0.1 " + std::to_string(server.port()), consoleLineShows))
      << "a console did not show the command as typed";
  ASSERT_TRUE(every_window.tap("Return", consoleLineShows(""))) << "a console did not take the command";
  ASSERT_TRUE(server.waitForPackets(PacketType::ConnectRequest, programs)) << "not every program connected";
  // The consoles close, so that the lobby and the menu take the mouse and the keys.
  ASSERT_TRUE(every_window.tap("grave", consoleHidden)) << "a console did not close";
  if (stage == Stage::Match) {
    WindowInput first_window;
    ASSERT_TRUE(first_window.findWindowOf(first.pid(), std::chrono::seconds(30)));
    // The program may not show the lobby yet when the server has its connection (a loaded machine draws
    // slowly), so the click is tried again until the server gets the start request.
    const Rectangle start = computeLobbyLayout(first_window.windowHeight()).start_button;
    bool start_requested = false;
    for (int attempt = 0; attempt < kStartClickAttempts && !start_requested; ++attempt) {
      first_window.click(static_cast<int>(start.x + start.width / 2), static_cast<int>(start.y + start.height / 2));
      start_requested = server.waitForPackets(PacketType::StartGameRequest, 1, std::chrono::seconds(3));
    }
    ASSERT_TRUE(start_requested) << "the lobby's START GAME sent no request";
    ASSERT_TRUE(net::testing::waitUntil([&] { return everyConnectionPlayed(server, programs, kMatchInputFrames); }))
        << "no match under way";
  }
}

void askToEnd(const ExitCase& exit_case, const std::vector<std::unique_ptr<LaunchedProgram>>& programs,
              WindowInput& every_window) {
  // The menu as the program draws it where they are: the lobby's, or the networked match's.
  const bool in_match = exit_case.stage == Stage::Match;
  const ClientAppState state = in_match ? ClientAppState::LiveGame : ClientAppState::Lobby;
  switch (exit_case.ending) {
    case Ending::Sigterm:
      for (const auto& program : programs) {
        kill(program->pid(), SIGTERM);
      }
      break;
    case Ending::WindowClose:
      every_window.requestClose();
      break;
    case Ending::MenuExit:
      ASSERT_TRUE(every_window.tap("Escape", menuRowChosen(state, in_match, std::string(tr(TextId::MenuContinue)))))
          << "a menu did not open";
      ASSERT_TRUE(every_window.tap("Up", menuRowChosen(state, in_match, std::string(tr(TextId::MenuExitGame)))))
          << "a menu did not move to its last row";
      ASSERT_TRUE(every_window.tap("z", windowGone)) << "a window stayed";
      break;
    case Ending::LostDisplay:
      break;
  }
}

void expectCleanEnd(LaunchedProgram& program, Ending ending) {
  const std::optional<int> status = program.waitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  const std::string error = program.standardError();
  EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << error;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == expectedExitStatus(ending))
      << "wait status " << *status << "\n"
      << error;
  for (const char* report : {"terminate called", "Sanitizer", "runtime error"}) {
    EXPECT_EQ(error.find(report), std::string::npos) << error;
  }
}

// One round: the programs on a display and a server of their own, brought to the stage and ended.
void runRound(const ExitCase& exit_case) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "no virtual X server (Xvfb) started";
  TestGameServer server;
  server.addBots(2);
  TempDirectory work;
  ScopedEnvironment on_display("DISPLAY", display.name().c_str());
  std::vector<std::unique_ptr<LaunchedProgram>> programs;
  for (int i = 1; i <= exit_case.programs; ++i) {
    const std::filesystem::path folder = work.path() / ("program" + std::to_string(i));
    std::filesystem::create_directories(folder);
    ScopedEnvironment xdg("XDG_CONFIG_HOME", (folder / "config").c_str());
    programs.push_back(std::make_unique<LaunchedProgram>(folder));
    ASSERT_GT(programs.back()->pid(), 0);
  }
  for (const auto& program : programs) {
    ASSERT_TRUE(program->waitUntilStarted()) << program->standardError();
  }
  {
    // This process's own connections to the display are gone before the display goes.
    WindowInput every_window;
    for (const auto& program : programs) {
      ASSERT_TRUE(every_window.findWindowOf(program->pid(), std::chrono::seconds(30))) << "a program shows no window";
    }
    bringTo(exit_case.stage, every_window, *programs.front(), server, programs.size());
    if (testing::Test::HasFatalFailure()) {
      return;
    }
    askToEnd(exit_case, programs, every_window);
    if (testing::Test::HasFatalFailure()) {
      return;
    }
  }
  if (exit_case.ending == Ending::LostDisplay) {
    display.end();
  }

  for (const auto& program : programs) {
    expectCleanEnd(*program, exit_case.ending);
  }
  if (exit_case.ending != Ending::LostDisplay) {
    // An ending the program hears of goes through its shutdown, which says goodbye to the server.
    EXPECT_TRUE(server.waitForPackets(PacketType::DisconnectNotice, programs.size(), std::chrono::seconds(5)));
  }
}

class ClientProgramExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ClientProgramExitTest, EndsWithoutAnAbortOrASanitizerReport) {
  for (int round = 1; round <= GetParam().rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + " of " + std::to_string(GetParam().rounds));
    runRound(GetParam());
    if (HasFatalFailure()) {
      return;
    }
  }
}

// The programs of a round lose their display at the same moment, which is when a desktop session
// crashes too. A race at exit that ends one program in six is all but sure to show in these 36 programs.
const ExitCase kExitCases[] = {
    {Stage::Lobby, Ending::LostDisplay, 5, 4}, {Stage::Match, Ending::LostDisplay, 4, 4},
    {Stage::Lobby, Ending::Sigterm, 1, 1},     {Stage::Match, Ending::Sigterm, 1, 1},
    {Stage::Lobby, Ending::WindowClose, 1, 1}, {Stage::Match, Ending::WindowClose, 1, 1},
    {Stage::Lobby, Ending::MenuExit, 1, 1},    {Stage::Match, Ending::MenuExit, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(EveryWayOut, ClientProgramExitTest, ::testing::ValuesIn(kExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return caseName(info.param); });

}  // namespace
}  // namespace quorvantile
