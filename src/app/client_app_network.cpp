// The application's side of a networked match: what the network client asks of the application (the
// states it moves to, the local arena it starts, the lines it prints), the local step of the controlled
// arena and the pass over the remote arenas, the view keys, the lobby's buttons, the network console
// commands and screenshots. The session and the match live in the network client.

#include <filesystem>
#include <system_error>
#include <utility>

#include "client_app.h"
#include "raylib.h"
#include "screen_layout.h"
#include "state_dump_files.h"
#include "user_paths.h"

namespace quorvantile {

namespace {

LogLevel logLevelOf(MatchNoticeLevel level) {
  switch (level) {
    case MatchNoticeLevel::Info:
      return LogLevel::Info;
    case MatchNoticeLevel::Warning:
      return LogLevel::Warning;
    case MatchNoticeLevel::Error:
      return LogLevel::Error;
  }
  return LogLevel::Info;
}

bool inside(const FrameInput& input, const Rectangle& area) {
  return CheckCollisionPointRec(Vector2{input.mouse_x, input.mouse_y}, area);
}

}  // namespace

// ---- What the network client asks of the application ----

void ClientApp::enterLobby() { enterLobbyState(); }

void ClientApp::endLocalReplay() { replay_session_.endSession(); }

std::uint64_t ClientApp::localArenaFrame() const { return local_match_.playerOneArena().simulationFrame(); }

void ClientApp::enterNetworkedMatch() {
  local_match_.dropFrameTime();
  state_machine_.enter(ClientAppState::LiveGame, AppStateMachine::Menu::Close);
}

void ClientApp::returnToTitle() { state_machine_.enter(ClientAppState::Title, AppStateMachine::Menu::Open); }

void ClientApp::notice(MatchNotice notice) {
  if (notice.route == MatchNoticeRoute::ArenaLog) {
    logger_.log(logLevelOf(notice.level), "arena", notice.text);
  } else {
    echo(std::move(notice.text), logLevelOf(notice.level));
  }
}

void ClientApp::echo(std::string text, LogLevel level) {
  if (console_buffer_sink_) console_buffer_sink_->appendEcho(std::move(text), level);
}

// ---- The controlled arena and the remote arenas ----

LiveGameState& ClientApp::startLocalArena(const shared::ArenaBootstrap& bootstrap) {
  const ArenaStart start = netplay::arenaStartOf(bootstrap);
  // The arena flies the loadout the server gave it; the player's own equipment is neither changed nor
  // saved, and is back in the local arenas once the match is over.
  local_play_.startSession(start.seed, start.rank, LocalLoadout{start.loadout, start.shot});
  // The local arena starts exactly as every other copy of it does (the seed as sent, even 0).
  local_match_.startPlayerOneArenaAs(start);
  return local_match_.playerOneArena();
}

LiveGameState* ClientApp::localArena() { return local_match_.startedPlayerOneArena(); }

void ClientApp::stopLocalArena() { local_match_.stop(); }

void ClientApp::runNetworkLocalStep(const LiveGameInput& step_input) {
  if (!local_match_.started()) return;
  LiveGameState& arena = local_match_.playerOneArena();
  const std::uint64_t frame_before = arena.simulationFrame();
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::ArenaUpdateLocal);
    network_client_.stepControlledArena(arena, step_input);
  }
  // The arena this client flies is a local arena and sounds like one, when it stepped; the arenas
  // replayed from the network stay silent.
  if (arena.simulationFrame() != frame_before) {
    frame_events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                                .arena = LocalArenaRole::PlayerOne,
                                .audio_frame = arena.recentAudioFrame()});
  }
}

void ClientApp::runNetworkPlaybackPass() {
  ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::ArenaPlaybackStep);
  network_client_.runPlaybackPass(local_match_.startedPlayerOneArena());
}

