// The application's side of a networked match: the session pump and one handler per session event,
// the local step of the controlled arena and the pass over the remote arenas, the view keys, the
// lobby's buttons, the network console commands and screenshots. The match logic itself lives in
// NetworkMatch; what it asks for is handed on to the session and the console here.

#include <filesystem>
#include <system_error>
#include <type_traits>
#include <variant>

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

void sendMatchRequest(net::ClientSession& session, const MatchRequest& request) {
  std::visit(
      [&session](const auto& payload) {
        using Payload = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<Payload, shared::GarbageAttackRequest>) {
          session.requestGarbageAttack(payload.source_arena_id, payload.client_frame);
        } else if constexpr (std::is_same_v<Payload, shared::ArenaInputFrame>) {
          session.sendArenaInputFrame(payload);
        } else if constexpr (std::is_same_v<Payload, shared::SpectateRequest>) {
          session.requestSpectate(payload.primary_view_arena_id);
        } else {
          session.requestDebugArenaDump(payload.arena_id, payload.frame_index);
        }
      },
      request);
}

bool inside(const FrameInput& input, const Rectangle& area) {
  return CheckCollisionPointRec(Vector2{input.mouse_x, input.mouse_y}, area);
}

}  // namespace

// ---- The pump and its handlers ----

void ClientApp::pumpNetworkSession() {
  if (!network_session_) return;
  network_session_->poll(0);
  for (const net::SessionEvent& event : network_session_->drainEvents()) {
    switch (event.type) {
      case net::SessionEventType::Info:
      case net::SessionEventType::Chat:
        echo(event.text, LogLevel::Info);
        break;
      case net::SessionEventType::Connected:
        handleNetworkConnectedEvent(event);
        break;
      case net::SessionEventType::LobbySnapshot:
        handleNetworkLobbySnapshotEvent(event);
        break;
      case net::SessionEventType::StartGame:
        handleNetworkStartGameEvent(event);
        break;
      case net::SessionEventType::ArenaBootstrap:
        handleNetworkArenaBootstrapEvent(event);
        break;
      case net::SessionEventType::ArenaInputFrame:
        handleNetworkArenaInputFrameEvent(event);
        break;
      case net::SessionEventType::ArenaEvent:
        handleNetworkArenaEventMessage(event);
        break;
      case net::SessionEventType::ArenaHashSample:
        handleNetworkArenaHashSampleEvent(event);
        break;
      case net::SessionEventType::ArenaAssignment:
        handleNetworkArenaAssignmentEvent(event);
        break;
      case net::SessionEventType::SpectateNotice:
        handleNetworkSpectateNoticeEvent(event);
        break;
      case net::SessionEventType::Disconnected:
        handleNetworkDisconnectedEvent(event);
        break;
      case net::SessionEventType::Error:
        handleNetworkErrorEvent(event);
        break;
    }
    flushNetworkMatchOutput();
  }
  if (network_session_->state() == net::SessionState::Disconnected) network_session_.reset();
}

