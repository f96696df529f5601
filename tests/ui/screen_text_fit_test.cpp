// Every text on every screen stays inside the panel it belongs to, and every panel inside the window,
// at 1280x720, 1024x600 and 800x600 (the smallest size the window may take): the title, each page of
// the overlay menu, the lobby, a practice round (playing and ended), a networked match as a player and
// as a spectator, the profiler panel and the gamepad viewer. One table: a row per screen gives its
// texts where the screen's layout functions (the ones its drawing uses) put them, each with the
// rectangle it must stay in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "controls.h"
#include "diagnostic_screens.h"
#include "frame_input.h"
#include "hud/arena_hud.h"
#include "hud/input_display.h"
#include "input_config.h"
#include "localization.h"
#include "profiler/frame_profiler.h"
#include "quorvantile/sim/live_game_state.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "screen_text.h"
#include "selection_modal.h"
#include "text_fit_support.h"

namespace quorvantile {
namespace {

struct Window {
  int width;
  int height;
};

// The three window sizes every screen case is checked at; the last is the smallest size the window
// may take, from the shared minimum constants, so layouts are checked at their tightest.
constexpr Window kCheckedWindows[] = {{1280, 720}, {1024, 600}, {kMinimumWindowWidth, kMinimumWindowHeight}};

using testing_support::contains;
using testing_support::PlacedText;
using testing_support::textBox;

// A screen's texts and the panels they stand in, for a window of a size.
struct ScreenTexts {
  std::vector<PlacedText> texts;
  std::vector<std::pair<std::string, Rectangle>> panels;

