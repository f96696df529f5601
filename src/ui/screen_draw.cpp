/*
 * Draws the client screens with raylib: the title and lobby screens, the overlay menu panel with
 * its three kinds of body, and the match screen. The match screen has a header, two arena panels,
 * a network panel, an input display and a practice end card. Positions and sizes come from
 * screen_layout functions; this code picks colours, skips parts with nothing to show and keeps
 * draw order, since later draws cover earlier ones. The network panel's text is wrapped into rows
 * first, and layoutMatchScreen grows or widens the panel from those row counts before
 * drawMatchScreen draws with that layout.
 */
#include "screen_draw.h"

#include <algorithm>
#include <iterator>

#include "arena_draw.h"
#include "hud/arena_hud.h"
#include "localization.h"
#include "screen_layout.h"

namespace quorvantile {

namespace {

constexpr Color kTextBright{245, 245, 245, 255};
constexpr Color kTextMuted{140, 151, 173, 255};
constexpr Color kTextAccent{125, 205, 255, 255};
constexpr Color kHeaderText{221, 228, 239, 255};
constexpr Color kSecondaryNote{197, 171, 145, 255};

int measureTextView(std::string_view text, int font_size) {
  // raylib measures C strings. The %.*s format copies exactly the view's characters, so a view
  // that is not nul-terminated still measures correctly.
  return MeasureText(TextFormat("%.*s", static_cast<int>(text.size()), text.data()), font_size);
}

void drawCenteredText(std::string_view text, int screen_width, int y, int font_size, Color color) {
  drawTextView(text, centeredTextX(screen_width, measureTextView(text, font_size)), y, font_size, color);
}

void drawTextAt(std::string_view text, TextPosition position, int font_size, Color color) {
  drawTextView(text, position.x, position.y, font_size, color);
}

// ---- Overlay menu bodies ----

void drawMainList(const OverlayMenuContent& content, const Rectangle& panel) {
  for (int i = 0; i < static_cast<int>(content.lines.size()); ++i) {
    Color fill{22, 31, 47, 220};
    Color text = kTextBright;
    // A locked row wins over the highlight, so a locked row that is highlighted still draws grey.
    if (content.locked_row == i) {
      fill = {35, 39, 46, 200};
      text = {125, 129, 136, 255};
    } else if (content.highlighted == i) {
      fill = {92, 164, 214, 230};
      text = {7, 14, 21, 255};
    }
    DrawRectangleRounded(overlayMainRow(panel, i), 0.18f, 8, fill);
    drawTextAt(content.lines[static_cast<std::size_t>(i)], overlayMainRowText(panel, i), kOverlayMenuRowFontSize, text);
  }
}

void drawTextPage(const OverlayMenuContent& content, const Rectangle& panel) {
  for (int i = 0; i < static_cast<int>(content.lines.size()); ++i) {
    Color text{221, 228, 239, 255};
    // Text pages draw a translucent band behind the highlighted line instead of a filled row.
    if (content.highlighted == i) {
      DrawRectangleRounded(overlayTextLineHighlight(panel, i), 0.18f, 8, Color{92, 164, 214, 110});
      text = {245, 250, 255, 255};
    }
    drawTextAt(content.lines[static_cast<std::size_t>(i)], overlayTextLine(panel, i), kOverlayMenuLineFontSize, text);
  }
}

// An option's icon, when it names one and the option-sprite atlas is ready.
void drawPickerIcon(const SelectionModalOption& option, Vector2 centre, float half_extent,
                    const ProjectileRenderer* sprites) {
  // If there is no renderer, the atlas is not ready or the option names no sprite, no icon is
  // drawn and nothing else changes.
  if (sprites == nullptr || !sprites->optionAtlasReady() || option.icon_sprite_name.empty()) {
    return;
  }
  sprites->drawNamedSprite(option.icon_sprite_name, centre, half_extent, option.disabled ? 0.4f : 1.0f, 0.0f);
}

// Option icons come from the option-sprite atlas; without it the picker shows names and descriptions only.
void drawPicker(const SelectionModalModel& picker, std::optional<int> highlighted, const Rectangle& panel,
                const ProjectileRenderer* sprites) {
  // The description box follows selectedOption on the model, not the highlighted argument that
  // colours the rows.
  const SelectionModalOption* selected = selectedOption(picker);
  for (int i = 0; i < static_cast<int>(picker.options.size()); ++i) {
    const SelectionModalOption& option = picker.options[static_cast<std::size_t>(i)];
    const Rectangle row = overlayPickerRow(panel, i);
    Color fill{22, 31, 47, 220};
    Color name = kTextBright;
    // Disabled wins over highlight, so a disabled row stays grey and shows its note even when
    // highlighted.
    if (option.disabled) {
      fill = {38, 42, 49, 190};
      name = {125, 129, 136, 255};
    } else if (highlighted == i) {
      fill = {92, 164, 214, 220};
      name = {7, 14, 21, 255};
    }
    DrawRectangleRounded(row, 0.16f, 8, fill);
    drawPickerIcon(option, {row.x + 18.0f, row.y + 17.0f}, 12.0f, sprites);
    drawTextAt(option.name, overlayPickerRowName(row), 22, name);
    if (option.disabled) {
      drawTextAt("equipped elsewhere", overlayPickerRowNote(row), 18, Color{176, 132, 132, 255});
    }
  }

  // The box and its frame are drawn even when nothing is selected; only the box's contents need a
  // selection.
  const Rectangle box = overlayPickerDescriptionBox(panel);
  DrawRectangleRounded(box, 0.1f, 8, Color{17, 24, 35, 225});
  DrawRectangleRoundedLinesEx(box, 0.1f, 8, 1.0f, Color{74, 91, 120, 255});
  if (selected == nullptr) {
    return;
  }
  drawPickerIcon(*selected, {box.x + 28.0f, box.y + 28.0f}, 18.0f, sprites);
  drawTextAt(selected->name, overlayDescriptionName(box), 26, kTextBright);
  for (int line = 0; line < static_cast<int>(selected->detail_lines.size()); ++line) {
    drawTextAt(selected->detail_lines[static_cast<std::size_t>(line)], overlayDescriptionDetail(box, line), 18,
               Color{214, 223, 236, 255});
  }
}

// ---- Match screen parts ----

void drawMatchHeader(const MatchHeaderTexts& texts, const MatchLayout& layout) {
  DrawRectangleRounded(layout.header_bar, 0.35f, 10, Color{8, 12, 18, 150});
  const MatchHeaderLayout& header = layout.header;
  drawTextAt(texts.primary_score, header.primary_score, kMatchHeaderFontSize, kHeaderText);
  // Outside practice only the primary score is set (see matchHeaderTexts), so the empty secondary
  // score and countdown are skipped here.
  if (!texts.secondary_score.empty()) {
    drawTextAt(texts.secondary_score, header.secondary_score, kMatchHeaderFontSize, kHeaderText);
  }
  if (!texts.countdown.empty()) {
    drawTextAt(texts.countdown, header.countdown, kMatchCountdownFontSize, Color{255, 226, 154, 255});
  }
  drawTextAt(texts.fps, header.fps, kMatchHeaderFontSize, Color{164, 234, 186, 255});
}

void drawNetworkPanel(const NetworkPanelText& text, const MatchLayout& layout) {
  const Rectangle& panel = layout.network_panel;
  DrawRectangleRounded(panel, 0.035f, 10, Color{14, 18, 23, 225});
  DrawRectangleRoundedLinesEx(panel, 0.035f, 10, 1.0f, Color{73, 87, 101, 255});
  // Rows are wrapped to the panel's current text width and then placed vertically, and each group
  // gets its own top offset.
  const NetworkPanelRows rows = wrapNetworkPanelText(text, networkPanelTextWidth(panel));
  const NetworkPanelPlacement placed = placeNetworkPanelRows(rows.counts(), panel.height);
  const int x = static_cast<int>(panel.x) + kNetworkPanelTextInset;
  const int y = static_cast<int>(panel.y);
  const auto draw_rows = [&](const std::vector<std::string>& line, int top, Color color) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Rows of one group sit kNetworkPanelRowPitch apart, below the group's top.
      const int row_y = y + top + static_cast<int>(i) * kNetworkPanelRowPitch;
      drawTextView(line[i], x, row_y, kNetworkPanelFontSize, color);
    }
  };
  draw_rows(rows.seed, placed.seed_y, kTextMuted);
  // Only the status group uses the caller's colour; the other groups are muted.
  draw_rows(rows.status, placed.status_y, text.status_color);
  draw_rows(rows.local, placed.local_y, kTextMuted);
  draw_rows(rows.help, placed.help_y, kTextMuted);
  draw_rows(rows.views, placed.views_y, kTextMuted);
}

