// No text of the match screen's header runs outside the header bar or over another header text, at
// 1280x720, at 800x600 and at other common sizes: the header takes a second row only when its texts do
// not fit one, and everything under it moves down by that row. Checked with the layout functions.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

struct HeaderText {
  std::string_view name;
  TextPosition at;
  int width;
  int font_size;
};

// The header's shown texts where the layout puts them.
std::vector<HeaderText> placedTexts(const MatchHeaderTexts& texts, const MatchLayout& layout) {
  const MatchHeaderTextWidths widths = measureMatchHeaderTexts(texts);
  std::vector<HeaderText> placed{
      {"primary score", layout.header.primary_score, widths.primary_score, kMatchHeaderFontSize},
      {"fps", layout.header.fps, widths.fps, kMatchHeaderFontSize}};
  if (!texts.secondary_score.empty()) {
    placed.push_back({"secondary score", layout.header.secondary_score, widths.secondary_score, kMatchHeaderFontSize});
  }
  if (!texts.countdown.empty()) {
    placed.push_back({"countdown", layout.header.countdown, widths.countdown, kMatchCountdownFontSize});
  }
  return placed;
}

void expectSameRect(const Rectangle& actual, const Rectangle& expected, float dy, const std::string& what) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
  EXPECT_FLOAT_EQ(actual.y, expected.y + dy) << what;
  EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
}

TEST(MatchHeaderFit, EveryTextInsideTheBarApartFromTheOthersAndAboveTheArenas) {
  struct Window {
    int width;
    int height;
    // Rows the two-arena practice header needs here (0: not checked).
    int practice_rows;
  };
  LiveGameStats fresh;
  LiveGameStats late;
  late.score = 1234567;
  late.rank = 12;
  late.enemy_kills = 432;
  late.grazed_projectiles = 6543;
  late.hit_count = 21;
  // Far past any round: the texts still keep apart, on as many rows as they need.
  LiveGameStats huge;
  huge.score = 987654321987ull;
  huge.rank = 4000000;
  huge.enemy_kills = 4321000;
  huge.grazed_projectiles = 65432100;
  huge.hit_count = 321000;
  struct Texts {
    const char* what;
    bool practice;
    MatchHeaderTexts texts;
    bool usual = true;  // the rows the window's entry names
  };
  const std::vector<Texts> text_sets = {
      {"practice start", true, {scoreLine("P1", fresh, false), scoreLine("P2", fresh, false), "99", "60 FPS"}},
      {"practice late", true, {scoreLine("P1", late, false), scoreLine("P2", late, false), "09", "144 FPS"}},
      {"practice, one side late", true, {scoreLine("P1", fresh, false), scoreLine("P2", late, false), "00", "60 FPS"}},
      {"practice, huge scores",
       true,
       {scoreLine("P1", huge, false), scoreLine("P2", huge, false), "00", "1000 FPS"},
       false},
      {"live game", false, {scoreLine("", late, true), "", "", "60 FPS"}},
  };
  for (const Window window :
       {Window{1280, 720, 1}, {800, 600, 2}, {1024, 768, 0}, {1366, 768, 1}, {1920, 1080, 1}, {960, 540, 0}}) {
    for (const Texts& set : text_sets) {
      for (const bool input_display : {false, true}) {
        const std::string where = std::string(set.what) + " at " + std::to_string(window.width) + "x" +
                                  std::to_string(window.height) + (input_display ? " with inputs" : "");
        if (input_display && window.width < 1280) {
          continue;  // the input column's minimum boxes run past the right edge by design
        }
        const MatchLayout layout = computeMatchLayout(window.width, window.height, set.practice, input_display,
                                                      measureMatchHeaderTexts(set.texts));
        const Rectangle& bar = layout.header_bar;
        const std::vector<HeaderText> placed = placedTexts(set.texts, layout);
        for (std::size_t i = 0; i < placed.size(); ++i) {
          const HeaderText& a = placed[i];
          EXPECT_GE(a.at.x, static_cast<int>(bar.x)) << where << ": " << a.name;
          EXPECT_LE(a.at.x + a.width, static_cast<int>(bar.x + bar.width)) << where << ": " << a.name;
          EXPECT_GE(a.at.y, static_cast<int>(bar.y)) << where << ": " << a.name;
          EXPECT_LT(a.at.y, static_cast<int>(bar.y + bar.height)) << where << ": " << a.name;
          for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const HeaderText& b = placed[j];
            const bool apart = a.at.x + a.width <= b.at.x || b.at.x + b.width <= a.at.x ||
                               a.at.y + a.font_size <= b.at.y || b.at.y + b.font_size <= a.at.y;
            EXPECT_TRUE(apart) << where << ": " << a.name << " over " << b.name;
          }
        }
        // The arenas begin under the header, one header height down.
        EXPECT_LE(bar.y + bar.height, layout.header_height) << where;
        EXPECT_GE(layout.primary_panel.y, layout.header_height) << where;
        EXPECT_GE(layout.secondary_panel.y, layout.header_height) << where;

        // A second row moves everything under the header down by exactly that row; one row moves nothing.
        const MatchLayout one_row = computeMatchLayout(window.width, window.height, set.practice, input_display);
        const float dy = kMatchHeaderRowHeight * static_cast<float>(layout.header.rows - 1);
        EXPECT_FLOAT_EQ(layout.header_height, kMatchHeaderHeight + dy) << where;
        EXPECT_FLOAT_EQ(bar.height, one_row.header_bar.height + dy) << where;
        expectSameRect(layout.primary_box, one_row.primary_box, dy, where + ": primary box");
        expectSameRect(layout.secondary_box, one_row.secondary_box, dy, where + ": secondary box");
        expectSameRect(layout.primary_panel, one_row.primary_panel, dy, where + ": primary panel");
        expectSameRect(layout.secondary_panel, one_row.secondary_panel, dy, where + ": secondary panel");
        EXPECT_FLOAT_EQ(layout.network_panel.y + layout.network_panel.height,
                        one_row.network_panel.y + one_row.network_panel.height)
            << where << ": the network panel still ends at the bottom margin";
        if (!set.usual) {
          continue;
        }
        if (set.practice && window.practice_rows != 0) {
          EXPECT_EQ(layout.header.rows, window.practice_rows) << where;
        }
        if (!set.practice) {
          EXPECT_EQ(layout.header.rows, 1) << where << ": the full line and the frame rate share a row";
        }
      }
    }
  }
}