  // Copies the string_view into an owned string, so a PlacedText never points at a temporary; its
  // last member is value-initialised with {}.
  void add(std::string name, std::string_view text, TextPosition at, int font_size, const Rectangle& within) {
    texts.push_back({std::move(name), std::string(text), at, font_size, within, {}});
  }
  // Panels are checked only against the window rectangle, never against each other.
  void panel(std::string name, const Rectangle& rect) { panels.emplace_back(std::move(name), rect); }
};

// The whole window as a rectangle at the origin: the outer bound for every panel and for texts
// that belong to no panel.
Rectangle windowRect(Window window) {
  return {0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
}

// raylib's MeasureText needs a null-terminated string, so the view is copied before measuring; the
// result is the width in pixels at that font size.
int measure(std::string_view text, int font_size) { return MeasureText(std::string(text).c_str(), font_size); }

// Converts float layout coordinates to whole pixels by static_cast, which truncates toward zero:
// 12.9 becomes 12.
TextPosition at(float x, float y) { return {static_cast<int>(x), static_cast<int>(y)}; }

// ---- Title ----

ScreenTexts titleTexts(Window window) {
  // The title layout depends only on the window height; horizontal positions come from centring
  // each text on the window width.
  const TitleLayout layout = computeTitleLayout(window.height);
  const Rectangle screen = windowRect(window);
  ScreenTexts screen_texts;
  // Centres a translated text horizontally on the window at the given row and size, and bounds it
  // by the whole window.
  const auto centred = [&](const char* name, TextId id, int y, int size) {
    const std::string_view text = tr(id);
    screen_texts.add(name, text, {centeredTextX(window.width, measure(text, size)), y}, size, screen);
  };
  centred("game name", TextId::TitleGameName, layout.game_name_y, 56);
  centred("subtitle", TextId::TitleSubtitle, layout.subtitle_y, 28);
  centred("console footer", TextId::TitleFooterConsole, layout.footer_console_y, 20);
  centred("practice footer", TextId::TitleFooterPractice, layout.footer_practice_y, 18);
  // The exit hint is not centred: it takes the position the title layout computes for it.
  screen_texts.add("exit hint", tr(TextId::FooterExitDesktop), layout.exit_hint, 18, screen);
  return screen_texts;
}

// ---- Overlay menu ----

struct MenuPage {
  OverlayMenuPage page;
  ClientAppState state;
  bool networked = false;
  bool pack_present = true;
};

ScreenTexts menuTexts(Window window, const MenuPage& page) {
  // Function-local statics, built once and shared by every menu case, so the pointers stored in
  // inputs stay valid after the function returns.
  static const ControlMap one;
  static const ControlMap two(true);
  static const SelectionModalModel picker =
      buildEquipmentSelectionModal(1, PlayerPrimaryShotKind::Straight, kDefaultPlayerAbilityLoadout);
  OverlayMenuInputs inputs;
  inputs.top = {page.page, 0};
  inputs.state = page.state;
  inputs.networked_live_game = page.networked;
  inputs.controls = &one;
  inputs.controls_player_two = &two;
  inputs.audio_pack_present = page.pack_present;
  // Only the selection-modal page gets the equipment picker; every other page gets nullptr, so the
  // picker block below is skipped for it.
  inputs.picker = page.page == OverlayMenuPage::SelectionModal ? &picker : nullptr;
  const OverlayMenuContent content = overlayMenuContent(inputs);
  // The panel is sized from the body kind, the number of rows and the width the content needs,
  // then placed in the window.
  const Rectangle panel =
      overlayMenuPanel(window.width, window.height, content.body, content.rowCount(), overlayMenuNeededWidth(content));
  ScreenTexts texts;
  texts.panel("menu panel", panel);
  texts.add("title", content.title, overlayMenuTitlePosition(panel), kOverlayMenuTitleFontSize, panel);
  texts.add("hint", tr(TextId::MenuHint), overlayMenuHintPosition(panel), kOverlayMenuHintFontSize, panel);
  // Main-list rows must stay inside their own row rectangle; lines of the other body kinds need
  // only stay inside the panel.
  for (int i = 0; i < static_cast<int>(content.lines.size()); ++i) {
    const std::string& line = content.lines[static_cast<std::size_t>(i)];
    if (content.body == OverlayMenuBody::MainList) {
      texts.add("row " + std::to_string(i), line, overlayMainRowText(panel, i), kOverlayMenuRowFontSize,
                overlayMainRow(panel, i));
    } else {
      texts.add("line " + std::to_string(i), line, overlayTextLine(panel, i), kOverlayMenuLineFontSize, panel);
    }
  }
  // Each option row is checked with the "equipped elsewhere" note added, so every row is tested
  // with its note whether or not the option carries one.
  if (content.picker != nullptr) {
    for (int i = 0; i < static_cast<int>(content.picker->options.size()); ++i) {
      const SelectionModalOption& option = content.picker->options[static_cast<std::size_t>(i)];
      const Rectangle row = overlayPickerRow(panel, i);
      texts.add("option " + std::to_string(i), option.name, overlayPickerRowName(row), 22, row);
      texts.add("option note " + std::to_string(i), "equipped elsewhere", overlayPickerRowNote(row), 18, row);
    }
    const Rectangle box = overlayPickerDescriptionBox(panel);
    texts.panel("description box", box);
    // Every option's name and detail lines go into the same description box, so whichever
    // description is longest is the one that decides whether the box is wide and tall enough.
    for (const SelectionModalOption& option : content.picker->options) {
      texts.add("description of " + option.name, option.name, overlayDescriptionName(box), 26, box);
      for (int line = 0; line < static_cast<int>(option.detail_lines.size()); ++line) {
        texts.add("detail of " + option.name, option.detail_lines[static_cast<std::size_t>(line)],
                  overlayDescriptionDetail(box, line), 18, box);
      }
    }
  }
  return texts;
}

// ---- Lobby ----

ScreenTexts lobbyTexts(Window window) {
  ScreenTexts texts;
  // Player names chosen for width: a long hyphenated name, a short bot name, and sixteen capital
  // Ws, which are wide glyphs.
  const std::vector<std::string> players = {"pilot-with-a-long-name", "bot-1", "WWWWWWWWWWWWWWWW"};
  // The support helper places the lobby texts for this window, with "disconnecting" as the status;
  // this function adds only the lobby panels.
  texts.texts = testing_support::lobbyPlacedTexts(window.width, window.height, "disconnecting", players);
  const LobbyLayout layout = computeLobbyLayout(window.height);
  texts.panel("player panel", layout.player_panel);
  texts.panel("start button", layout.start_button);
  texts.panel("add bot button", layout.add_bot_button);
  return texts;
}

// ---- Match screen ----

// The warning banner and the attack-power texts over one arena panel, at their widest: the longest
// pattern name and a full meter. A text the panel has no room for is left out.
void addArenaHudTexts(ScreenTexts& texts, const std::string& arena, const Rectangle& panel) {
  // The banner layout is derived from the arena panel alone.
  const WarningBannerLayout banner = warningBannerLayout(panel);
  // The pattern name is joined to the translated warning label to form the banner line.
  const std::string warning = warningBannerText(tr(TextId::LiveGameWarning), "alternating_gap_ring");
  // A font size of zero or less means the banner has no room for this text, so nothing is added.
  if (const int size = warningTextFontSize(banner, warning); size > 0) {
    texts.add(arena + " warning", warning, {banner.text_x, banner.text_y}, size, banner.banner);
  }
  // The label and the status are placed separately from the attack-power bar's rectangle; each one
  // is checked only when its shown flag is set.
  const AttackPowerTextLayout power = attackPowerTextLayout(attackPowerBarRect(panel));
  if (power.label_shown) {
    texts.add(arena + " attack power label", "ATK POWER", {power.label_x, power.y}, kAttackPowerTextFontSize, panel);
  }
  if (power.status_shown) {
    texts.add(arena + " attack power status", attackPowerStatusText(28, 3), {power.status_x, power.y},
              kAttackPowerTextFontSize, panel);
  }
}

void addHeaderTexts(ScreenTexts& texts, const MatchScreenInputs& inputs, const MatchLayout& layout) {
  // The secondary score and the countdown can come back empty, so they are added only when they
  // have text; the primary score and fps are always added.
  const MatchHeaderTexts header = matchHeaderTexts(inputs);
  texts.panel("header bar", layout.header_bar);
  texts.add("primary score", header.primary_score, layout.header.primary_score, kMatchHeaderFontSize,
            layout.header_bar);
  if (!header.secondary_score.empty()) {
    texts.add("secondary score", header.secondary_score, layout.header.secondary_score, kMatchHeaderFontSize,
              layout.header_bar);
  }
  if (!header.countdown.empty()) {
    // The countdown's 28-pixel box reaches 4 pixels under its 28-pixel row of the bar (its digits do
    // not: the header's pixel test sees them inside); it stays above the arenas.
    const Rectangle band{layout.header_bar.x, layout.header_bar.y, layout.header_bar.width,
                         layout.header_height - layout.header_bar.y};
    texts.add("countdown", header.countdown, layout.header.countdown, kMatchCountdownFontSize, band);
  }
  texts.add("fps", header.fps, layout.header.fps, kMatchHeaderFontSize, layout.header_bar);
}

// The input display between the arenas: its panel's title, and each column's header and axis values
// (at their widest) inside the column.
void addInputDisplayTexts(ScreenTexts& texts, const MatchLayout& layout, int height, bool practice, bool networked) {
  // The input display sits in the gutter between the two arenas, from the header's bottom down to
  // the window height less the outer margin.
  const InputDisplayLayout inputs =
      resolveInputDisplayLayout(layout.primary_panel, layout.secondary_panel, layout.header_height,
                                static_cast<float>(height) - kMatchOuterMargin);
  // The title and the column headers depend on whether the match is a practice round or networked.
  const InputDisplayLabels labels = inputDisplayLabels(practice, networked);
  const Rectangle& panel = inputs.gutter_bounds;
  texts.panel("input display", panel);
  // The title is centred in the panel 8 pixels below its top. For example, with the panel at x
  // 500, 200 wide, and a title 100 wide, it starts at x 550.
  texts.add("input display title", labels.title,
            at(panel.x + (panel.width - static_cast<float>(measure(labels.title, 18))) / 2.0f, panel.y + 8.0f), 18,
            panel);
  const std::pair<std::string_view, const InputDisplayColumnLayout*> columns[] = {{labels.left, &inputs.left},
                                                                                  {labels.right, &inputs.right}};
  bool left_column = true;
  for (const auto& [header, column] : columns) {
    // Texts start on whole pixels, truncated: the column as its pixels cover it.
    const Rectangle& exact = column->bounds;
    // Rounds the column outward to whole pixels: floor the start, ceil the end. For example, x
    // 10.4 and width 50.3 give x 10 and width 51, because the end ceil(60.7) is 61.
    const Rectangle bounds{std::floor(exact.x), std::floor(exact.y),
                           std::ceil(exact.x + exact.width) - std::floor(exact.x),
                           std::ceil(exact.y + exact.height) - std::floor(exact.y)};
    texts.panel("input column", bounds);
    // The header starts at the exact column corner; at() truncates it onto the pixel grid that the
    // rounded bounds cover.
    texts.add("input column header", header, at(exact.x, exact.y), 16, bounds);
    // The left column's values start at its left edge, the right column's end at its right edge.
    for (const auto& [axis, dy] : {std::pair{"x -1.00", 20.0f}, {"y -1.00", 32.0f}}) {
      // A right-column value starts at the right edge minus its measured width, so that it ends at
      // the edge.
      const float x = left_column ? exact.x : exact.x + exact.width - static_cast<float>(measure("x -1.00", 11));
      texts.add("input column axis", axis, at(x, exact.y + dy), 11, bounds);
    }
    // The columns array lists the left column first, so only the first pass is left-aligned.
    left_column = false;
  }
}

// Separate function-local statics give the two arenas distinct objects, built once from the
// default config on first use.
const LiveGameState& arenaOne() {
  static const LiveGameState arena(makeDefaultLiveGameConfig());
  return arena;
}

// A second default arena, so the primary and secondary pointers never refer to the same state.
const LiveGameState& arenaTwo() {
  static const LiveGameState arena(makeDefaultLiveGameConfig());
  return arena;
}

// Values chosen for width: seven-digit scores, a three-digit fps, and frames remaining that drop
// to zero once the round has finished.
MatchScreenInputs practiceInputs(bool finished, bool input_display) {
  MatchScreenInputs inputs;
  inputs.practice = true;
  inputs.input_display_enabled = input_display;
  inputs.fps = 144;
  inputs.primary = &arenaOne();
  inputs.secondary = &arenaTwo();
  inputs.practice_frames_remaining = finished ? 0 : 5940;
  inputs.practice_round_finished = finished;
  inputs.practice_winner = PracticeRoundWinner::PlayerTwo;
  inputs.practice_scores[0] = 1234567;
  inputs.practice_scores[1] = 7654321;
  return inputs;
}

// A practice round: both arenas and their HUD texts, the header, and optionally the input display;
// once the round has ended, also the end panel.
ScreenTexts practiceTexts(Window window, bool finished, bool input_display = false) {
  const MatchScreenInputs inputs = practiceInputs(finished, input_display);
  const MatchLayout layout = layoutMatchScreen(inputs, window.width, window.height);
  ScreenTexts texts;
  texts.panel("primary arena", layout.primary_panel);
  texts.panel("secondary arena", layout.secondary_panel);
  addHeaderTexts(texts, inputs, layout);
  addArenaHudTexts(texts, "primary", layout.primary_panel);
  addArenaHudTexts(texts, "secondary", layout.secondary_panel);
  if (input_display) {
    addInputDisplayTexts(texts, layout, window.height, true, false);
  }
  if (finished) {
    // The end texts are centred horizontally in the end panel at 34, 86 and 128 pixels below its
    // top, at sizes 34, 24 and 22.
    const Rectangle panel = practiceEndPanel(window.width, window.height);
    texts.panel("end panel", panel);
    const auto centred = [&](const char* name, const std::string& text, int size, float dy) {
      texts.add(name, text, at(static_cast<float>(panelCenteredTextX(panel, measure(text, size))), panel.y + dy), size,
                panel);
    };
    centred("end title", practiceEndTitle(PracticeRoundWinner::PlayerTwo), 34, 34.0f);
    centred("end scores", practiceEndScores(inputs.practice_scores[0], inputs.practice_scores[1]), 24, 86.0f);
    centred("restart hint", "Press shoot to restart", 22, 128.0f);
  }
  return texts;
}

NetworkPanelText networkPanelText(bool spectator) {
  // A spectator gets nine views with 105 selected; a player gets two with 4 selected, so the views
  // line is checked at both lengths.
  const std::vector<std::uint32_t> views = spectator
                                               ? std::vector<std::uint32_t>{101, 102, 103, 104, 105, 106, 107, 108, 109}
                                               : std::vector<std::uint32_t>{3, 4};
  NetworkPanelText text;
  text.seed_line = networkSeedLine(4000000123ull, 987654, "drift_sandbox");
  text.status_line = networkPrimaryArenaLine("a-long-player-name", spectator ? 105 : 4, spectator);
  text.local_line = networkLocalLine(987654, spectator ? 0 : 3, false, spectator ? 0 : 987600);
  text.help_line = std::string(networkHelpLine(spectator));
  text.views_line = networkViewsLine(views, spectator ? 105 : 4);
  return text;
}

// A note in an arena panel's corner, where the panel has room for it.
void addPanelNote(ScreenTexts& texts, const char* name, std::string_view note, const Rectangle& panel, float inset,
                  int font_size) {
  // panelNote reports font size 0 when the panel has no room, and then the note is left out.
  const PanelNote placed = panelNote(note, panel, inset, font_size);
  if (placed.font_size > 0) {
    texts.add(name, note, placed.at, placed.font_size, panel);
  }
}

ScreenTexts networkedMatchTexts(Window window, bool spectator, bool secondary_shown, bool primary_shown = true,
                                bool input_display = false) {
  MatchScreenInputs inputs;
  inputs.fps = 144;
  inputs.input_display_enabled = input_display;
  // An arena that is not shown is passed as nullptr, but the layout still gives it a panel, and
  // that panel is checked and holds the arena's note.
  inputs.primary = primary_shown ? &arenaOne() : nullptr;
  inputs.primary_is_playback = spectator;
  inputs.secondary = secondary_shown ? &arenaTwo() : nullptr;
  inputs.network_panel = networkPanelText(spectator);
  const MatchLayout layout = layoutMatchScreen(inputs, window.width, window.height);
  ScreenTexts texts;
  texts.panel("primary arena", layout.primary_panel);
  texts.panel("secondary arena", layout.secondary_panel);
  texts.panel("network panel", layout.network_panel);
  addHeaderTexts(texts, inputs, layout);
  if (input_display) {
    addInputDisplayTexts(texts, layout, window.height, false, true);
  }
  if (primary_shown) {
    addArenaHudTexts(texts, "primary", layout.primary_panel);
  } else {
    addPanelNote(texts, "primary initializing", tr(TextId::LiveGameInitializing), layout.primary_panel, 24.0f, 20);
  }
  if (secondary_shown) {
    addArenaHudTexts(texts, "secondary", layout.secondary_panel);
  } else {
    // Takes the secondary panel's own inset 20 and font size 18, not the primary note's 24 and 20.
    addPanelNote(texts, "no secondary arena", secondaryArenaNote(true), layout.secondary_panel, 20.0f, 18);
  }
  const Rectangle& panel = layout.network_panel;
  // Each of the five lines is wrapped to the panel's text width, so one line may become several
  // rows.
  const NetworkPanelRows rows = wrapNetworkPanelText(*inputs.network_panel, networkPanelTextWidth(panel));
  // Uses the row count of each group and the panel height to decide where each group starts.
  const NetworkPanelPlacement placed = placeNetworkPanelRows(rows.counts(), panel.height);
  // Row i of a group sits at the panel top plus the group's offset plus i pitches. For example,
  // with a pitch of 18 and an offset of 10, row 2 is 46 pixels below the panel top.
  const auto add_rows = [&](const char* name, const std::vector<std::string>& line, int top) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      texts.add(name, line[i],
                {static_cast<int>(panel.x) + kNetworkPanelTextInset,
                 static_cast<int>(panel.y) + top + static_cast<int>(i) * kNetworkPanelRowPitch},
                kNetworkPanelFontSize, panel);
    }
  };
  add_rows("seed line", rows.seed, placed.seed_y);
  add_rows("status line", rows.status, placed.status_y);
  add_rows("local line", rows.local, placed.local_y);
  add_rows("help line", rows.help, placed.help_y);
  add_rows("views line", rows.views, placed.views_y);
  return texts;
}

// ---- Profiler panel ----

// In play, over a practice round's screen, under its header bar.
ScreenTexts profilerTexts(Window window, bool in_play) {
  // Every metric series gets one ordinary value and one very large one, so the profiler rows carry
  // their widest numbers.
  FrameProfiler hitch;
  for (std::size_t metric = 0; metric < kProfilerMetricCount; ++metric) {
    hitch.series[metric].push(16.7);
    hitch.series[metric].push(2345.67);
  }
  // In play, the panel starts under the practice screen's header bar; over the title it starts at
  // y 0.
  const Rectangle bar = layoutMatchScreen(practiceInputs(false, false), window.width, window.height).header_bar;
  const ProfilerPanel panel = layoutProfilerPanel(hitch, in_play, window.width, in_play ? bar.y + bar.height : 0.0f);
  ScreenTexts texts;
  texts.panel("profiler panel", panel.rect);
  texts.add("title", "PROFILER", at(panel.title.x, panel.title.y), kProfilerTitleFontSize, panel.rect);
  for (const ProfilerPanelRow& row : panel.rows) {
    texts.add("row", row.text, at(row.position.x, row.position.y), kProfilerRowFontSize, panel.rect);
  }
  return texts;
}

// ---- Gamepad viewer ----

FrameInput frameWithPad(int axis_count) {
  FrameInput frame;
  GamepadFrameState& pad = frame.gamepads[0];
  pad.available = true;
  pad.name = "Xbox Series X Controller (wired, USB)";
  pad.axis_count = axis_count;
  for (int button = 1; button <= 17; ++button) pad.buttons_down.set(static_cast<std::size_t>(button));
  for (int axis = 0; axis < axis_count; ++axis) pad.axes[static_cast<std::size_t>(axis)] = -1.0f;
  frame.last_gamepad_button_pressed = 10;
  return frame;
}

ScreenTexts padViewerScreen(Window window, bool with_pad) {
  // With no pad, a default FrameInput is used, so only the viewer's texts for that case are
  // checked.
  const FrameInput frame = with_pad ? frameWithPad(6) : FrameInput{};
  ScreenTexts texts;
  for (const PadViewerText& text : padViewerTexts(frame, -1, window.width, window.height)) {
    // Each viewer text is named by its own content in failure messages.
    texts.add(text.text, text.text, text.at, text.font_size, text.within);
  }
  const PadViewerLayout layout = computePadViewerLayout(window.width, window.height);
  // The buttons and axes panels are checked only when a pad is present.
  if (with_pad) {
    texts.panel("buttons panel", layout.buttons_panel);
    texts.panel("axes panel", layout.axes_panel);
  }
  return texts;
}

// ---- The table ----

struct ScreenCase {
  const char* name;
  // Builds a screen's texts for the given window; the test calls it once per window size.
  std::function<ScreenTexts(Window)> texts;
};

// The fixed screens come first, then one case per overlay menu page.
std::vector<ScreenCase> screenCases() {
  std::vector<ScreenCase> cases = {
      {"title", titleTexts},
      {"lobby", lobbyTexts},
      {"practice", [](Window w) { return practiceTexts(w, false); }},
      {"practice ended", [](Window w) { return practiceTexts(w, true); }},
      {"practice with the input display", [](Window w) { return practiceTexts(w, false, true); }},
      {"networked match, player", [](Window w) { return networkedMatchTexts(w, false, true); }},
      {"networked match, player before the second arena",
       [](Window w) { return networkedMatchTexts(w, false, false); }},
      {"networked match, spectator", [](Window w) { return networkedMatchTexts(w, true, true); }},
      {"networked match before its arenas start", [](Window w) { return networkedMatchTexts(w, false, false, false); }},
      {"networked match with the input display",
       [](Window w) { return networkedMatchTexts(w, false, true, true, true); }},
      {"profiler over the title", [](Window w) { return profilerTexts(w, false); }},
      {"profiler in play", [](Window w) { return profilerTexts(w, true); }},
      {"pad viewer without a pad", [](Window w) { return padViewerScreen(w, false); }},
      {"pad viewer with a pad", [](Window w) { return padViewerScreen(w, true); }},
  };
  // Aggregate order is page, state, networked, pack present; fields left out keep the defaults
  // networked false and pack present true.
  const std::pair<const char*, MenuPage> pages[] = {
      {"menu on the title", {OverlayMenuPage::Main, ClientAppState::Title}},
      {"menu in practice", {OverlayMenuPage::Main, ClientAppState::Practice}},
      {"menu in a networked match", {OverlayMenuPage::Main, ClientAppState::LiveGame, true}},
      {"equipment page", {OverlayMenuPage::Equipment, ClientAppState::Title}},
      {"equipment page, locked", {OverlayMenuPage::Equipment, ClientAppState::Practice}},
      {"equipment picker", {OverlayMenuPage::SelectionModal, ClientAppState::Title}},
      {"controls page", {OverlayMenuPage::Controls, ClientAppState::Title}},
      {"sound page", {OverlayMenuPage::Sound, ClientAppState::Title}},
      {"sound page without the audio pack", {OverlayMenuPage::Sound, ClientAppState::Title, false, false}},
      {"help page", {OverlayMenuPage::Help, ClientAppState::Title}},
  };
  for (const auto& [name, page] : pages) {
    // The page is captured by value, because the pages array is local and the lambda outlives it.
    cases.push_back({name, [page](Window w) { return menuTexts(w, page); }});
  }
  return cases;
}

std::string describe(const Rectangle& r) {
  // snprintf cuts the output to fit the 96-byte buffer and always null-terminates it; coordinates
  // are printed to one decimal place.
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f x %.1f)", static_cast<double>(r.x), static_cast<double>(r.y),
                static_cast<double>(r.width), static_cast<double>(r.height));
  return text;
}

