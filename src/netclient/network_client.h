#pragma once

// The client's end of a networked match: the session with the server while one exists, the match it
// feeds, and the lobby's player list. Once per frame `pump` polls the session and hands each of its
// events to a handler; after each, whatever the match asks to send goes to the session and whatever it
// has to say goes to the host, in order. What the application does in reaction (the lobby, the live
// game, the title, the local arena flown in the match) it does through the host, which the client
// calls at the point each event calls for, so that the application's own lines keep the events' order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quorvantile/shared/protocol.h>

#include "net/client_session.h"
#include "net/client_transport.h"
#include "network_match.h"
#include "quorvantile/sim/live_game_state.h"

namespace quorvantile {

// What the application does when the session moves it on; as the match's LocalArenaHost it starts and
// stops the local arena the match flies.
class NetworkClientHost : public LocalArenaHost {
 public:
  // The server accepted this client: the lobby is shown.
  virtual void enterLobby() = 0;
  // A match starts or the link is gone: a replay being recorded is written, one being played stops.
  virtual void endLocalReplay() = 0;
  // The frame the local arena is at, when a match starts.
  virtual std::uint64_t localArenaFrame() const = 0;
  // A match has started: the live game is shown with the menu closed, no frame time carried over.
  virtual void enterNetworkedMatch() = 0;
  // The match is forgotten: the title is shown with the menu open.
  virtual void returnToTitle() = 0;
  // A line for the console, or for the log's arena channel, as its route says.
  virtual void notice(MatchNotice notice) = 0;
};

// What the network console commands may do: open, close and send on the session, read its state, and
// read the networked match (switching its desync debugging).
class NetworkControl {
 public:
  virtual ~NetworkControl() = default;
  // None while no session exists.
  virtual std::optional<net::SessionState> sessionState() const = 0;
  // Builds a session and starts connecting it as `name`; on failure no session is kept.
  virtual bool connect(const std::string& host, int port, const std::string& name, std::string& error) = 0;
  // Asks the session to close; false when there is none.
  virtual bool disconnect(const std::string& reason) = 0;
  // The requests below are for a session that exists.
  virtual void sendChat(const std::string& message) = 0;
  virtual void requestAddBot(std::uint8_t count) = 0;
  virtual void requestDebugArenaDump(shared::ArenaId arena_id, std::uint32_t frame_index) = 0;
  // The arena becomes the player's view and the server is asked to show it.
  virtual void spectate(shared::ArenaId arena_id) = 0;
  virtual const NetworkMatch& match() const = 0;
  virtual void setDebugDesyncEnabled(bool enabled) = 0;
};

class NetworkClient final : public NetworkControl {
 public:
  using TransportFactory = std::function<std::unique_ptr<net::ClientTransport>()>;

  // Sessions go over WebSocket unless another transport is given.
  explicit NetworkClient(NetworkClientHost& host, TransportFactory make_transport = {});

  // ---- The session ----
  const net::ClientSession* session() const { return session_.get(); }
  std::optional<net::SessionState> sessionState() const override;
  bool connect(const std::string& host, int port, const std::string& name, std::string& error) override;
  bool disconnect(const std::string& reason) override;
  // Says goodbye, pumps once so that the notice goes out and its events are handled, drops the session.
  void closeSession(const std::string& reason);
  // Polls the session, hands each event to its handler, and drops the session once it reports itself
  // disconnected (the handlers never drop it themselves).
  void pump();
  void sendChat(const std::string& message) override;
  void requestAddBot(std::uint8_t count) override;
  void requestStartGame(PlayerPrimaryShotKind shot,
                        const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& abilities);
  void requestDebugArenaDump(shared::ArenaId arena_id, std::uint32_t frame_index) override;
  void spectate(shared::ArenaId arena_id) override;

  // ---- The match and the lobby ----
  const NetworkMatch& match() const override { return match_; }
  void setDebugDesyncEnabled(bool enabled) override { match_.setDebugDesyncEnabled(enabled); }
  void setDumpDirectory(std::filesystem::path directory) { match_.setDumpDirectory(std::move(directory)); }
  // A networked match is running: from its start notice until the session's state is reset.
  bool liveGameActive() const { return match_.liveGameActive(); }
  // Player names of the last lobby snapshot.
  const std::vector<std::string>& lobbyPlayers() const { return lobby_players_; }
  // Forgets everything of the match and the lobby, and the host returns to the title. The session
  // itself is left to the pump.
  void resetSessionState();

  // ---- The match's own steps, each handing on what the match queued ----
  void stepControlledArena(LiveGameState& local, const LiveGameInput& input);
  void runPlaybackPass(const LiveGameState* local);
  void emitDiagnostics(float dt, const MatchDiagnosticsContext& context);
  void cyclePrimaryArenaView(int direction);
  void selectPrimaryArenaViewSlot(std::size_t slot);

 private:
  void handleEvent(const net::SessionEvent& event);
  void handleStartGame(const net::SessionEvent& event);
  void handleArenaBootstrap(const net::SessionEvent& event);
  void handleArenaAssignment(const net::SessionEvent& event);
  void handleDisconnected(const net::SessionEvent& event);
  void handleError(const net::SessionEvent& event);
  void echo(std::string text, MatchNoticeLevel level = MatchNoticeLevel::Info);
  // Hands what the match queued to the session (in order) and to the host.
  void flush();

  NetworkClientHost& host_;
  TransportFactory make_transport_;
  std::unique_ptr<net::ClientSession> session_;
  NetworkMatch match_;
  std::vector<std::string> lobby_players_;
};

}  // namespace quorvantile
