// No line of the match screen's network information panel runs outside the panel or over another
// line, at 1280x720 and at 800x600: a line too wide for the panel goes on over further rows, broken
// between its entries (at its words only where an entry alone is too wide), and the panel takes the
// height its rows need from the secondary arena above it, widening first where even that is too
// little. Checked with the layout functions, and on a networked match screen drawn at 800x600, kept as a
// screenshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_artifacts.h"
#include "platform/platform_test_support.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;
using platform_test::ScreenCapture;
using platform_test::WindowTest;

constexpr Color kMuted{140, 151, 173, 255};
constexpr Color kStatus{197, 171, 145, 255};

std::string withoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// The entries of rows, each row cut at its runs of three spaces: rows that end between entries give
// the entries of the line they come from.
std::vector<std::string> entriesOf(const std::vector<std::string>& rows) {
  std::vector<std::string> entries;
  for (std::string_view row : rows) {
    for (std::size_t cut = row.find("   "); cut != std::string_view::npos; cut = row.find("   ")) {
      entries.emplace_back(row.substr(0, cut));
      row.remove_prefix(cut + 3);
    }
    entries.emplace_back(row);
  }
  return entries;
}

struct PanelCase {
  const char* what;
  NetworkPanelText text;
};

std::vector<PanelCase> panelCases() {
  const std::vector<std::uint32_t> two = {3, 4};
  NetworkPanelText player;
  player.seed_line = networkSeedLine(4000000123ull, 12345, "spiral");
  player.status_line = networkPrimaryArenaLine("bot-1", 4, false);
  player.status_color = kStatus;
  player.local_line = networkLocalLine(12345, 3, false, 12300);
  player.help_line = std::string(networkHelpLine(false));
  player.views_line = networkViewsLine(two, 4);
  NetworkPanelText spectator;
  spectator.seed_line = networkSeedLine(4000000123ull, 987654, "spiral");
  spectator.status_line = networkPrimaryArenaLine("a-long-player-name", 105, true);
  spectator.status_color = kStatus;
  spectator.local_line = networkLocalLine(987654, 0, true, 0);
  spectator.help_line = std::string(networkHelpLine(true));
  spectator.views_line =
      networkViewsLine(std::vector<std::uint32_t>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, 105);
  NetworkPanelText bare;
  bare.seed_line = networkSeedLine(1, 0, "off");
  bare.local_line = networkLocalLine(0, 1, false, 0);
  bare.help_line = std::string(networkHelpLine(false));
  return {{"player of two arenas", player}, {"spectator of nine arenas", spectator}, {"no status, no views", bare}};
}

class NetworkPanelFit : public WindowTest {};

TEST_F(NetworkPanelFit, EveryLineWholeInsideThePanelApartFromTheOthers) {
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, {800, 600}}) {
    for (const PanelCase& c : panelCases()) {
      const std::string where =
          std::string(c.what) + " at " + std::to_string(window.width) + "x" + std::to_string(window.height);
      MatchScreenInputs inputs;
      inputs.fps = 60;
      inputs.network_panel = c.text;
      const MatchLayout layout = layoutMatchScreen(inputs, window.width, window.height);
      const Rectangle& panel = layout.network_panel;
      const NetworkPanelRows rows = wrapNetworkPanelText(c.text, networkPanelTextWidth(panel));
      const NetworkPanelPlacement placed = placeNetworkPanelRows(rows.counts(), panel.height);

      // The panel lies under the secondary arena, beside the primary one, and inside the window.
      EXPECT_GE(panel.y, layout.secondary_panel.y + layout.secondary_panel.height) << where;
      EXPECT_GE(panel.x, layout.primary_panel.x + layout.primary_panel.width) << where;
      EXPECT_LE(panel.y + panel.height, static_cast<float>(window.height)) << where;
      EXPECT_LE(panel.x + panel.width, static_cast<float>(window.width)) << where;

      struct Line {
        const std::vector<std::string>* rows;
        std::optional<std::string> text;
        int top;
        // Its entries are each narrower than the panel: every row holds whole entries.
        bool whole_entries = false;
      };
      const Line lines[] = {{&rows.seed, c.text.seed_line, placed.seed_y},
                            {&rows.status, c.text.status_line, placed.status_y},
                            {&rows.local, c.text.local_line, placed.local_y, true},
                            {&rows.help, c.text.help_line, placed.help_y},
                            {&rows.views, c.text.views_line, placed.views_y, true}};
      int previous_bottom = 0;
      for (const Line& line : lines) {
        std::string joined;
        for (std::size_t i = 0; i < line.rows->size(); ++i) {
          const std::string& row = (*line.rows)[i];
          joined += row;
          const float x = panel.x + kNetworkPanelTextInset;
          const int y = static_cast<int>(panel.y) + line.top + static_cast<int>(i) * kNetworkPanelRowPitch;
          EXPECT_LE(x + static_cast<float>(MeasureText(row.c_str(), kNetworkPanelFontSize)), panel.x + panel.width)
              << where << ": " << row;
          EXPECT_GE(y, previous_bottom + static_cast<int>(panel.y)) << where << ": " << row;
          EXPECT_LE(static_cast<float>(y + kNetworkPanelFontSize), panel.y + panel.height) << where << ": " << row;
          previous_bottom = y + kNetworkPanelFontSize - static_cast<int>(panel.y);
        }
        // Every character of the line is shown, in order; only the spaces at a break are dropped.
        EXPECT_EQ(withoutSpaces(joined), withoutSpaces(line.text.value_or(""))) << where;
        if (line.whole_entries && line.text) {
          EXPECT_EQ(entriesOf(*line.rows), entriesOf({line.text.value_or("")})) << where;
        }
      }
    }
  }
}