// A note in an arena panel's top-left corner, `inset` pixels in, smaller in a panel too narrow for it.
void drawPanelNote(std::string_view note, const Rectangle& panel, float inset, int font_size, Color color) {
  const PanelNote placed = panelNote(note, panel, inset, font_size);
  // A font size of zero or less from panelNote leaves the note undrawn.
  if (placed.font_size > 0) {
    drawTextView(note, placed.at.x, placed.at.y, placed.font_size, color);
  }
}

void drawPracticeEnd(const MatchScreenInputs& inputs, int width, int height) {
  // Dims the whole screen, then draws the card with three centred lines at 34, 86 and 128 pixels
  // below its top.
  DrawRectangle(0, 0, width, height, Color{3, 5, 9, 150});
  const Rectangle panel = practiceEndPanel(width, height);
  DrawRectangleRounded(panel, 0.12f, 12, Color{10, 14, 21, 235});
  DrawRectangleRoundedLinesEx(panel, 0.12f, 12, 2.0f, Color{117, 137, 166, 255});
  const auto centred = [&](std::string_view text, int font_size, float dy, Color color) {
    drawTextView(text, panelCenteredTextX(panel, measureTextView(text, font_size)), static_cast<int>(panel.y + dy),
                 font_size, color);
  };
  centred(practiceEndTitle(inputs.practice_winner), 34, 34.0f, Color{246, 233, 205, 255});
  centred(practiceEndScores(inputs.practice_scores[0], inputs.practice_scores[1]), 24, 86.0f,
          Color{184, 198, 219, 255});
  centred("Press shoot to restart", 22, 128.0f, Color{255, 208, 132, 255});
}

}  // namespace

