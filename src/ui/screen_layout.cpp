#include "screen_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <array>

namespace quorvantile {

int centeredTextX(int screen_width, int text_width) { return (screen_width - text_width) / 2; }

TitleLayout computeTitleLayout(int height) {
  const int cy = height / 2;
  TitleLayout layout;
  layout.game_name_y = cy - 96;
  layout.subtitle_y = cy - 8;
  layout.footer_practice_y = cy + 82;
  layout.exit_hint = {24, height - 36};
  // The overlay menu's panel, which the title always shows, covers the middle of the screen; the hint
  // on joining a match goes to the foot with the exit hint, a row above it, to be read beside the menu.
  layout.footer_console_y = layout.exit_hint.y - 30;
  return layout;
}

namespace {

// One row of the lobby: where the design puts its top in a 720-pixel window, and its height.
struct LobbyRow {
  int design_top;
  int height;
};

enum LobbyRowIndex {
  kTitleRow,
  kConnectedRow,
  kPanelRow,
  kButtonRow,
  kAddBotHintRow,
  kStartHintRow,
  kNetworkRow,
  kRowCount
};

constexpr std::array<LobbyRow, kRowCount> kLobbyRows = {{
    {60, kLobbyTitleFontSize},
    {126, kLobbyConnectedFontSize},
    {static_cast<int>(kLobbyPlayerPanel.y), static_cast<int>(kLobbyPlayerPanel.height)},
    {static_cast<int>(kLobbyStartButton.y), static_cast<int>(kLobbyStartButton.height)},
    // The hints stand clear under the buttons (which end at 586), the add-bot hint first.
    {598, kLobbyAddBotHintFontSize},
    {626, kLobbyStartHintFontSize},
    {660, kLobbyNetworkFontSize},
}};
constexpr int kLobbyDesignHeight = 720;

Rectangle atRow(Rectangle design, int top) {
  design.y = static_cast<float>(top);
  return design;
}

}  // namespace

LobbyLayout computeLobbyLayout(int height) {
  int rows_height = 0;
  for (const LobbyRow& row : kLobbyRows) rows_height += row.height;
  const float design_spaces = static_cast<float>(kLobbyDesignHeight - rows_height);
  const float scale = std::clamp(static_cast<float>(height - rows_height) / design_spaces, 0.0f, 1.0f);

  // Each row's top: the rows above it at full height plus the spaces above it, shrunk by the factor.
  // Whole pixels truncated, so at full scale the design's own coordinates come back.
  std::array<int, kRowCount> top{};
  int design_bottom = 0;
  float y = 0.0f;
  for (std::size_t i = 0; i < kLobbyRows.size(); ++i) {
    y += scale * static_cast<float>(kLobbyRows[i].design_top - design_bottom);
    top[i] = static_cast<int>(y);
    y += static_cast<float>(kLobbyRows[i].height);
    design_bottom = kLobbyRows[i].design_top + kLobbyRows[i].height;
  }

  LobbyLayout layout;
  layout.title = {72, top[kTitleRow]};
  layout.connected_players = {72, top[kConnectedRow]};
  layout.player_panel = atRow(kLobbyPlayerPanel, top[kPanelRow]);
  layout.start_button = atRow(kLobbyStartButton, top[kButtonRow]);
  layout.add_bot_button = atRow(kLobbyAddBotButton, top[kButtonRow]);
  layout.start_label = {106, top[kButtonRow] + 16};
  layout.add_bot_label = {362, top[kButtonRow] + 18};
  layout.add_bot_hint = {72, top[kAddBotHintRow]};
  layout.start_hint = {72, top[kStartHintRow]};
  layout.network_line = {72, top[kNetworkRow]};
  return layout;
}

Rectangle lobbySlotRow(int index, const Rectangle& panel) {
  return {panel.x + 14.0f, panel.y + 18.0f + 38.0f * static_cast<float>(index), 392.0f, 30.0f};
}

TextPosition lobbySlotText(int index, const Rectangle& panel) {
  const Rectangle row = lobbySlotRow(index, panel);
  return {static_cast<int>(row.x) + 10, static_cast<int>(row.y) + 6};
}

namespace {

struct OverlayBodyMetrics {
  float width;
  float min_height;
  float row_pitch;
  float fixed_height;
};

OverlayBodyMetrics overlayBodyMetrics(OverlayMenuBody body) {
  switch (body) {
    case OverlayMenuBody::MainList:
      return {440.0f, 280.0f, 44.0f, 104.0f + 18.0f + 34.0f};
    case OverlayMenuBody::Picker:
      return {540.0f, 360.0f, 38.0f, 220.0f + 34.0f};
    case OverlayMenuBody::TextPage:
      break;
  }
  return {440.0f, 280.0f, 32.0f, 112.0f + 22.0f + 34.0f};
}

int truncated(float value) { return static_cast<int>(value); }

}  // namespace

Rectangle overlayMenuPanel(int width, int height, OverlayMenuBody body, int row_count, int needed_width) {
  OverlayBodyMetrics metrics = overlayBodyMetrics(body);
  metrics.width = std::max(metrics.width, static_cast<float>(needed_width));
  const float needed = metrics.row_pitch * static_cast<float>(std::max(row_count, 0)) + metrics.fixed_height;
  // A window less than 64 pixels high would leave a negative height; the panel then has none.
  const float panel_height = needed < metrics.min_height
                                 ? metrics.min_height
                                 : std::max(std::min(static_cast<float>(height) - 64.0f, needed), 0.0f);
  const float x = (static_cast<float>(width) - metrics.width) * 0.5f;
  float y = (static_cast<float>(height) - panel_height) * 0.5f;
  if (y <= 24.0f) {
    y = 24.0f;
  }
  return {x, y, metrics.width, panel_height};
}

TextPosition overlayMenuTitlePosition(const Rectangle& panel) {
  return {truncated(panel.x) + 28, truncated(panel.y) + 24};
}

TextPosition overlayMenuHintPosition(const Rectangle& panel) {
  return {truncated(panel.x) + 28, truncated(panel.y) + 64};
}

Rectangle overlayMainRow(const Rectangle& panel, int index) {
  return {panel.x + 24.0f, panel.y + 104.0f + 44.0f * static_cast<float>(index), panel.width - 48.0f, 34.0f};
}

TextPosition overlayMainRowText(const Rectangle& panel, int index) {
  const Rectangle row = overlayMainRow(panel, index);
  return {truncated(row.x) + 14, truncated(row.y) + 6};
}

TextPosition overlayTextLine(const Rectangle& panel, int index) {
  return {truncated(panel.x) + 28, truncated(panel.y) + 112 + 32 * index};
}

Rectangle overlayTextLineHighlight(const Rectangle& panel, int index) {
  return {panel.x + 20.0f, panel.y + 106.0f + 32.0f * static_cast<float>(index), panel.width - 40.0f, 28.0f};
}

Rectangle overlayPickerRow(const Rectangle& panel, int index) {
  return {panel.x + 24.0f, panel.y + 104.0f + 38.0f * static_cast<float>(index), panel.width - 48.0f, 34.0f};
}

TextPosition overlayPickerRowName(const Rectangle& row) { return {truncated(row.x) + 40, truncated(row.y) + 6}; }

TextPosition overlayPickerRowNote(const Rectangle& row) { return {truncated(row.x) + 248, truncated(row.y) + 8}; }

Vector2 overlayPickerRowIconCentre(const Rectangle& row) { return {row.x + 18.0f, row.y + 17.0f}; }

Rectangle overlayPickerDescriptionBox(const Rectangle& panel) {
  return {panel.x + 24.0f, panel.y + panel.height - 142.0f, panel.width - 48.0f, 112.0f};
}

TextPosition overlayDescriptionName(const Rectangle& box) { return {truncated(box.x) + 56, truncated(box.y) + 12}; }

TextPosition overlayDescriptionDetail(const Rectangle& box, int line) {
  return {truncated(box.x) + 56, truncated(box.y) + 46 + 20 * line};
}

Vector2 overlayDescriptionIconCentre(const Rectangle& box) { return {box.x + 28.0f, box.y + 28.0f}; }

namespace {

// A panel of the natural size, or 3:4 at the height limit when it would be taller, centred in its box.
Rectangle fitArenaPanel(const Rectangle& box, float natural_width, float natural_height) {
  float panel_width = natural_width;
  float panel_height = natural_height;
  if (natural_height > box.height) {
    panel_width = 0.75f * box.height;
    panel_height = box.height;
  }
  return {box.x + (box.width - panel_width) / 2.0f, box.y + (box.height - panel_height) / 2.0f, panel_width,
          panel_height};
}

}  // namespace

namespace {

// Texts of one header row are kept at least this far apart.
constexpr int kHeaderTextGap = 8;

struct HeaderSlot {
  TextPosition* at;
  int width;
  int row = 0;
};

bool slotsCollide(const HeaderSlot& a, const HeaderSlot& b) {
  return a.row == b.row && a.at->x < b.at->x + b.width + kHeaderTextGap && b.at->x < a.at->x + a.width + kHeaderTextGap;
}

// The design's places: the short score lines over their arenas (the full line at 48), the countdown
// centred and the frame rate at the right, all in the first row. A text that would run past the bar
// is moved inside it; a text that meets one placed before it goes down to the first row where it
// meets none, so the header has one row whenever its texts fit one.
MatchHeaderLayout placeHeaderTexts(int width, const MatchHeaderTextWidths& texts, const Rectangle& primary_panel,
                                   const Rectangle& secondary_panel) {
  MatchHeaderLayout header;
  const bool two_scores = texts.secondary_score > 0;
  header.primary_score = {two_scores ? static_cast<int>(primary_panel.x) : 48, 20};
  header.secondary_score = {static_cast<int>(secondary_panel.x), 20};
  header.countdown = {headerCenteredTextX(width, texts.countdown), 18};
  header.fps = {headerFpsTextX(width, texts.fps), 20};
  const int left = static_cast<int>(kMatchOuterMargin);
  const int right = static_cast<int>(kMatchOuterMargin + static_cast<float>(width) - 2.0f * kMatchOuterMargin);
  std::array<HeaderSlot, 4> slots{{{&header.primary_score, texts.primary_score},
                                   {&header.secondary_score, texts.secondary_score},
                                   {&header.countdown, texts.countdown},
                                   {&header.fps, texts.fps}}};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    HeaderSlot& slot = slots[i];
    if (slot.width == 0) {
      continue;
    }
    slot.at->x = std::max(std::min(slot.at->x, right - slot.width), left);
    const auto meets_earlier = [&] {
      return std::any_of(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const HeaderSlot& earlier) { return earlier.width != 0 && slotsCollide(slot, earlier); });
    };
    while (meets_earlier()) {
      ++slot.row;
    }
    slot.at->y += slot.row * static_cast<int>(kMatchHeaderRowHeight);
    header.rows = std::max(header.rows, slot.row + 1);
  }
  return header;
}

