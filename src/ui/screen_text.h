#pragma once

// The texts the client's screens show, built from the application's values: the overlay menu's
// pages (main list, equipment, controls, sound, help and the picker's title), the lobby's network
// line, the match screen's score lines, the end-of-round title and the network information panel.
// Pure functions: the drawing code positions and colours what they return.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "overlay_menu_rules.h"
#include "controls.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"
#include "screen_layout.h"
#include "selection_modal.h"

namespace quorvantile {

// ---- Overlay menu ----

// What one page of the overlay menu shows.
struct OverlayMenuContent {
  std::string title;
  OverlayMenuBody body = OverlayMenuBody::TextPage;
  // Main-list rows or text-page lines; empty for the picker, whose rows are its options.
  std::vector<std::string> lines;
  // The highlighted row or line, when one is.
  std::optional<int> highlighted;
  // A main-list row drawn greyed out whether highlighted or not.
  std::optional<int> locked_row;
  // The picker's model on the picker page.
  const SelectionModalModel* picker = nullptr;

  // Rows the panel is sized for.
  int rowCount() const;
};

// Everything the overlay menu reads.
struct OverlayMenuInputs {
  OverlayMenuState top;
  ClientAppState state = ClientAppState::Title;
  bool networked_live_game = false;
  const SelectionModalModel* picker = nullptr;
  PlayerPrimaryShotKind primary_shot = PlayerPrimaryShotKind::Straight;
  std::array<PlayerAbilityKind, kPlayerAbilitySlotCount> abilities = kDefaultPlayerAbilityLoadout;
  const ControlMap* controls = nullptr;             // player one
  const ControlMap* controls_player_two = nullptr;  // player two
  // User gains of the master, music and effects buses, 0 .. 1.
  std::array<float, 3> gains = {1.0f, 1.0f, 1.0f};
  bool audio_pack_present = false;
};

OverlayMenuContent overlayMenuContent(const OverlayMenuInputs& inputs);

// The panel width every text of the page needs: the widest of title, hint and lines at their sizes and
// places, plus the panel's margin on the right. The panel grows to it (see overlayMenuPanel).
int overlayMenuNeededWidth(const OverlayMenuContent& content);

// Font sizes of the overlay menu's texts.
inline constexpr int kOverlayMenuTitleFontSize = 34;
inline constexpr int kOverlayMenuHintFontSize = 18;
inline constexpr int kOverlayMenuRowFontSize = 24;
inline constexpr int kOverlayMenuLineFontSize = 22;

std::vector<std::string> mainMenuLabels(ClientAppState state, bool networked_live_game);
std::vector<std::string> equipmentPageLines(PlayerPrimaryShotKind shot,
                                            const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& abilities,
                                            const ControlMap& controls, bool locked);
// The keys actually bound, for both players.
std::vector<std::string> controlsPageLines(const ControlMap& player_one, const ControlMap& player_two);
std::vector<std::string> soundPageLines(const std::array<float, 3>& gains, bool audio_pack_present);
std::vector<std::string> helpPageLines();

// "master: 95%": the gain in percent, rounded half away from zero.
std::string soundGainLine(std::string_view label, float gain);

// ---- Lobby ----

// The lobby's last line: the network prefix and the session state as the network library names it.
std::string lobbyNetworkLine(std::string_view session_state_name);

inline constexpr std::string_view kLobbyAddBotLabel = "ADD BOT";
inline constexpr std::string_view kLobbyAddBotHint = "Click ADD BOT or run add_bot [count] before starting.";

// ---- Match screen ----

// label, score, rank and kills separated by three spaces; the full form adds graze and hits.
std::string scoreLine(std::string_view label, const LiveGameStats& stats, bool full);
std::string practiceEndTitle(PracticeRoundWinner winner);
std::string practiceEndScores(std::uint64_t player_one_score, std::uint64_t player_two_score);

// Lines of the network information panel.
std::string networkSeedLine(std::uint64_t seed, std::uint64_t primary_frame, std::string_view preset_name);
std::string networkReplayLine(std::uint32_t playback_frame, std::uint32_t total_frames, bool finished);
std::string networkRecordingLine(std::string_view record_path);
std::string networkPrimaryArenaLine(std::string_view label, std::uint32_t arena_id, bool spectator);
std::string networkLocalLine(std::uint64_t local_frame, std::uint32_t controlled_arena_id, bool overlay_visible,
                             std::uint32_t frames_received);
std::string_view networkHelpLine(bool spectator);
// "views   [1] arena 7*   [2] arena 9" for at most nine arenas; empty without any.
std::optional<std::string> networkViewsLine(std::span<const std::uint32_t> visible_arena_ids,
                                            std::uint32_t primary_view_arena_id);

}  // namespace quorvantile