void drawTextView(std::string_view text, int x, int y, int font_size, Color color) {
  // DrawText takes a C string, so TextFormat makes a terminated copy holding exactly the view's
  // characters.
  DrawText(TextFormat("%.*s", static_cast<int>(text.size()), text.data()), x, y, font_size, color);
}

void drawArenaBackdrop(const Rectangle& rect, const ArenaRenderStyle& style, const BackgroundPainter& background) {
  // The scissor keeps whatever the background painter draws inside the arena rectangle. The frame
  // and its border go on top after the scissor ends.
  BeginScissorMode(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                   static_cast<int>(rect.height));
  // The plain fill is used when there is no painter or the painter returns false.
  if (!background || !background(rect)) {
    DrawRectangleRec(rect, Color{9, 14, 21, 235});
  }
  EndScissorMode();
  DrawRectangleRounded(rect, 0.02f, 10, style.frame_fill);
  DrawRectangleLinesEx(rect, 1.0f, style.frame_line);
}

void drawScreenGradient(int width, int height) {
  DrawRectangleGradientV(0, 0, width, height, Color{24, 31, 48, 255}, Color{8, 11, 18, 255});
}

void drawTitleScreen(int width, int height) {
  const TitleLayout layout = computeTitleLayout(height);
  drawCenteredText(tr(TextId::TitleGameName), width, layout.game_name_y, 56, kTextBright);
  drawCenteredText(tr(TextId::TitleSubtitle), width, layout.subtitle_y, 28, kTextAccent);
  drawCenteredText(tr(TextId::TitleFooterConsole), width, layout.footer_console_y, 20, kTextMuted);
  drawCenteredText(tr(TextId::TitleFooterPractice), width, layout.footer_practice_y, 18, kTextMuted);
  drawTextAt(tr(TextId::FooterExitDesktop), layout.exit_hint, 18, kTextMuted);
}