void moveDown(Rectangle& rect, float dy) { rect.y += dy; }

}  // namespace

MatchLayout computeMatchLayout(int width, int height, bool practice, bool input_display_enabled,
                               const MatchHeaderTextWidths& header_texts) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  MatchLayout layout;
  layout.gutter = input_display_enabled ? kMatchGutterWithInputDisplay : kMatchGutter;
  const float g = layout.gutter;
  layout.arena_height_limit = std::max(h - kMatchOuterMargin - kMatchHeaderHeight, 200.0f);
  layout.free_width = std::max(w - 2.0f * kMatchOuterMargin - g, 0.0f);
  const float a = layout.arena_height_limit;
  const float f = layout.free_width;

  // Below a minimum width the primary box keeps a fixed size and the screen may run past its edge.
  const float share = practice ? 0.5f : 0.58f;
  const float min_primary_width = practice ? 300.0f : 320.0f;
  float primary_width = share * f;
  float primary_height = 0.0f;
  float secondary_x = 0.0f;
  if (primary_width > min_primary_width) {
    primary_height = primary_width / 0.75f;
    secondary_x = g + kMatchOuterMargin + primary_width;
  } else {
    primary_width = min_primary_width;
    primary_height = min_primary_width / 0.75f;
    secondary_x = g + kMatchOuterMargin + min_primary_width;
  }

  float secondary_width = f - primary_width;
  float secondary_height = 0.0f;
  if (secondary_width > 240.0f) {
    secondary_height = secondary_width / 0.75f;
  } else {
    secondary_width = 240.0f;
    secondary_height = 320.0f;
  }
  layout.secondary_height_limit = practice ? a : 0.64f * a;
  const float b = layout.secondary_height_limit;

  layout.header_bar = {kMatchOuterMargin, 14.0f, w - 2.0f * kMatchOuterMargin, 28.0f};
  layout.primary_box = {kMatchOuterMargin, kMatchHeaderHeight, primary_width, a};
  layout.secondary_box = {secondary_x, kMatchHeaderHeight, secondary_width, b};
  layout.primary_panel = fitArenaPanel(layout.primary_box, primary_width, primary_height);
  layout.secondary_panel = fitArenaPanel(layout.secondary_box, secondary_width, secondary_height);
  layout.network_panel = {secondary_x, b + 74.0f, secondary_width, h - kMatchOuterMargin - (b + 74.0f)};

  // A second header row moves everything under the header down by its height; the network panel
  // still ends at the bottom margin.
  layout.header = placeHeaderTexts(width, header_texts, layout.primary_panel, layout.secondary_panel);
  const float extra = kMatchHeaderRowHeight * static_cast<float>(layout.header.rows - 1);
  layout.header_bar.height += extra;
  layout.header_height += extra;
  for (Rectangle* below : {&layout.primary_box, &layout.secondary_box, &layout.primary_panel, &layout.secondary_panel,
                           &layout.network_panel}) {
    moveDown(*below, extra);
  }
  layout.network_panel.height -= extra;
  return layout;
}