void ClientApp::emitNetworkDiagnostics(float dt) {
  network_client_.emitDiagnostics(
      dt, MatchDiagnosticsContext{appState() == ClientAppState::LiveGame, local_match_.started(),
                                  overlay_menu_.visible(), local_match_.playerOneArena().simulationFrame()});
}

// ---- Views, keys and buttons ----

void ClientApp::cyclePrimaryArenaView(int direction) { network_client_.cyclePrimaryArenaView(direction); }

void ClientApp::selectPrimaryArenaViewSlot(std::size_t slot) { network_client_.selectPrimaryArenaViewSlot(slot); }

void ClientApp::handleArenaViewKeys() {
  if (!network_client_.liveGameActive()) return;
  if (frame_input_.keyPressed(KEY_TAB)) cyclePrimaryArenaView(+1);
  if (!network_client_.match().views().spectating()) return;
  if (frame_input_.keyPressed(KEY_LEFT)) cyclePrimaryArenaView(-1);
  if (frame_input_.keyPressed(KEY_RIGHT)) cyclePrimaryArenaView(+1);
  for (int digit = 0; digit < 9; ++digit) {
    if (frame_input_.keyPressed(KEY_ONE + digit)) {
      selectPrimaryArenaViewSlot(static_cast<std::size_t>(digit));
      break;
    }
  }
}

void ClientApp::handleLobbyButtons() {
  if (!frame_input_.mousePressed(MOUSE_BUTTON_LEFT) || !network_client_.session()) return;
  // The same rectangles the lobby is drawn with, for the window's current height.
  const LobbyLayout layout = computeLobbyLayout(GetScreenHeight());
  if (inside(frame_input_, layout.start_button)) {
    network_client_.requestStartGame(input_settings_.primaryShot(), local_play_.equippedAbilities());
    echo("start game requested", LogLevel::Info);
  } else if (inside(frame_input_, layout.add_bot_button)) {
    network_client_.requestAddBot(1);
    echo("bot requested", LogLevel::Info);
  }
}

// ---- Console commands ----

NetworkCommandTargets ClientApp::networkCommandTargets() {
  NetworkCommandTargets targets;
  targets.network = &network_client_;
  targets.profile = &profile_settings_;
  targets.local_match = &local_match_;
  return targets;
}

void ClientApp::registerNetworkConsoleCommands() {
  registerNetworkProfileConsoleCommands();
  registerNetworkSessionConsoleCommands();
  registerNetworkArenaConsoleCommands();
  registerNetworkSpectateConsoleCommands();
}

void ClientApp::registerNetworkProfileConsoleCommands() {
  if (console_) quorvantile::registerNetworkProfileConsoleCommands(*console_, networkCommandTargets());
}

void ClientApp::registerNetworkSessionConsoleCommands() {
  if (console_) quorvantile::registerNetworkSessionConsoleCommands(*console_, networkCommandTargets());
}

void ClientApp::registerNetworkArenaConsoleCommands() {
  if (console_) quorvantile::registerNetworkArenaConsoleCommands(*console_, networkCommandTargets());
}

void ClientApp::registerNetworkSpectateConsoleCommands() {
  if (console_) quorvantile::registerNetworkSpectateConsoleCommands(*console_, networkCommandTargets());
}

// ---- Screenshots ----

void ClientApp::captureScreenshot() const {
  const std::filesystem::path directory = screenshotDirectoryPath();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    logger_.log(LogLevel::Warning, "capture", "Failed to create screenshot directory: " + directory.string());
    return;
  }
  // A second screenshot within the same second gets a name of its own instead of replacing the first.
  const std::filesystem::path path = freshScreenshotPath(directory, dumpTimestampString());
  Image image = LoadImageFromScreen();
  const bool saved = IsImageValid(image) && ExportImage(image, path.c_str());
  UnloadImage(image);
  if (!saved) {
    logger_.log(LogLevel::Warning, "capture", "Failed to save screenshot to " + path.string());
    return;
  }
  logger_.log(LogLevel::Info, "capture", "Saved screenshot to " + path.string());
}

}  // namespace quorvantile
