// No text of the lobby runs outside the window, outside its slot or button, or over another text, at
// 1280x720 and at 800x600: in a window under 720 pixels high the lobby's rows move closer together,
// keeping their sizes. Checked with the layout functions, and on the lobby the running application
// draws, kept as a screenshot per window size.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "localization.h"
#include "platform/platform_test_support.h"
#include "raylib.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;

constexpr Color kMuted{140, 151, 173, 255};

struct PlacedText {
  std::string name;
  std::string text;
  TextPosition at;
  int font_size;
  // Where the text must stay: the window, or its slot row or button.
  Rectangle within;
};

Rectangle textBox(const PlacedText& placed) {
  return {static_cast<float>(placed.at.x), static_cast<float>(placed.at.y),
          static_cast<float>(MeasureText(placed.text.c_str(), placed.font_size)), static_cast<float>(placed.font_size)};
}

bool contains(const Rectangle& outer, const Rectangle& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool overlap(const Rectangle& a, const Rectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every text of a lobby with no players and no session, where the layout puts it.
std::vector<PlacedText> lobbyTexts(int width, int height) {
  const LobbyLayout layout = computeLobbyLayout(height);
  const Rectangle window{0, 0, static_cast<float>(width), static_cast<float>(height)};
  std::vector<PlacedText> texts = {
      {"title", std::string(tr(TextId::LobbyTitle)), layout.title, kLobbyTitleFontSize, window},
      {"connected players", std::string(tr(TextId::LobbyConnectedPlayers)), layout.connected_players,
       kLobbyConnectedFontSize, window},
      {"start label", std::string(tr(TextId::LobbyStartGame)), layout.start_label, kLobbyStartLabelFontSize,
       layout.start_button},
      {"add bot label", std::string(kLobbyAddBotLabel), layout.add_bot_label, kLobbyAddBotLabelFontSize,
       layout.add_bot_button},
      {"add bot hint", std::string(kLobbyAddBotHint), layout.add_bot_hint, kLobbyAddBotHintFontSize, window},
      {"start hint", std::string(tr(TextId::LobbyStartHint)), layout.start_hint, kLobbyStartHintFontSize, window},
      {"network line", lobbyNetworkLine(net::SessionState::Disconnecting), layout.network_line,
       kLobbyNetworkFontSize, window},
  };
  for (int i = 0; i < kLobbySlotCount; ++i) {
    texts.push_back({"slot " + std::to_string(i), std::string(tr(TextId::LobbyEmptySlot)),
                     lobbySlotText(i, layout.player_panel), 20, lobbySlotRow(i, layout.player_panel)});
  }
  return texts;
}

class LobbyFit : public testing_support::RunningClientAppTest {};

TEST_F(LobbyFit, EveryTextInsideTheWindowAndItsBoxApartFromTheOthers) {
  struct Window {
    int width;
    int height;
  };
  for (const Window window : {Window{1280, 720}, {800, 600}, {1024, 600}, {800, 540}}) {
    const std::vector<PlacedText> texts = lobbyTexts(window.width, window.height);
    const Rectangle screen{0, 0, static_cast<float>(window.width), static_cast<float>(window.height)};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const Rectangle box = textBox(texts[i]);
      const std::string where = texts[i].name + " at " + std::to_string(window.width) + "x" +
                                std::to_string(window.height);
      EXPECT_TRUE(contains(texts[i].within, box)) << where;
      EXPECT_TRUE(contains(screen, box)) << where;
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        EXPECT_FALSE(overlap(box, textBox(texts[j]))) << where << " meets " << texts[j].name;
      }
    }
  }
}

// The lobby as the running application draws it at both sizes: the network line's pixels lie where the
// layout puts it and end where its measured width says, and no muted text is drawn under it.
TEST_F(LobbyFit, TheRunningLobbyShowsItsLastLineInsideTheWindow) {
  struct Window {
    int width;
    int height;
  };
  app_->enterLobbyState();
  for (const Window window : {Window{1280, 720}, {800, 600}}) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), window.width, window.height);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(GetScreenWidth(), window.width);
    ASSERT_EQ(GetScreenHeight(), window.height);
    const auto capture = drawScreen();
    const std::string size = std::to_string(window.width) + "x" + std::to_string(window.height);
    const std::filesystem::path artifacts = QV_TEST_ARTIFACT_DIR;
    std::filesystem::create_directories(artifacts);
    EXPECT_TRUE(ExportImage(capture->image(), (artifacts / ("lobby_" + size + ".png")).c_str()));

    const LobbyLayout layout = computeLobbyLayout(window.height);
    const std::string line = lobbyNetworkLine(std::nullopt);
    const int line_y = layout.network_line.y;
    int rightmost = -1;
    int below = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < window.width; ++x) {
        if (!nearRgb(capture->at(x, y), kMuted)) continue;
        if (y >= line_y && y < line_y + kLobbyNetworkFontSize) rightmost = std::max(rightmost, x);
        below += y >= line_y + kLobbyNetworkFontSize ? 1 : 0;
      }
    }
    EXPECT_NEAR(rightmost, layout.network_line.x + MeasureText(line.c_str(), kLobbyNetworkFontSize), 4) << size;
    EXPECT_EQ(below, 0) << size;
  }
}

}  // namespace
}  // namespace quorvantile
