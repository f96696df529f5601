#pragma once

// Where everything on the client's screens goes, computed from the window size alone: the title
// texts, the lobby's panel, slots and buttons, the overlay menu's panel and rows, and the match
// screen's header, arena panels and end-of-round panel. The drawing code only draws what these
// return, and the lobby's click handling tests the same button rectangles.

#include <cstdint>
#include <string>

#include "raylib.h"

namespace quorvantile {

// The smallest window the screens are laid out for: the window is never made smaller.
inline constexpr int kMinimumWindowWidth = 800;
inline constexpr int kMinimumWindowHeight = 600;

// A text's top-left corner in whole pixels.
struct TextPosition {
  int x = 0;
  int y = 0;

  bool operator==(const TextPosition&) const = default;
};

// ---- Title screen ----

// x of a text `text_width` wide centred on a screen `screen_width` wide; the half pixel of an odd
// difference is truncated toward zero.
int centeredTextX(int screen_width, int text_width);

struct TitleLayout {
  int game_name_y = 0;
  int subtitle_y = 0;
  int footer_console_y = 0;
  int footer_practice_y = 0;
  TextPosition exit_hint;
};

// The rows of the title texts (each centred with centeredTextX) around the middle of a screen `height`
// high, and the exit hint at its bottom left; the width plays no part. The console footer, which says
// how to join a match, stands a row above the exit hint, under the overlay menu's panel that covers the
// middle of the title.
TitleLayout computeTitleLayout(int height);

// ---- Lobby screen ----

// The lobby as designed for a window 720 or more pixels high; a shorter window moves its rows closer
// together (see computeLobbyLayout).
inline constexpr int kLobbySlotCount = 8;
inline constexpr Rectangle kLobbyPlayerPanel{72.0f, 160.0f, 420.0f, 330.0f};
inline constexpr Rectangle kLobbyStartButton{72.0f, 528.0f, 240.0f, 58.0f};
inline constexpr Rectangle kLobbyAddBotButton{334.0f, 528.0f, 158.0f, 58.0f};

inline constexpr int kLobbyTitleFontSize = 44;
inline constexpr int kLobbyConnectedFontSize = 24;
inline constexpr int kLobbyStartLabelFontSize = 28;
inline constexpr int kLobbyAddBotLabelFontSize = 24;
inline constexpr int kLobbyAddBotHintFontSize = 18;
inline constexpr int kLobbyStartHintFontSize = 20;
inline constexpr int kLobbyNetworkFontSize = 18;

struct LobbyLayout {
  TextPosition title;
  TextPosition connected_players;
  Rectangle player_panel{};
  Rectangle start_button{};
  Rectangle add_bot_button{};
  TextPosition start_label;
  TextPosition add_bot_label;
  TextPosition add_bot_hint;
  TextPosition start_hint;
  TextPosition network_line;
};

// The lobby's rows from top to bottom keep their sizes and their designed order. A window 720 or more
// pixels high shows them where the design puts them; a shorter one shrinks every space above, between
// and below them by one factor, so that the last line stays inside the window down to 512 pixels (the
// rows' own height), where the spaces are gone. Only the height matters: the lobby stays at the left.
LobbyLayout computeLobbyLayout(int height);

// Slot row `index` (0 .. 7) of a player panel.
Rectangle lobbySlotRow(int index, const Rectangle& panel = kLobbyPlayerPanel);
// Where a slot row's name or empty-slot text starts.
TextPosition lobbySlotText(int index, const Rectangle& panel = kLobbyPlayerPanel);

// ---- Overlay menu ----

// What the page body holds decides the panel's width and height.
enum class OverlayMenuBody {
  MainList,  // selectable rows
  TextPage,  // equipment, controls, sound and help lines
  Picker,    // the equipment picker with its description box
};

// The centred panel for a body of `row_count` rows or lines: at least 440 wide (540 for the picker)
// and wider when its texts need `needed_width` pixels, as high as its rows need but at least 280 (360
// for the picker) and, above that minimum, no higher than the window less 64 (but never negative);
// never placed above y 24.
Rectangle overlayMenuPanel(int width, int height, OverlayMenuBody body, int row_count, int needed_width = 0);

TextPosition overlayMenuTitlePosition(const Rectangle& panel);
TextPosition overlayMenuHintPosition(const Rectangle& panel);

Rectangle overlayMainRow(const Rectangle& panel, int index);
TextPosition overlayMainRowText(const Rectangle& panel, int index);

TextPosition overlayTextLine(const Rectangle& panel, int index);
Rectangle overlayTextLineHighlight(const Rectangle& panel, int index);

Rectangle overlayPickerRow(const Rectangle& panel, int index);
TextPosition overlayPickerRowName(const Rectangle& row);
TextPosition overlayPickerRowNote(const Rectangle& row);
Vector2 overlayPickerRowIconCentre(const Rectangle& row);
Rectangle overlayPickerDescriptionBox(const Rectangle& panel);
TextPosition overlayDescriptionName(const Rectangle& box);
TextPosition overlayDescriptionDetail(const Rectangle& box, int line);
Vector2 overlayDescriptionIconCentre(const Rectangle& box);

// ---- Match screen ----

inline constexpr float kMatchOuterMargin = 34.0f;
inline constexpr float kMatchHeaderHeight = 56.0f;
inline constexpr float kMatchGutterWithInputDisplay = 176.0f;
inline constexpr float kMatchGutter = 24.0f;

inline constexpr float kMatchHeaderRowHeight = 28.0f;

// The header's texts as measured in pixels at their sizes; a width of 0 is a text not shown. Beside a
// second practice arena the header shows the two short score lines and the countdown, otherwise the
// full score line alone (as the primary score).
struct MatchHeaderTextWidths {
  int primary_score = 0;
  int secondary_score = 0;
  int countdown = 0;
  int fps = 0;
};

// Where the header's texts go. All of them share one row when they fit it side by side inside the bar;
// otherwise a text that meets an earlier one (in the order score lines, countdown, frame rate) goes
// down a row: at 800 pixels the two score lines keep the first row, the countdown and the frame rate
// take a second one.
struct MatchHeaderLayout {
  int rows = 1;
  TextPosition primary_score;
  TextPosition secondary_score;
  TextPosition countdown;
  TextPosition fps;
};

struct MatchLayout {
  float gutter = 0.0f;
  float arena_height_limit = 0.0f;      // A
  float free_width = 0.0f;              // F
  float secondary_height_limit = 0.0f;  // B
  Rectangle header_bar{};
  MatchHeaderLayout header;
  // Where the arenas begin: 56, and one header row further down for each row beyond the first.
  float header_height = kMatchHeaderHeight;
  // The boxes the panels are centred in; a box may be wider or taller than its panel.
  Rectangle primary_box{};
  Rectangle secondary_box{};
  // The arena panels, 3:4 (width:height) once fitted to the height limits.
  Rectangle primary_panel{};
  Rectangle secondary_panel{};
  // Network information under the secondary arena (drawn in a networked match only).
  Rectangle network_panel{};
};

// The practice layout keeps the two arenas equal in height; the live-game layout gives the primary
// arena more width and limits the secondary one to 64 % of the arena height. When the header's texts
// need a second row, everything under the header moves down by that row; without texts (all widths 0)
// the header has one row.
MatchLayout computeMatchLayout(int width, int height, bool practice, bool input_display_enabled,
                               const MatchHeaderTextWidths& header_texts = {});

// ---- Network information panel ----

inline constexpr int kNetworkPanelFontSize = 18;
// Texts start this far inside the panel's left edge and keep as far from its right edge.
inline constexpr int kNetworkPanelTextInset = 16;

// How many rows each of the network panel's lines takes once wrapped to the panel's width; 0 is a line
// not shown.
struct NetworkPanelRowCounts {
  int seed = 1;
  int status = 0;
  int local = 1;
  int help = 1;
  int views = 0;
};

// Where each line's first row goes, below the panel's top; a line's further rows follow it closer than
// the lines follow each other.
struct NetworkPanelPlacement {
  int seed_y = 0;
  int status_y = 0;
  int local_y = 0;
  int help_y = 0;
  int views_y = 0;
  // The panel's height with the last row and the margin under it.
  int needed_height = 0;
};

inline constexpr int kNetworkPanelLinePitch = 26;
inline constexpr int kNetworkPanelRowPitch = 22;

// The width a network panel's text may take.
int networkPanelTextWidth(const Rectangle& panel);

// The lines top to bottom: seed, status, then the local line with an empty space above it as long as
// the panel is high enough for it (`panel_height`), the help line and the views line.
NetworkPanelPlacement placeNetworkPanelRows(const NetworkPanelRowCounts& rows, float panel_height);

// Lets the network panel grow up to `needed_height` by taking height from the secondary arena above it
// (whose panel shrinks to fit its box, but not below 80 pixels); the panel keeps ending at the bottom
// margin. Nothing moves when the panel is already high enough.
void growNetworkPanel(MatchLayout& layout, float needed_height);

// Widens the network panel leftwards over the primary arena's box beside its panel (a box wider than
// its panel leaves room there), up to a gutter's width from the primary panel: a wider panel holds
// more of a line's entries on a row. Nothing moves with the input display between the arenas, whose
// columns stand there.
void widenNetworkPanel(MatchLayout& layout);

// Whole seconds left in the practice round, rounded up, with at least two digits: "10" .. "01", "00".
std::string practiceCountdownText(std::uint32_t frames_remaining);

// A header text centred over the header bar of a screen `width` wide.
int headerCenteredTextX(int width, int text_width);
// The frame-rate text's x, right-aligned 14 pixels inside the header bar.
int headerFpsTextX(int width, int text_width);

// The end-of-round panel, 480 x 180 in the middle of the screen.
Rectangle practiceEndPanel(int width, int height);
// x of a text centred in a panel.
int panelCenteredTextX(const Rectangle& panel, int text_width);

}  // namespace quorvantile