void drawLobbyScreen(const LobbyScreenInputs& inputs, int height) {
  const LobbyLayout layout = computeLobbyLayout(height);
  drawTextAt(tr(TextId::LobbyTitle), layout.title, kLobbyTitleFontSize, kTextBright);
  drawTextAt(tr(TextId::LobbyConnectedPlayers), layout.connected_players, kLobbyConnectedFontSize, kTextAccent);

  const Rectangle& panel = layout.player_panel;
  DrawRectangleRounded(panel, 0.03f, 8, Color{10, 14, 22, 215});
  DrawRectangleRoundedLinesEx(panel, 0.03f, 8, 1.0f, Color{92, 107, 130, 255});
  for (int i = 0; i < kLobbySlotCount; ++i) {
    // Slots past the number of joined players draw as empty, so the loop draws kLobbySlotCount
    // rows.
    const bool taken = static_cast<std::size_t>(i) < inputs.players.size();
    DrawRectangleRounded(lobbySlotRow(i, panel), 0.12f, 6, taken ? Color{22, 31, 47, 255} : Color{15, 20, 31, 180});
    if (taken) {
      drawTextAt(inputs.players[static_cast<std::size_t>(i)], lobbySlotText(i, panel), 20, kTextBright);
    } else {
      drawTextAt(tr(TextId::LobbyEmptySlot), lobbySlotText(i, panel), 20, Color{112, 121, 136, 255});
    }
  }

  // Hovering only changes the button colours here; clicks are not read.
  const bool start_hovered = CheckCollisionPointRec(inputs.mouse, layout.start_button);
  const bool add_bot_hovered = CheckCollisionPointRec(inputs.mouse, layout.add_bot_button);
  DrawRectangleRounded(layout.start_button, 0.2f, 8,
                       start_hovered ? Color{88, 178, 229, 255} : Color{59, 144, 193, 255});
  drawTextAt(tr(TextId::LobbyStartGame), layout.start_label, kLobbyStartLabelFontSize, Color{9, 17, 25, 255});
  DrawRectangleRounded(layout.add_bot_button, 0.2f, 8,
                       add_bot_hovered ? Color{209, 168, 92, 255} : Color{176, 137, 66, 255});
  drawTextAt(kLobbyAddBotLabel, layout.add_bot_label, kLobbyAddBotLabelFontSize, Color{22, 14, 7, 255});

  drawTextAt(tr(TextId::LobbyStartHint), layout.start_hint, kLobbyStartHintFontSize, kTextMuted);
  drawTextAt(kLobbyAddBotHint, layout.add_bot_hint, kLobbyAddBotHintFontSize, kTextMuted);
  drawTextAt(lobbyNetworkLine(inputs.session_state_name), layout.network_line, kLobbyNetworkFontSize, kTextMuted);
}

void drawOverlayMenu(const OverlayMenuContent& content, int width, int height, const ProjectileRenderer* sprites) {
  DrawRectangle(0, 0, width, height, Color{2, 5, 10, 140});
  // The panel's size depends on the kind of body, its row count and the width the content needs.
  const Rectangle panel =
      overlayMenuPanel(width, height, content.body, content.rowCount(), overlayMenuNeededWidth(content));
  DrawRectangleRounded(panel, 0.04f, 10, Color{11, 16, 24, 238});
  DrawRectangleRoundedLinesEx(panel, 0.04f, 10, 1.0f, Color{92, 107, 130, 255});
  drawTextAt(content.title, overlayMenuTitlePosition(panel), kOverlayMenuTitleFontSize, kTextBright);
  drawTextAt(tr(TextId::MenuHint), overlayMenuHintPosition(panel), kOverlayMenuHintFontSize, kTextMuted);
  switch (content.body) {
    case OverlayMenuBody::MainList:
      drawMainList(content, panel);
      break;
    case OverlayMenuBody::TextPage:
      drawTextPage(content, panel);
      break;
    case OverlayMenuBody::Picker:
      // A picker body without a model draws only the title and the hint.
      if (content.picker != nullptr) {
        drawPicker(*content.picker, content.highlighted, panel, sprites);
      }
      break;
  }
}

PanelNote panelNote(std::string_view note, const Rectangle& panel, float inset, int font_size) {
  // The note sits inset pixels in from the top and left edges. Its font size is fitted to the
  // panel width minus the inset on both sides.
  return {{static_cast<int>(panel.x + inset), static_cast<int>(panel.y + inset)},
          fittedFontSize(note, font_size, panel.width - 2.0f * inset)};
}