int networkPanelTextWidth(const Rectangle& panel) { return static_cast<int>(panel.width) - 2 * kNetworkPanelTextInset; }

NetworkPanelPlacement placeNetworkPanelRows(const NetworkPanelRowCounts& rows, float panel_height) {
  constexpr int kTop = 18;
  constexpr int kBottom = 18;
  // The local line's place in a panel high enough to keep the space above it.
  constexpr int kSpacedLocalY = 122;
  const auto height_of = [](int count) {
    return count > 0 ? kNetworkPanelLinePitch + kNetworkPanelRowPitch * (count - 1) : 0;
  };
  const auto place = [&](int local_floor) {
    NetworkPanelPlacement placed;
    int y = kTop;
    placed.seed_y = y;
    y += height_of(rows.seed);
    placed.status_y = y;
    y += height_of(rows.status);
    placed.local_y = std::max(y, local_floor);
    y = placed.local_y + height_of(rows.local);
    placed.help_y = y;
    y += height_of(rows.help);
    placed.views_y = y;
    y += height_of(rows.views);
    // y is where a further line would start: the last row ends a line pitch less a font size above.
    placed.needed_height = y - kNetworkPanelLinePitch + kNetworkPanelFontSize + kBottom;
    return placed;
  };
  const NetworkPanelPlacement spaced = place(kSpacedLocalY);
  return static_cast<float>(spaced.needed_height) <= panel_height ? spaced : place(0);
}