// A line's entries are set apart by three spaces ("views   [1] arena 5   [2] arena 7*"): a row ends
// between entries, and only an entry wider than a row alone is broken, at its own spaces.
TEST_F(NetworkPanelFit, WrappingBreaksBetweenEntriesAndKeepsAWordWhole) {
  const auto width = [](const char* text) { return MeasureText(text, 18); };
  const std::string views = "views   [1] arena 101   [2] arena 102*   [3] arena 103";
  const std::string local = "local frame 987654   controlled 0   overlay off   recv 0";
  const std::string help = "Left/Right cycles views, 1-9 picks a visible arena, Tab also advances";
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"arena arena", 1000, {"arena arena"}},
      {"arena arena", width("arena"), {"arena", "arena"}},
      {"arena", 1, {"arena"}},
      {"", 100, {}},
      {"views   [1] arena 5", width("[1] arena 5"), {"views", "[1] arena 5"}},
      {views, width("[2] arena 102*   [3] arena 103"), {"views   [1] arena 101", "[2] arena 102*   [3] arena 103"}},
      {views, width("[2] arena 102*"), {"views", "[1] arena 101", "[2] arena 102*", "[3] arena 103"}},
      {local, width(local.c_str()) - 1, {"local frame 987654   controlled 0   overlay off", "recv 0"}},
      {local,
       width("local frame 987654   controlled 0   ov"),
       {"local frame 987654   controlled 0", "overlay off   recv 0"}},
      // An entry wider than the row is broken at its words, and a word wider than the row keeps a row of
      // its own; the next entry starts a row.
      {"seed 4000000123   frame 12345", width("seed"), {"seed", "4000000123", "frame", "12345"}},
      // A line of words only is broken between words.
      {help,
       width("Left/Right cycles views, 1-9 picks a visible"),
       {"Left/Right cycles views, 1-9 picks a visible", "arena, Tab also advances"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrapTextRows(c.text, c.width, 18), c.rows) << c.text << " in " << c.width;
  }
}

// A spectator's match screen drawn at 800x600: every muted pixel of the panel's text lies inside the
// panel, and the views line's last row is drawn.
TEST_F(NetworkPanelFit, TheSpectatorPanelDrawnAt800x600KeepsItsTextsInside) {
  const NetworkPanelText text = panelCases()[1].text;
  MatchScreenInputs inputs;
  inputs.fps = 60;
  inputs.network_panel = text;
  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  drawMatchScreen(inputs, 800, 600);
  ScreenCapture capture;
  EndDrawing();
  EXPECT_TRUE(testing_support::keepScreenshot(capture.image(), "network_panel_800x600.png"));

  const MatchLayout layout = layoutMatchScreen(inputs, 800, 600);
  const Rectangle& panel = layout.network_panel;
  const NetworkPanelRows rows = wrapNetworkPanelText(text, networkPanelTextWidth(panel));
  const NetworkPanelPlacement placed = placeNetworkPanelRows(rows.counts(), panel.height);
  int inside = 0;
  // Under the secondary arena (whose own notice shares the status colour), right of the primary one.
  for (int y = static_cast<int>(layout.secondary_panel.y + layout.secondary_panel.height); y < 600; ++y) {
    for (int x = static_cast<int>(layout.primary_panel.x + layout.primary_panel.width); x < 800; ++x) {
      const Color pixel = capture.at(x, y);
      if (!nearRgb(pixel, kMuted) && !nearRgb(pixel, kStatus)) continue;
      const bool within = x >= panel.x && x < panel.x + panel.width && y >= panel.y && y < panel.y + panel.height;
      EXPECT_TRUE(within) << "panel text outside the panel at " << x << "," << y;
      inside += within ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 500);
  const int last_row_y =
      static_cast<int>(panel.y) + placed.views_y + static_cast<int>(rows.views.size() - 1) * kNetworkPanelRowPitch;
  int last_row = 0;
  for (int y = last_row_y; y < last_row_y + kNetworkPanelFontSize; ++y) {
    for (int x = static_cast<int>(panel.x); x < static_cast<int>(panel.x + panel.width); ++x) {
      last_row += nearRgb(capture.at(x, y), kMuted) ? 1 : 0;
    }
  }
  EXPECT_GT(last_row, 20);
}

}  // namespace
}  // namespace quorvantile