void ClientApp::handleNetworkConnectedEvent(const net::SessionEvent& event) {
  enterLobbyState();
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkLobbySnapshotEvent(const net::SessionEvent& event) {
  lobby_players_ = event.player_names;
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkStartGameEvent(const net::SessionEvent& event) {
  // A new match starts from nothing of the previous one; the player's chosen view survives. A local
  // replay recording or playback ends here.
  replay_session_.endSession();
  network_match_.startMatch(local_match_.playerOneArena().simulationFrame());
  network_live_game_active_ = true;
  local_match_.dropFrameTime();
  state_machine_.enter(ClientAppState::LiveGame, AppStateMachine::Menu::Close);
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkArenaBootstrapEvent(const net::SessionEvent& event) {
  if (event.arena_bootstrap && network_match_.handleArenaBootstrap(*event.arena_bootstrap)) {
    startControlledArena(*event.arena_bootstrap);
  }
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkArenaInputFrameEvent(const net::SessionEvent& event) {
  if (event.arena_input_frame) network_match_.handleArenaInputFrame(*event.arena_input_frame);
}

void ClientApp::handleNetworkArenaEventMessage(const net::SessionEvent& event) {
  if (event.arena_event) network_match_.handleArenaEvent(*event.arena_event);
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkArenaHashSampleEvent(const net::SessionEvent& event) {
  if (event.arena_hash_sample) network_match_.handleArenaHashSample(*event.arena_hash_sample);
}

void ClientApp::handleNetworkArenaAssignmentEvent(const net::SessionEvent& event) {
  if (event.arena_assignment) network_match_.handleArenaAssignment(*event.arena_assignment);
  flushNetworkMatchOutput();
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkSpectateNoticeEvent(const net::SessionEvent& event) {
  if (event.spectate_notice) network_match_.handleSpectateNotice(*event.spectate_notice);
  echo(event.text, LogLevel::Info);
}

void ClientApp::handleNetworkDisconnectedEvent(const net::SessionEvent& event) {
  // The link is gone: a recording made while connected is written, a playback stops.
  replay_session_.endSession();
  echo(event.text, LogLevel::Warning);
  resetNetworkSessionState();
}

void ClientApp::handleNetworkErrorEvent(const net::SessionEvent& event) {
  echo(event.text, LogLevel::Error);
  // Errors of a live session (a refused request, a server notice) only print; an error that ended the
  // link ends a replay as a disconnection does.
  if (network_session_ && network_session_->state() == net::SessionState::Disconnected) {
    replay_session_.endSession();
    resetNetworkSessionState();
  }
}

void ClientApp::resetNetworkSessionState() {
  network_match_.reset();
  network_live_game_active_ = false;
  lobby_players_.clear();
  state_machine_.enter(ClientAppState::Title, AppStateMachine::Menu::Open);
}

void ClientApp::echo(std::string text, LogLevel level) {
  if (console_buffer_sink_) console_buffer_sink_->appendEcho(std::move(text), level);
}

void ClientApp::flushNetworkMatchOutput() {
  for (const MatchRequest& request : network_match_.takeRequests()) {
    if (network_session_) sendMatchRequest(*network_session_, request);
  }
  for (MatchNotice& notice : network_match_.takeNotices()) {
    if (notice.route == MatchNoticeRoute::ArenaLog) {
      logger_.log(logLevelOf(notice.level), "arena", notice.text);
    } else {
      echo(std::move(notice.text), logLevelOf(notice.level));
    }
  }
}

// ---- The controlled arena and the remote arenas ----

void ClientApp::startControlledArena(const shared::ArenaBootstrap& bootstrap) {
  const ArenaStart start = netplay::arenaStartOf(bootstrap);
  // The arena flies the loadout the server gave it; the player's own equipment is neither changed nor
  // saved, and is back in the local arenas once the match is over.
  local_play_.startSession(start.seed, start.rank, LocalLoadout{start.loadout, start.shot});
  // The local arena starts exactly as every other copy of it does (the seed as sent, even 0).
  local_match_.startPlayerOneArenaAs(start);
  network_match_.controlledArenaStarted(local_match_.playerOneArena());
}

void ClientApp::runNetworkLocalStep(const LiveGameInput& step_input) {
  if (!local_match_.started()) return;
  LiveGameState& arena = local_match_.playerOneArena();
  const std::uint64_t frame_before = arena.simulationFrame();
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::ArenaUpdateLocal);
    network_match_.stepControlledArena(arena, step_input, network_session_ != nullptr);
  }
  // The arena this client flies is a local arena and sounds like one, when it stepped; the arenas
  // replayed from the network stay silent.
  if (arena.simulationFrame() != frame_before) {
    frame_events_.push(AppEvent{.kind = AppEventKind::LocalArenaStepped,
                                .arena = LocalArenaRole::PlayerOne,
                                .audio_frame = arena.recentAudioFrame()});
  }
  flushNetworkMatchOutput();
}

void ClientApp::runNetworkPlaybackPass() {
  {
    ScopedMetricTimer timer(frame_profiler_, ProfilerMetric::ArenaPlaybackStep);
    network_match_.runPlaybackPass(local_match_.startedPlayerOneArena());
  }
  flushNetworkMatchOutput();
}

void ClientApp::emitNetworkDiagnostics(float dt) {
  network_match_.emitDiagnostics(
      dt, MatchDiagnosticsContext{appState() == ClientAppState::LiveGame, local_match_.started(), overlay_menu_.visible(),
                                  local_match_.playerOneArena().simulationFrame()});
  flushNetworkMatchOutput();
}

// ---- Views, keys and buttons ----

void ClientApp::cyclePrimaryArenaView(int direction) {
  network_match_.cyclePrimaryArenaView(direction);
  flushNetworkMatchOutput();
}

void ClientApp::selectPrimaryArenaViewSlot(std::size_t slot) {
  network_match_.selectPrimaryArenaViewSlot(slot);
  flushNetworkMatchOutput();
}

void ClientApp::handleArenaViewKeys() {
  if (!network_live_game_active_) return;
  if (frame_input_.keyPressed(KEY_TAB)) cyclePrimaryArenaView(+1);
  if (!network_match_.views().spectating()) return;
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
  if (!frame_input_.mousePressed(MOUSE_BUTTON_LEFT) || !network_session_) return;
  // The same rectangles the lobby is drawn with, for the window's current height.
  const LobbyLayout layout = computeLobbyLayout(GetScreenHeight());
  if (inside(frame_input_, layout.start_button)) {
    std::array<std::uint8_t, shared::kPlayerAbilitySlotCount> abilities{};
    for (std::size_t slot = 0; slot < abilities.size(); ++slot) {
      abilities[slot] = static_cast<std::uint8_t>(local_play_.equippedAbilities()[slot]);
    }
    network_session_->requestStartGame(static_cast<std::uint8_t>(input_settings_.primaryShot()), abilities);
    echo("start game requested", LogLevel::Info);
  } else if (inside(frame_input_, layout.add_bot_button)) {
    network_session_->requestAddBot(1);
    echo("bot requested", LogLevel::Info);
  }
}

// ---- Console commands ----

NetworkCommandTargets ClientApp::networkCommandTargets() {
  NetworkCommandTargets targets;
  targets.session = &network_session_;
  targets.profile = &profile_settings_.profile();
  targets.persist_profile = [this](std::string& error) { return profile_settings_.persist(error); };
  targets.match = &network_match_;
  targets.local_arena = [this]() -> const LiveGameState* { return local_match_.started() ? &local_match_.playerOneArena() : nullptr; };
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
