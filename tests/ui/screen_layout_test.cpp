/*
 * Tests the pure geometry behind the screens: centring arithmetic, title and lobby positions,
 * overlay menu panels and their rows, the match layout's boxes and panels, and the countdown and
 * header text positions. Each test feeds window sizes or row counts into the layout functions and
 * checks exact coordinates. Where a value is derived, the expected numbers encode the arithmetic,
 * for example panel heights that grow per row or panel sizes tied to a 3:4 ratio. No window or
 * drawing is needed, so these tests run without a graphics context.
 */
#include "screen_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace quorvantile {
namespace {

// Each field is compared with EXPECT_FLOAT_EQ, which allows a few ULPs of float error. Values like
// 689.04 or 403.2 come from multiplying by fractions and can carry rounding error.
void expectRect(const Rectangle& actual, float x, float y, float width, float height) {
  EXPECT_FLOAT_EQ(actual.x, x);
  EXPECT_FLOAT_EQ(actual.y, y);
  EXPECT_FLOAT_EQ(actual.width, width);
  EXPECT_FLOAT_EQ(actual.height, height);
}

TEST(ScreenLayoutTitle, CentresWithTruncationAndPlacesLinesAroundTheMiddle) {
  struct Case {
    int screen_width;
    int text_width;
    int x;
  };
  // Integer division truncates toward zero, so 1281 and 1280 both give 440 for a 400-wide text. A
  // text wider than the screen gives a negative x: (300 − 400) / 2 = −50, and (301 − 400) / 2 =
  // −99 / 2 = −49, not −50.
  for (const Case c : {Case{1280, 400, 440}, {1281, 400, 440}, {1280, 401, 439}, {300, 400, -50}, {301, 400, -49}}) {
    EXPECT_EQ(centeredTextX(c.screen_width, c.text_width), c.x) << c.screen_width << " " << c.text_width;
  }

  // At height 721 the expected 655 and 685 sit 66 and 36 above the bottom edge. These match the
  // footer and exit-hint bands the draw test samples at 720.
  const TitleLayout layout = computeTitleLayout(721);  // cy = 360
  EXPECT_EQ(layout.game_name_y, 264);
  EXPECT_EQ(layout.subtitle_y, 352);
  EXPECT_EQ(layout.footer_console_y, 655);  // a row above the exit hint
  EXPECT_EQ(layout.footer_practice_y, 442);
  EXPECT_EQ(layout.exit_hint, (TextPosition{24, 685}));
}

TEST(ScreenLayoutLobby, SlotRowsAndTheirTextFollowTheFixedGrid) {
  // Rows are 38 apart: 30 px of row plus an 8 px gap. They start 14 px right of and 18 px below
  // the player panel's corner at (72, 160).
  expectRect(lobbySlotRow(0), 86, 178, 392, 30);
  expectRect(lobbySlotRow(7), 86, 178 + 38 * 7, 392, 30);
  // Slot text is inset 10 px from the row's left edge and 6 px from its top.
  EXPECT_EQ(lobbySlotText(0), (TextPosition{96, 184}));
  EXPECT_EQ(lobbySlotText(3), (TextPosition{96, 178 + 38 * 3 + 6}));
  // The buttons sit side by side under the player panel without overlapping it or each other.
  EXPECT_LT(kLobbyStartButton.x + kLobbyStartButton.width, kLobbyAddBotButton.x);
  EXPECT_GT(kLobbyStartButton.y, kLobbyPlayerPanel.y + kLobbyPlayerPanel.height);
  // The eighth row ends at 178 + 266 + 30 = 474, which stays inside the panel's bottom at 160 +
  // 330 = 490.
  EXPECT_LE(lobbySlotRow(kLobbySlotCount - 1).y + 30, kLobbyPlayerPanel.y + kLobbyPlayerPanel.height);
}

TEST(ScreenLayoutLobby, WindowsFrom720PixelsHighKeepTheDesignedPositions) {
  // Every height from 720 upward must give the same positions, so taller windows add no spacing.
  for (const int height : {720, 721, 1080, 2160}) {
    const LobbyLayout layout = computeLobbyLayout(height);
    EXPECT_EQ(layout.title, (TextPosition{72, 60})) << height;
    EXPECT_EQ(layout.connected_players, (TextPosition{72, 126})) << height;
    expectRect(layout.player_panel, 72, 160, 420, 330);
    expectRect(layout.start_button, 72, 528, 240, 58);
    expectRect(layout.add_bot_button, 334, 528, 158, 58);
    EXPECT_EQ(layout.start_label, (TextPosition{106, 544})) << height;
    EXPECT_EQ(layout.add_bot_label, (TextPosition{362, 546})) << height;
    EXPECT_EQ(layout.add_bot_hint, (TextPosition{72, 598})) << height;
    EXPECT_EQ(layout.start_hint, (TextPosition{72, 626})) << height;
    EXPECT_EQ(layout.network_line, (TextPosition{72, 660})) << height;
    EXPECT_EQ(lobbySlotText(2, layout.player_panel), (TextPosition{96, 178 + 38 * 2 + 6})) << height;
  }
}

TEST(ScreenLayoutLobby, ShorterWindowsMoveTheRowsTogetherInsideTheWindow) {
  // The stacking checks run from just under 720 down to 512. At 512 the rows leave no slack at
  // all.
  for (const int height : {719, 700, 600, 540, 512}) {
    const LobbyLayout layout = computeLobbyLayout(height);
    // Top to bottom, each row's top and bottom.
    struct Row {
      const char* name;
      float top;
      float bottom;
    };
    const auto text = [](const char* name, TextPosition at, int size) {
      return Row{name, static_cast<float>(at.y), static_cast<float>(at.y + size)};
    };
    const auto box = [](const char* name, const Rectangle& r) { return Row{name, r.y, r.y + r.height}; };
    const Row rows[] = {
        text("title", layout.title, kLobbyTitleFontSize),
        text("connected", layout.connected_players, kLobbyConnectedFontSize),
        box("panel", layout.player_panel),
        box("buttons", layout.start_button),
        text("add bot hint", layout.add_bot_hint, kLobbyAddBotHintFontSize),
        text("start hint", layout.start_hint, kLobbyStartHintFontSize),
        text("network", layout.network_line, kLobbyNetworkFontSize),
    };
    // Neighbouring rows may touch but must never overlap. The first must not start above 0, and
    // the last must not end below the window.
    EXPECT_GE(rows[0].top, 0.0f) << height;
    for (std::size_t i = 1; i < std::size(rows); ++i) {
      EXPECT_GE(rows[i].top, rows[i - 1].bottom) << rows[i].name << " at " << height;
    }
    EXPECT_LE(rows[std::size(rows) - 1].bottom, static_cast<float>(height)) << height;
    EXPECT_GE(layout.start_button.y, layout.player_panel.y + layout.player_panel.height) << height;
    EXPECT_FLOAT_EQ(layout.add_bot_button.y, layout.start_button.y) << height;
    EXPECT_GE(layout.add_bot_label.y, static_cast<int>(layout.add_bot_button.y)) << height;
    EXPECT_LE(lobbySlotRow(kLobbySlotCount - 1, layout.player_panel).y + 30,
              layout.player_panel.y + layout.player_panel.height)
        << height;
  }
  // At 512 pixels no space is left: the rows stand on each other from the top.
  EXPECT_EQ(computeLobbyLayout(512).title.y, 0);
  // The network line ends exactly at the window's bottom edge.
  EXPECT_EQ(computeLobbyLayout(512).network_line.y, 512 - kLobbyNetworkFontSize);
}

// The expected heights fit 156 + 44 per main row and 168 + 32 per text line, with a floor of 280.
// Examples: 7 rows give 464 and y = (720 − 464) / 2 = 128; 12 lines give 552. Picker panels are
// 540 wide with a floor of 360, and six options give 482.
TEST(ScreenLayoutOverlayMenu, PanelTakesItsNeededHeightBetweenTheMinimumAndTheWindow) {
  struct Case {
    const char* what;
    int width;
    int height;
    OverlayMenuBody body;
    int rows;
    float x;
    float y;
    float panel_width;
    float panel_height;
  };
  // When the needed height exceeds the window less 64, the panel takes that limit, centred, for
  // example 560 − 64 = 496 at y 32. The top never goes above 24. For a 40 px window the limit goes
  // negative, so the height is 0.
  const Case cases[] = {
      // Title main page: six rows need exactly 420.
      {"title main", 1280, 720, OverlayMenuBody::MainList, 6, 420, 150, 440, 420},
      {"practice main", 1280, 720, OverlayMenuBody::MainList, 7, 420, 128, 440, 464},
      {"networked main", 1280, 720, OverlayMenuBody::MainList, 3, 420, 216, 440, 288},
      {"two rows take the minimum", 1280, 720, OverlayMenuBody::MainList, 2, 420, 220, 440, 280},
      {"help needs 296", 1280, 720, OverlayMenuBody::TextPage, 4, 420, 212, 440, 296},
      {"empty text page", 1280, 720, OverlayMenuBody::TextPage, 0, 420, 220, 440, 280},
      // Controls: twelve lines need 552, limited to the window less 64 and placed at y 32.
      {"controls in 560", 1280, 560, OverlayMenuBody::TextPage, 12, 420, 32, 440, 496},
      {"controls in 720", 1280, 720, OverlayMenuBody::TextPage, 12, 420, 84, 440, 552},
      {"empty picker", 1280, 720, OverlayMenuBody::Picker, 0, 370, 180, 540, 360},
      {"six options", 1280, 720, OverlayMenuBody::Picker, 6, 370, 119, 540, 482},
      // A minimum-height panel in a short window clings to y 24 and runs past the bottom.
      // A window too small for the needed height: limited to the window less 64, even below the minimum.
      {"tiny window", 300, 200, OverlayMenuBody::MainList, 6, -70, 32, 440, 136},
      {"minimum in a short window", 300, 300, OverlayMenuBody::MainList, 2, -70, 24, 440, 280},
      {"window lower than 64", 300, 40, OverlayMenuBody::TextPage, 12, -70, 24, 440, 0},
      {"odd width", 1281, 720, OverlayMenuBody::MainList, 6, 420.5f, 150, 440, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectRect(overlayMenuPanel(c.width, c.height, c.body, c.rows), c.x, c.y, c.panel_width, c.panel_height);
  }
}

TEST(ScreenLayoutOverlayMenu, TitleMainPageRowsAndTexts) {
  // Main rows sit at panel.x + 24 and panel.y + 104, span the panel width less 48, and step 44: 34
  // of row plus 10 of gap.
  const Rectangle panel = overlayMenuPanel(1280, 720, OverlayMenuBody::MainList, 6);
  expectRect(overlayMainRow(panel, 0), 444, 254, 392, 34);
  EXPECT_FLOAT_EQ(overlayMainRow(panel, 0).y + overlayMainRow(panel, 0).height, 288.0f);
  expectRect(overlayMainRow(panel, 5), 444, 254 + 5 * 44, 392, 34);
  // The title is at panel (+28, +24) and the hint at (+28, +64). Row text is inset 14 px and
  // dropped 6 px inside its row: row 1 at y 298 gives 304.
  EXPECT_EQ(overlayMenuTitlePosition(panel), (TextPosition{448, 174}));
  EXPECT_EQ(overlayMenuHintPosition(panel), (TextPosition{448, 214}));
  EXPECT_EQ(overlayMainRowText(panel, 1), (TextPosition{458, 304}));

  // Fractions truncate before the offsets are added.
  const Rectangle odd = overlayMenuPanel(1281, 720, OverlayMenuBody::MainList, 6);
  // The 420.5 panel x still yields 448 and 458, the same as the 420 panel.
  EXPECT_EQ(overlayMenuTitlePosition(odd), (TextPosition{448, 174}));
  EXPECT_EQ(overlayMainRowText(odd, 0), (TextPosition{458, 260}));
}

TEST(ScreenLayoutOverlayMenu, TextPageLinesAndPickerRows) {
  const Rectangle page = overlayMenuPanel(1280, 560, OverlayMenuBody::TextPage, 12);
  // Text lines start at panel.x + 28 and panel.y + 112, stepping 32. The highlight starts 6 px
  // above its line, at x + 20 and 400 wide.
  EXPECT_EQ(overlayTextLine(page, 0), (TextPosition{448, 144}));
  EXPECT_EQ(overlayTextLine(page, 11), (TextPosition{448, 144 + 32 * 11}));
  expectRect(overlayTextLineHighlight(page, 2), 440, 32 + 106 + 64, 400, 28);

  const Rectangle picker = overlayMenuPanel(1280, 720, OverlayMenuBody::Picker, 6);  // (370, 119, 540, 482)
  // Picker rows sit 24 in and 104 down, step 38, and are 492 wide: 540 − 48.
  const Rectangle row = overlayPickerRow(picker, 2);
  expectRect(row, 394, 119 + 104 + 76, 492, 34);
  // The name is 40 px into the row and 6 down. The note is at +248 and +8. The icon centre is at
  // +18 and half the row's 34 height.
  EXPECT_EQ(overlayPickerRowName(row), (TextPosition{434, 305}));
  EXPECT_EQ(overlayPickerRowNote(row), (TextPosition{642, 307}));
  EXPECT_FLOAT_EQ(overlayPickerRowIconCentre(row).x, 412.0f);
  EXPECT_FLOAT_EQ(overlayPickerRowIconCentre(row).y, 316.0f);
  const Rectangle box = overlayPickerDescriptionBox(picker);
  // The description box is anchored to the panel bottom: 142 above it, so it leaves 30 px below
  // its 112 px height.
  expectRect(box, 394, 119 + 482 - 142, 492, 112);
  EXPECT_EQ(overlayDescriptionName(box), (TextPosition{450, 471}));
  EXPECT_EQ(overlayDescriptionDetail(box, 2), (TextPosition{450, 459 + 46 + 40}));
  // The last of six option rows ends above the description box.
  const Rectangle last = overlayPickerRow(picker, 5);
  EXPECT_LE(last.y + last.height, box.y);
}

TEST(ScreenLayoutMatch, LiveGameAt1280x720) {
  // Free width is 1280 − 68 − 24 = 1188. The primary box takes 58 % (689.04) and the secondary 42
  // % (498.96). The arena height limit is 720 − 56 − 34 = 630, giving a 3:4 primary panel of 472.5
  // × 630.
  const MatchLayout layout = computeMatchLayout(1280, 720, false, false);
  EXPECT_FLOAT_EQ(layout.gutter, 24.0f);
  EXPECT_FLOAT_EQ(layout.arena_height_limit, 630.0f);
  EXPECT_FLOAT_EQ(layout.free_width, 1188.0f);
  expectRect(layout.header_bar, 34, 14, 1212, 28);
  expectRect(layout.primary_box, 34, 56, 689.04f, 630);
  expectRect(layout.primary_panel, 34 + (689.04f - 472.5f) / 2, 56, 472.5f, 630);
  // The secondary limit is 0.64 × 630 = 403.2, so its panel is 0.75 × 403.2 = 302.4 wide.
  EXPECT_FLOAT_EQ(layout.secondary_height_limit, 403.2f);
  expectRect(layout.secondary_box, 24 + 34 + 689.04f, 56, 498.96f, 403.2f);
  expectRect(layout.secondary_panel, 747.04f + (498.96f - 302.4f) / 2, 56, 302.4f, 403.2f);
  // The network panel starts 18 below the secondary box (56 + 403.2 + 18) and runs to 34 above the
  // bottom.
  expectRect(layout.network_panel, 747.04f, 477.2f, 498.96f, 720 - 34 - 477.2f);
}

TEST(ScreenLayoutMatch, ModesGutterAndMinimumBoxes) {
  struct Case {
    const char* what;
    int width;
    int height;
    bool practice;
    bool input_display;
    Rectangle primary_panel;
    Rectangle secondary_panel;
  };
  // In practice the free width splits evenly: 1188 / 2 = 594. In the tall case the 708 free width
  // gives 354 wide panels, and the 3:4 panel is 354 × 472, centred in the 1510 limit.
  const Case cases[] = {
      // Practice: both boxes 594 wide, both panels limited by the 630 height to 472.5 x 630.
      {"practice",
       1280,
       720,
       true,
       false,
       {34 + (594 - 472.5f) / 2, 56, 472.5f, 630},
       {24 + 34 + 594 + (594 - 472.5f) / 2, 56, 472.5f, 630}},
      // The input display widens the gutter to 176: F = 1036, Pw = 518, panels limited by height.
      {"practice with inputs",
       1280,
       720,
       true,
       true,
       {34 + (518 - 472.5f) / 2, 56, 472.5f, 630},
       {176 + 34 + 518 + (518 - 472.5f) / 2, 56, 472.5f, 630}},
      // A tall window keeps the natural 3:4 panels centred vertically in their boxes.
      {"tall practice",
       800,
       1600,
       true,
       false,
       {34, 56 + (1510 - 472) / 2, 354, 472},
       {24 + 34 + 354, 56 + (1510 - 472) / 2, 354, 472}},
      // Narrower than 68 + G: F = 0 and the fixed minimum boxes, running past the right edge.
      {"narrow live game",
       60,
       720,
       false,
       false,
       {34, 56 + (630 - 320 / 0.75f) / 2, 320, 320 / 0.75f},
       {24 + 354, 56 + (403.2f - 320) / 2, 240, 320}},
      {"narrow practice",
       60,
       720,
       true,
       false,
       {34, 56 + (630 - 400) / 2, 300, 400},
       {24 + 334, 56 + (630 - 320) / 2, 240, 320}},
      // A window shorter than 290 keeps the arena height limit at 200.
      {"short live game",
       1280,
       100,
       false,
       false,
       {34 + (689.04f - 150) / 2, 56, 150, 200},
       {747.04f + (498.96f - 96) / 2, 56, 96, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MatchLayout layout = computeMatchLayout(c.width, c.height, c.practice, c.input_display);
    expectRect(layout.primary_panel, c.primary_panel.x, c.primary_panel.y, c.primary_panel.width,
               c.primary_panel.height);
    expectRect(layout.secondary_panel, c.secondary_panel.x, c.secondary_panel.y, c.secondary_panel.width,
               c.secondary_panel.height);
  }
}

// Frames convert at 60 per second, rounded up: 541 gives 10 but 540 gives 09. At least two digits
// are shown, and more when needed. The uint32 maximum still rounds to ceil(4294967295 / 60) =
// 71582789, so the round-up must not wrap.
TEST(ScreenLayoutMatch, CountdownTextRoundsSecondsUpWithTwoDigits) {
  struct Case {
    std::uint32_t frames;
    const char* text;
  };
  for (const Case c : {Case{5940, "99"},
                       {600, "10"},
                       {541, "10"},
                       {540, "09"},
                       {481, "09"},
                       {60, "01"},
                       {1, "01"},
                       {0, "00"},
                       {6000, "100"},
                       {4294967295u, "71582789"}}) {
    EXPECT_EQ(practiceCountdownText(c.frames), c.text) << c.frames;
  }
}

TEST(ScreenLayoutMatch, HeaderAndEndPanelTextPositions) {
  // The header bar spans x 34 to 1246. The FPS text ends 14 px before the bar's right edge.
  EXPECT_EQ(headerCenteredTextX(1280, 32), 34 + (1212 - 32) / 2);
  EXPECT_EQ(headerCenteredTextX(1281, 32), 624);  // 34 + 590.5, truncated
  EXPECT_EQ(headerFpsTextX(1280, 60), 1246 - 60 - 14);
  // The end panel is a 480 × 180 box centred in the window: (1280 − 480) / 2 = 400, and (720 −
  // 180) / 2 = 270.
  expectRect(practiceEndPanel(1280, 720), 400, 270, 480, 180);
  expectRect(practiceEndPanel(1281, 721), 400.5f, 270.5f, 480, 180);
  EXPECT_EQ(panelCenteredTextX(practiceEndPanel(1281, 721), 101), 590);  // 400.5 + 189.5
}

// The network panel widens leftwards to a gutter's width from the primary panel, keeping its right
// edge; with the input display's columns between the arenas it stays where it is.
TEST(ScreenLayoutMatch, TheNetworkPanelWidensUpToAGutterFromThePrimaryPanel) {
  for (const auto& [width, height] : {std::pair{800, 600}, {1280, 720}}) {
    for (const bool input_display : {false, true}) {
      MatchLayout layout = computeMatchLayout(width, height, false, input_display);
      const Rectangle before = layout.network_panel;
      widenNetworkPanel(layout);
      const Rectangle& after = layout.network_panel;
      // Without the input display, the new left edge is one 24 px gutter right of the primary
      // panel's right edge.
      const float left = input_display ? before.x : layout.primary_panel.x + layout.primary_panel.width + 24.0f;
      EXPECT_FLOAT_EQ(after.x, left) << width << "x" << height << " " << input_display;
      // Only x and width change, and the right edge is kept exactly.
      EXPECT_FLOAT_EQ(after.x + after.width, before.x + before.width) << width << "x" << height;
      EXPECT_EQ(after.y, before.y);
      EXPECT_EQ(after.height, before.height);
    }
  }
}

}  // namespace
}  // namespace quorvantile