std::string_view secondaryArenaNote(bool networked) {
  return networked ? "no secondary arena yet" : tr(TextId::LiveGameInitializing);
}

InputDisplayLabels inputDisplayLabels(bool practice, bool networked) {
  // Practice labels the two inputs P1 and P2; otherwise they read NOW and GHOST. When networked,
  // the title also names the delay.
  return {networked ? "INPUTS / DELAY" : "INPUTS", practice ? "P1" : "NOW", practice ? "P2" : "GHOST"};
}

namespace {

// The warning banner and the attack-power bar go over every drawn arena, right after it.
void drawArenaHud(const LiveGameState& arena, const Rectangle& panel, const MeterRenderer* meters) {
  drawArenaWarningOverlay(arena, panel, meters, tr(TextId::LiveGameWarning));
  drawAttackPowerOverlay(arena, panel, meters);
}

}  // namespace

MatchHeaderTexts matchHeaderTexts(const MatchScreenInputs& inputs) {
  MatchHeaderTexts texts;
  // A default LiveGameStats is used before the primary arena exists, so the header can still be
  // built.
  const LiveGameStats no_stats;
  const LiveGameStats& primary_stats = inputs.primary != nullptr ? inputs.primary->stats() : no_stats;
  // Two scores and a countdown need both a practice round and a second arena; otherwise there is a
  // single score line with an empty label.
  if (inputs.practice && inputs.secondary != nullptr) {
    texts.primary_score = scoreLine("P1", primary_stats, false);
    texts.secondary_score = scoreLine("P2", inputs.secondary->stats(), false);
    texts.countdown = practiceCountdownText(inputs.practice_frames_remaining);
  } else {
    texts.primary_score = scoreLine("", primary_stats, true);
  }
  texts.fps = std::to_string(inputs.fps) + " FPS";
  return texts;
}

MatchHeaderTextWidths measureMatchHeaderTexts(const MatchHeaderTexts& texts) {
  // Each width uses the same font size that drawMatchHeader draws with.
  return {measureTextView(texts.primary_score, kMatchHeaderFontSize),
          measureTextView(texts.secondary_score, kMatchHeaderFontSize),
          measureTextView(texts.countdown, kMatchCountdownFontSize), measureTextView(texts.fps, kMatchHeaderFontSize)};
}

namespace {

// `text` in rows no wider than `max_width`, broken at its spaces; a word wider than a row keeps a row
// of its own.
std::vector<std::string> wrapWords(std::string_view text, int max_width, int font_size) {
  std::vector<std::string> rows;
  while (!text.empty()) {
    // The longest start of the text that ends before a space and fits; else up to the first space.
    std::size_t cut = std::string_view::npos;
    for (std::size_t space = text.find(' '); space != std::string_view::npos; space = text.find(' ', space + 1)) {
      // A space at the start or inside a run of spaces is skipped, so each cut falls right after a
      // word.
      if (space == 0 || text[space - 1] == ' ') continue;
      // The search stops at the first prefix that is too wide.
      if (measureTextView(text.substr(0, space), font_size) > max_width) break;
      cut = space;
    }
    // When the whole remaining text fits, it becomes the row, whatever cut was found.
    if (measureTextView(text, font_size) <= max_width) {
      cut = text.size();
    } else if (cut == std::string_view::npos) {
      // A word too wide for a row is cut at the next space or at the end. Leading spaces were
      // already stripped and the search starts at 1, so each cut takes at least one character and
      // the loop always makes progress.
      cut = std::min(text.find(' ', 1), text.size());
    }
    // Example: in 'alpha beta gamma' where 'alpha beta' fits but the whole does not, the prefixes
    // before spaces 5 and 10 both fit. The row is 'alpha beta'; then the space is stripped and
    // 'gamma' fits as the next row.
    rows.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  }
  return rows;
}

// Entries of a line are set apart by a run of spaces ("seed 1   frame 2"), the words of an entry by one.
constexpr std::string_view kEntrySeparator = "  ";

}  // namespace

