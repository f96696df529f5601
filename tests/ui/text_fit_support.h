#pragma once

// Texts placed where a screen's layout puts them, each with the rectangle it must stay inside, for the
// tests that check that the screens' texts fit: one text's box, containment and overlap, how a text's
// pixels mix with what it stands on, and the lobby's texts.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "localization.h"
#include "raylib.h"
#include "screen_layout.h"
#include "screen_text.h"

namespace quorvantile::testing_support {

struct PlacedText {
  std::string name;
  std::string text;
  TextPosition at;
  int font_size;
  // Where the text must stay: the window, or the panel, row or button it stands in.
  Rectangle within;
  Color color{};
};

// The box a text takes: its measured width, its font size high.
inline Rectangle textBox(const PlacedText& placed) {
  return {static_cast<float>(placed.at.x), static_cast<float>(placed.at.y),
          static_cast<float>(MeasureText(placed.text.c_str(), placed.font_size)), static_cast<float>(placed.font_size)};
}

inline bool contains(const Rectangle& outer, const Rectangle& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

inline bool overlap(const Rectangle& a, const Rectangle& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// `top` with its alpha blended over an opaque `under`.
inline Color blendOver(Color top, Color under) {
  const auto mix = [&](int t, int u) { return static_cast<unsigned char>((t * top.a + u * (255 - top.a)) / 255); };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
}

// How far `pixel` is from every mix of `surface` and `text`: a text's pixels are its colour, the colour
// of what it is drawn on, or a blend of the two at a glyph's edge; anything else is another element.
inline int distanceFromBlend(Color pixel, Color surface, Color text) {
  const int dr = text.r - surface.r;
  const int dg = text.g - surface.g;
  const int db = text.b - surface.b;
  const int length = dr * dr + dg * dg + db * db;
  const float t = length == 0 ? 0.0f
                              : std::clamp(static_cast<float>((pixel.r - surface.r) * dr + (pixel.g - surface.g) * dg +
                                                              (pixel.b - surface.b) * db) /
                                               static_cast<float>(length),
                                           0.0f, 1.0f);
  const auto off = [t](int p, int s, int d) {
    return static_cast<int>(
        std::lround(std::abs(static_cast<float>(p) - (static_cast<float>(s) + t * static_cast<float>(d)))));
  };
  return std::max({off(pixel.r, surface.r, dr), off(pixel.g, surface.g, dg), off(pixel.b, surface.b, db)});
}

inline constexpr Color kLobbyMuted{140, 151, 173, 255};

// Every text of a lobby showing `players` (empty slots after them) and a session whose state reads
// `session_state_name`, where the layout puts it, in the colour it is drawn in.
inline std::vector<PlacedText> lobbyPlacedTexts(int width, int height, std::string_view session_state_name,
                                                const std::vector<std::string>& players = {}) {
  const LobbyLayout layout = computeLobbyLayout(height);
  const Rectangle window{0, 0, static_cast<float>(width), static_cast<float>(height)};
  std::vector<PlacedText> texts = {
      {"title", std::string(tr(TextId::LobbyTitle)), layout.title, kLobbyTitleFontSize, window, {245, 245, 245, 255}},
      {"connected players",
       std::string(tr(TextId::LobbyConnectedPlayers)),
       layout.connected_players,
       kLobbyConnectedFontSize,
       window,
       {125, 205, 255, 255}},
      {"start label",
       std::string(tr(TextId::LobbyStartGame)),
       layout.start_label,
       kLobbyStartLabelFontSize,
       layout.start_button,
       {9, 17, 25, 255}},
      {"add bot label",
       std::string(kLobbyAddBotLabel),
       layout.add_bot_label,
       kLobbyAddBotLabelFontSize,
       layout.add_bot_button,
       {22, 14, 7, 255}},
      {"add bot hint", std::string(kLobbyAddBotHint), layout.add_bot_hint, kLobbyAddBotHintFontSize, window,
       kLobbyMuted},
      {"start hint", std::string(tr(TextId::LobbyStartHint)), layout.start_hint, kLobbyStartHintFontSize, window,
       kLobbyMuted},
      {"network line", lobbyNetworkLine(session_state_name), layout.network_line, kLobbyNetworkFontSize, window,
       kLobbyMuted},
  };
  for (int i = 0; i < kLobbySlotCount; ++i) {
    const bool taken = static_cast<std::size_t>(i) < players.size();
    texts.push_back({"slot " + std::to_string(i),
                     taken ? players[static_cast<std::size_t>(i)] : std::string(tr(TextId::LobbyEmptySlot)),
                     lobbySlotText(i, layout.player_panel), 20, lobbySlotRow(i, layout.player_panel),
                     taken ? Color{245, 245, 245, 255} : Color{112, 121, 136, 255}});
  }
  return texts;
}

}  // namespace quorvantile::testing_support
