#pragma once

// Draws the client's screens with raylib: the title, the lobby, the match screen (header, arena
// panels, network panel, end-of-round panel) and the overlay menu. Positions come from
// screen_layout, texts from screen_text; these functions only draw what they are given.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hud/cooldown_feedback.h"
#include "hud/input_display.h"
#include "hud/meter_renderer.h"
#include "overlay_menu_rules.h"
#include "projectile_renderer.h"
#include "profiler/frame_profiler.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"
#include "raylib.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {

// Draws a text that need not end in a zero byte, in raylib's default font.
void drawTextView(std::string_view text, int x, int y, int font_size, Color color);

// ---- Arena backdrop ----

enum class ArenaBackdropStyle {
  LocalShader = 0
};

struct ArenaRenderStyle {
  Color frame_fill{};
  Color frame_line{};
  ArenaBackdropStyle backdrop_style = ArenaBackdropStyle::LocalShader;
};

inline constexpr ArenaRenderStyle kPrimaryArenaStyle{{9, 14, 21, 72}, {62, 78, 102, 255}};
inline constexpr ArenaRenderStyle kSecondaryArenaStyle{{26, 19, 13, 95}, {138, 104, 84, 255}};

// Fills a rectangle with the animated background; false when it has nothing to draw (the
// background is off or could not be set up).
using BackgroundPainter = std::function<bool(const Rectangle&)>;

// The background clipped to the panel (a flat dark fill without one), then the frame tint and line.
void drawArenaBackdrop(const Rectangle& rect, const ArenaRenderStyle& style, const BackgroundPainter& background);

// ---- Title and lobby ----

// The vertical gradient every screen starts from.
void drawScreenGradient(int width, int height);

void drawTitleScreen(int width, int height);

struct LobbyScreenInputs {
  std::span<const std::string> players;
  // The session's state as the network library names it ("disconnected" without a session).
  std::string_view session_state_name;
  Vector2 mouse{-1.0f, -1.0f};
};

// The lobby laid out for a window `height` pixels high (computeLobbyLayout).
void drawLobbyScreen(const LobbyScreenInputs& inputs, int height);

// ---- Overlay menu ----

// The picker's option icons come from `sprites` when its option atlas is ready; null draws none.
void drawOverlayMenu(const OverlayMenuContent& content, int width, int height, const ProjectileRenderer* sprites);

// ---- Match screen ----

// The network information panel's lines, already built (see screen_text).
struct NetworkPanelText {
  std::string seed_line;
  // One of the replay, recording or primary-arena lines, with its colour.
  std::optional<std::string> status_line;
  Color status_color{140, 151, 173, 255};
  std::string local_line;
  std::string help_line;
  std::optional<std::string> views_line;
};

// `text` in rows no wider than `max_width` at `font_size`. A line of entries set apart by runs of spaces
// ("local frame 120   controlled 3   recv 118") is broken between entries; only an entry wider than a
// row alone is broken inside, at its spaces, and a word wider than a row keeps a row of its own. The
// spaces at a break are dropped.
std::vector<std::string> wrapTextRows(std::string_view text, int max_width, int font_size);

// The network panel's lines wrapped to the panel's text width.
struct NetworkPanelRows {
  std::vector<std::string> seed;
  std::vector<std::string> status;
  std::vector<std::string> local;
  std::vector<std::string> help;
  std::vector<std::string> views;

  NetworkPanelRowCounts counts() const;
};

NetworkPanelRows wrapNetworkPanelText(const NetworkPanelText& text, int text_width);

struct MatchScreenInputs {
  bool practice = false;
  bool input_display_enabled = false;
  bool bullet_telegraph_enabled = false;
  // Left or right shift held: the primary arena shows the focus overlay.
  bool focus_held = false;
  double time_seconds = 0.0;
  // Arenas replayed behind the newest input are animated this much in the past.
  double playback_delay_seconds = 0.0;
  int fps = 0;

  // Null while the arena has not started.
  const LiveGameState* primary = nullptr;
  // The primary arena is replayed from the network rather than played here.
  bool primary_is_playback = false;
  const LiveGameState* secondary = nullptr;

  std::uint32_t practice_frames_remaining = kPracticeRoundFrames;
  bool practice_round_finished = false;
  PracticeRoundWinner practice_winner = PracticeRoundWinner::None;
  std::uint64_t practice_scores[2] = {0, 0};

  // Present in a networked match.
  std::optional<NetworkPanelText> network_panel;

  BackgroundPainter background;

  // When given, the header, panels and notices are timed as the GUI and each arena as its own stage.
  FrameProfiler* profiler = nullptr;
  // Bullets and sprites of the arenas; null (or not ready) draws every layer as shapes.
  const ProjectileRenderer* sprites = nullptr;

  // The HUD: gauges from this meter renderer (null, or without its skin: rounded rectangles); the two
  // input columns between the arenas (with input_display_enabled); the cooldown notice near player
  // one's ship, drawn while the primary panel shows that arena.
  const MeterRenderer* meters = nullptr;
  InputDisplaySnapshot primary_input_display;
  InputDisplaySnapshot secondary_input_display;
  std::optional<CooldownFeedbackNotice> cooldown_notice;
};

// The match screen's layout for these inputs: the header as its measured texts need, and in a
// networked match the information panel as high as its wrapped lines need.
MatchLayout layoutMatchScreen(const MatchScreenInputs& inputs, int width, int height);

// A note in an arena panel's corner (the arena not started yet): where it goes, and its size, smaller
// where the panel is narrow; a size of 0 leaves it out.
struct PanelNote {
  TextPosition at;
  int font_size = 0;
};

PanelNote panelNote(std::string_view note, const Rectangle& panel, float inset, int font_size);
// What the secondary panel says while it has no arena to show.
std::string_view secondaryArenaNote(bool networked);

// The input display panel's title and its two column headers.
struct InputDisplayLabels {
  std::string_view title;
  std::string_view left;
  std::string_view right;
};

// "INPUTS" with "P1" and "P2" in practice; beside a delayed copy "NOW" and "GHOST"; in a networked
// match the title says the right column runs behind.
InputDisplayLabels inputDisplayLabels(bool practice, bool networked);

// The header's texts as the match screen draws them; an empty text is not shown.
struct MatchHeaderTexts {
  std::string primary_score;
  std::string secondary_score;
  std::string countdown;
  std::string fps;
};

inline constexpr int kMatchHeaderFontSize = 18;
inline constexpr int kMatchCountdownFontSize = 28;

// Beside a second practice arena: the "P1" and "P2" score lines and the countdown; otherwise the
// full score line of the primary arena. The frame rate always.
MatchHeaderTexts matchHeaderTexts(const MatchScreenInputs& inputs);
// Their widths at the sizes they are drawn in, for the layout.
MatchHeaderTextWidths measureMatchHeaderTexts(const MatchHeaderTexts& texts);

void drawMatchScreen(const MatchScreenInputs& inputs, int width, int height);

}  // namespace quorvantile