std::vector<std::string> wrapTextRows(std::string_view text, int max_width, int font_size) {
  const auto fits = [&](std::string_view row) { return measureTextView(row, font_size) <= max_width; };
  std::vector<std::string> rows;
  std::string row;
  // The spaces before the entry, as the line writes them.
  std::string_view separator;
  // With leading spaces stripped, every entry below starts with a non-space and is never empty.
  // wrapWords therefore returns at least one part for parts.back().
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  while (!text.empty()) {
    // An entry runs to the next double space or to the end of the text.
    const std::size_t end = std::min(text.find(kEntrySeparator), text.size());
    const std::string_view entry = text.substr(0, end);
    // Entries joined into one row keep the spaces the line had between them.
    std::string joined = row.empty() ? std::string(entry) : row + std::string(separator) + std::string(entry);
    if (fits(joined)) {
      row = std::move(joined);
    } else {
      if (!row.empty()) rows.push_back(std::move(row));
      // An entry wider than a row alone is broken at its words; its last part may take further entries.
      std::vector<std::string> parts = wrapWords(entry, max_width, font_size);
      // The last part stays open so that the following entries can join it.
      row = std::move(parts.back());
      parts.pop_back();
      rows.insert(rows.end(), std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    }
    // Example: 'seed 1   frame 2' in a width that holds only 'seed 1'. The first entry is 'seed 1'
    // and the separator is the three spaces. The joined text does not fit, so 'seed 1' becomes a
    // row and 'frame 2' starts the next one.
    const std::size_t next = std::min(text.find_first_not_of(' ', end), text.size());
    separator = text.substr(end, next - end);
    text.remove_prefix(next);
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

NetworkPanelRowCounts NetworkPanelRows::counts() const {
  const auto count = [](const std::vector<std::string>& rows) { return static_cast<int>(rows.size()); };
  return {count(seed), count(status), count(local), count(help), count(views)};
}

NetworkPanelRows wrapNetworkPanelText(const NetworkPanelText& text, int text_width) {
  const auto wrap = [&](std::string_view line) { return wrapTextRows(line, text_width, kNetworkPanelFontSize); };
  NetworkPanelRows rows;
  rows.seed = wrap(text.seed_line);
  // An absent optional line leaves its group empty, so that group counts zero rows.
  if (text.status_line) rows.status = wrap(*text.status_line);
  rows.local = wrap(text.local_line);
  rows.help = wrap(text.help_line);
  if (text.views_line) rows.views = wrap(*text.views_line);
  return rows;
}

MatchLayout layoutMatchScreen(const MatchScreenInputs& inputs, int width, int height) {
  MatchLayout layout = computeMatchLayout(width, height, inputs.practice, inputs.input_display_enabled,
                                          measureMatchHeaderTexts(matchHeaderTexts(inputs)));
  if (inputs.network_panel) {
    // Wraps again at the given layout's own text width, since the rows needed depend on the
    // panel's width.
    const auto needed_height = [&text = *inputs.network_panel](const MatchLayout& at) {
      const Rectangle& panel = at.network_panel;
      const NetworkPanelRows rows = wrapNetworkPanelText(text, networkPanelTextWidth(panel));
      return static_cast<float>(placeNetworkPanelRows(rows.counts(), panel.height).needed_height);
    };
    // Growing is tried on a copy, so that if it fails, widening starts from the ungrown layout.
    MatchLayout grown = layout;
    growNetworkPanel(grown, needed_height(grown));
    // The need is measured again on the grown panel before the grown layout is accepted.
    if (needed_height(grown) <= grown.network_panel.height) {
      return grown;
    }
    // Rows that the panel cannot hold even grown: it widens first, so that entries share rows, and
    // then takes the height it still needs.
    widenNetworkPanel(layout);
    // The widened layout is returned whether or not its rows now fit.
    growNetworkPanel(layout, needed_height(layout));
  }
  return layout;
}

void drawMatchScreen(const MatchScreenInputs& inputs, int width, int height) {
  // The header texts are built again here for drawing; layoutMatchScreen builds its own copy only
  // to measure widths.
  const MatchHeaderTexts header_texts = matchHeaderTexts(inputs);
  const MatchLayout layout = layoutMatchScreen(inputs, width, height);
  FrameProfiler* const profiler = inputs.profiler;
  // Stages draw in this order, each over the earlier ones: header, arena backdrops, network panel,
  // input display, arena contents, cooldown notice and practice end card.
  timeStage(profiler, ProfilerMetric::RenderGui, [&] { drawMatchHeader(header_texts, layout); });

  timeStage(profiler, ProfilerMetric::RenderArenaPrimary,
            [&] { drawArenaBackdrop(layout.primary_panel, kPrimaryArenaStyle, inputs.background); });
  timeStage(profiler, ProfilerMetric::RenderArenaSecondary,
            [&] { drawArenaBackdrop(layout.secondary_panel, kSecondaryArenaStyle, inputs.background); });
  if (inputs.network_panel) {
    timeStage(profiler, ProfilerMetric::RenderGui, [&] { drawNetworkPanel(*inputs.network_panel, layout); });
  }
  if (inputs.input_display_enabled) {
    timeStage(profiler, ProfilerMetric::RenderGui, [&] {
      const InputDisplayLayout input_layout =
          resolveInputDisplayLayout(layout.primary_panel, layout.secondary_panel, layout.header_height,
                                    static_cast<float>(height) - kMatchOuterMargin);
      const InputDisplayLabels labels = inputDisplayLabels(inputs.practice, inputs.network_panel.has_value());
      drawInputDisplayPanel(input_layout, labels.title, {labels.left, inputs.primary_input_display},
                            {labels.right, inputs.secondary_input_display});
    });
  }

  // Playback arenas and the secondary arena are drawn at the current time minus the playback
  // delay, with focus off. Only the live primary uses the current time and focus_held.
  const auto playback_time = static_cast<float>(inputs.time_seconds - inputs.playback_delay_seconds);
  static const ProjectileRenderer kNoSprites;
  // A default renderer is used when none is given, so drawArenaSimulation always gets a reference.
  const ProjectileRenderer& sprites = inputs.sprites != nullptr ? *inputs.sprites : kNoSprites;
  const Rectangle& primary_panel = layout.primary_panel;
  timeStage(profiler, ProfilerMetric::RenderArenaPrimary, [&] {
    if (inputs.primary == nullptr) {
      // Until the primary arena exists, its panel shows only an initializing note and no HUD.
      drawPanelNote(tr(TextId::LiveGameInitializing), primary_panel, 24.0f, 20, kTextMuted);
    } else if (inputs.primary_is_playback) {
      drawArenaSimulation(*inputs.primary, primary_panel, sprites, inputs.bullet_telegraph_enabled, false,
                          playback_time);
    } else {
      drawArenaSimulation(*inputs.primary, primary_panel, sprites, inputs.bullet_telegraph_enabled, inputs.focus_held,
                          static_cast<float>(inputs.time_seconds));
    }
    if (inputs.primary != nullptr) {
      drawArenaHud(*inputs.primary, primary_panel, inputs.meters);
    }
  });
  // The cooldown notice is drawn only over a live primary arena. It is placed at the player's
  // screen position, with the player's render radius scaled to the panel.
  if (inputs.cooldown_notice && inputs.primary != nullptr && !inputs.primary_is_playback) {
    timeStage(profiler, ProfilerMetric::RenderGui, [&] {
      const LiveGameState& arena = *inputs.primary;
      drawCooldownNotice(*inputs.cooldown_notice, primary_panel,
                         hudArenaToScreen(primary_panel, arena.player().body.position),
                         arena.playerRenderRadius() * hudArenaScale(primary_panel));
    });
  }

  const Rectangle& secondary_panel = layout.secondary_panel;
  timeStage(profiler, ProfilerMetric::RenderArenaSecondary, [&] {
    if (inputs.secondary != nullptr) {
      drawArenaSimulation(*inputs.secondary, secondary_panel, sprites, inputs.bullet_telegraph_enabled, false,
                          playback_time);
      drawArenaHud(*inputs.secondary, secondary_panel, inputs.meters);
    } else {
      // Without a secondary arena its panel shows a note, worded by whether the match is
      // networked.
      drawPanelNote(secondaryArenaNote(inputs.network_panel.has_value()), secondary_panel, 20.0f, 18, kSecondaryNote);
    }
  });

  // The practice end card comes last, so it covers both arenas.
  if (inputs.practice && inputs.practice_round_finished) {
    timeStage(profiler, ProfilerMetric::RenderGui, [&] { drawPracticeEnd(inputs, width, height); });
  }
}

}  // namespace quorvantile