TEST(MatchHeaderFit, TheDesignPlacesAreKeptWhereTheTextsFit) {
  const MatchHeaderTexts texts{"P1 score 0   rank 0   kills 0", "P2 score 0   rank 0   kills 0", "99", "60 FPS"};
  const MatchHeaderTextWidths widths = measureMatchHeaderTexts(texts);
  const MatchLayout wide = computeMatchLayout(1280, 720, true, false, widths);
  EXPECT_EQ(wide.header.rows, 1);
  EXPECT_EQ(wide.header.primary_score, (TextPosition{static_cast<int>(wide.primary_panel.x), 20}));
  EXPECT_EQ(wide.header.secondary_score, (TextPosition{static_cast<int>(wide.secondary_panel.x), 20}));
  EXPECT_EQ(wide.header.countdown, (TextPosition{headerCenteredTextX(1280, widths.countdown), 18}));
  EXPECT_EQ(wide.header.fps, (TextPosition{headerFpsTextX(1280, widths.fps), 20}));

  // At 800 the score lines keep the first row over their arenas, and the frame rate still fits beside
  // them; the countdown, which would run into player two's line, moves to the second row.
  const MatchLayout narrow = computeMatchLayout(800, 600, true, false, widths);
  ASSERT_EQ(narrow.header.rows, 2);
  EXPECT_EQ(narrow.header.primary_score, (TextPosition{34, 20}));
  EXPECT_EQ(narrow.header.secondary_score, (TextPosition{static_cast<int>(narrow.secondary_panel.x), 20}));
  EXPECT_EQ(narrow.header.countdown, (TextPosition{headerCenteredTextX(800, widths.countdown), 46}));
  EXPECT_EQ(narrow.header.fps, (TextPosition{headerFpsTextX(800, widths.fps), 20}));
  // A frame rate of three digits meets player two's line and joins the countdown.
  const MatchLayout faster = computeMatchLayout(
      800, 600, true, false,
      measureMatchHeaderTexts({texts.primary_score, texts.secondary_score, texts.countdown, "144 FPS"}));
  EXPECT_EQ(faster.header.rows, 2);
  EXPECT_EQ(faster.header.fps.y, 48);

  // The full score line of a live game starts at 48.
  const MatchLayout live = computeMatchLayout(800, 600, false, false, measureMatchHeaderTexts({"x", "", "", "1 FPS"}));
  EXPECT_EQ(live.header.primary_score, (TextPosition{48, 20}));
}

}  // namespace
}  // namespace quorvantile