void growNetworkPanel(MatchLayout& layout, float needed_height) {
  // The secondary arena stays big enough to follow; below that the panel takes no more.
  constexpr float kSmallestSecondaryHeight = 80.0f;
  const float spare = std::max(layout.secondary_box.height - kSmallestSecondaryHeight, 0.0f);
  const float taken = std::min(needed_height - layout.network_panel.height, spare);
  if (taken <= 0.0f) {
    return;
  }
  layout.secondary_height_limit -= taken;
  layout.secondary_box.height -= taken;
  layout.secondary_panel =
      fitArenaPanel(layout.secondary_box, layout.secondary_box.width, layout.secondary_box.width / 0.75f);
  layout.network_panel.y -= taken;
  layout.network_panel.height += taken;
}

void widenNetworkPanel(MatchLayout& layout) {
  if (layout.gutter != kMatchGutter) {
    return;
  }
  const float left = layout.primary_panel.x + layout.primary_panel.width + kMatchGutter;
  const float moved = std::max(layout.network_panel.x - left, 0.0f);
  layout.network_panel.x -= moved;
  layout.network_panel.width += moved;
}

std::string practiceCountdownText(std::uint32_t frames_remaining) {
  const std::uint32_t seconds = static_cast<std::uint32_t>((static_cast<std::uint64_t>(frames_remaining) + 59) / 60);
  char text[16];
  std::snprintf(text, sizeof text, "%02u", seconds);
  return text;
}

int headerCenteredTextX(int width, int text_width) {
  const float w = static_cast<float>(width);
  return static_cast<int>(kMatchOuterMargin + (w - 2.0f * kMatchOuterMargin - static_cast<float>(text_width)) / 2.0f);
}

int headerFpsTextX(int width, int text_width) {
  const float w = static_cast<float>(width);
  return static_cast<int>(kMatchOuterMargin + w - 2.0f * kMatchOuterMargin) - text_width - 14;
}

Rectangle practiceEndPanel(int width, int height) {
  return {static_cast<float>(width) / 2.0f - 240.0f, static_cast<float>(height) / 2.0f - 90.0f, 480.0f, 180.0f};
}

int panelCenteredTextX(const Rectangle& panel, int text_width) {
  return static_cast<int>(panel.x + (panel.width - static_cast<float>(text_width)) / 2.0f);
}

}  // namespace quorvantile