TEST(ScreenTextFit, EveryTextInsideItsPanelAndEveryPanelInsideTheWindowOnEveryScreen) {
  // Cases are rebuilt for each window, so every layout function runs anew at each size.
  for (const Window window : kCheckedWindows) {
    const Rectangle screen = windowRect(window);
    for (const ScreenCase& screen_case : screenCases()) {
      const std::string where =
          std::string(screen_case.name) + " at " + std::to_string(window.width) + "x" + std::to_string(window.height);
      const ScreenTexts texts = screen_case.texts(window);
      // A screen that produced no texts fails the test outright, so a case cannot pass because it
      // had nothing to check.
      ASSERT_FALSE(texts.texts.empty()) << where;
      for (const auto& [name, panel] : texts.panels) {
        EXPECT_TRUE(contains(screen, panel)) << where << ": " << name << " " << describe(panel);
      }
      for (const PlacedText& text : texts.texts) {
        // textBox turns a placed text into the rectangle it covers; the test then expects that
        // rectangle to lie inside the text's own bounding rectangle.
        const Rectangle box = textBox(text);
        EXPECT_TRUE(contains(text.within, box)) << where << ": " << text.name << " \"" << text.text << "\" "
                                                << describe(box) << " in " << describe(text.within);
      }
    }
  }
}

}  // namespace
}  // namespace quorvantile
