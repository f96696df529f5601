#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "arena_draw.h"
#include "screen_draw.h"
#include "screen_layout.h"
#include "text_fit_support.h"

namespace quorvantile {
namespace {

using platform_test::nearRgb;
using platform_test::ScreenCapture;
using platform_test::WindowTest;
using testing_support::blendOver;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Pixels of (about) one colour inside a rectangle of the capture.
int countPixels(const ScreenCapture& capture, Rectangle area, Color color, int tolerance = 3) {
  int count = 0;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
      if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && nearRgb(capture.at(x, y), color, tolerance)) {
        ++count;
      }
    }
  }
  return count;
}

// The right-most column holding a pixel of the colour, -1 when none does.
int rightmostPixel(const ScreenCapture& capture, Rectangle area, Color color) {
  int rightmost = -1;
  for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y) {
    for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
      if (nearRgb(capture.at(x, y), color, 3)) {
        rightmost = std::max(rightmost, x);
      }
    }
  }
  return rightmost;
}

constexpr Color kBright{245, 245, 245, 255};
constexpr Color kMuted{140, 151, 173, 255};
constexpr Color kAccent{125, 205, 255, 255};

class ScreenDrawWindow : public WindowTest {};

TEST_F(ScreenDrawWindow, TitleScreenCentresItsTextsOverTheGradient) {
  BeginDrawing();
  ClearBackground(Color{12, 16, 24, 255});
  drawScreenGradient(kWidth, kHeight);
  drawTitleScreen(kWidth, kHeight);
  ScreenCapture capture;
  EndDrawing();

  EXPECT_RGB_NEAR(capture, 5, 0, (Color{24, 31, 48, 255}));
  EXPECT_RGB_NEAR(capture, 5, kHeight - 1, (Color{8, 11, 18, 255}));

  // "QUORVANTILE" at 56 px, centred, from y 264.
  const int name_width = MeasureText("QUORVANTILE", 56);
  const Rectangle name_area{0, 264, kWidth, 56};
  EXPECT_GT(countPixels(capture, name_area, kBright), 200);
  EXPECT_NEAR(rightmostPixel(capture, name_area, kBright), (kWidth + name_width) / 2, 8);
  EXPECT_GT(countPixels(capture, {0, 352, kWidth, 28}, kAccent), 50);
  EXPECT_GT(countPixels(capture, {0, kHeight - 66, kWidth, 20}, kMuted), 50);  // the console footer, over the exit hint
  EXPECT_GT(countPixels(capture, {0, 442, kWidth, 18}, kMuted), 50);
  // The exit hint sits bottom left; nothing else is drawn between the texts.
  EXPECT_GT(countPixels(capture, {24, kHeight - 36, 400, 18}, kMuted), 50);
  EXPECT_EQ(countPixels(capture, {0, 470, kWidth, 200}, kBright), 0);
}

TEST_F(ScreenDrawWindow, LobbyListsPlayersButtonsAndTheSessionState) {
  const std::vector<std::string> players = {"pilot", "bot-1", "bot-2"};
  LobbyScreenInputs inputs;
  inputs.players = players;
  inputs.session_state_name = "connected";
  inputs.mouse = {100, 560};  // over START

  BeginDrawing();
  ClearBackground(Color{12, 16, 24, 255});
  drawScreenGradient(kWidth, kHeight);
  drawLobbyScreen(inputs, kHeight);
  ScreenCapture capture;
  EndDrawing();

  EXPECT_RGB_NEAR(capture, 80, 532, (Color{88, 178, 229, 255}));                         // START, hovered
  EXPECT_RGB_NEAR(capture, 340, 532, (Color{176, 137, 66, 255}));                        // ADD BOT, not hovered
  EXPECT_RGB_NEAR(capture, 470, 190, (Color{22, 31, 47, 255}));                          // a taken slot
  EXPECT_FALSE(nearRgb(capture.at(470, 178 + 38 * 3 + 12), Color{22, 31, 47, 255}, 3));  // an empty one
  // Names in the taken slots, the empty-slot text in the others, all eight slots drawn.
  EXPECT_GT(countPixels(capture, {96, 184, 300, 20}, kBright), 20);
  EXPECT_GT(countPixels(capture, {96, 178 + 38 * 7 + 6, 300, 20}, Color{112, 121, 136, 255}), 20);
  EXPECT_EQ(countPixels(capture, {96, 178 + 38 * 7 + 6, 300, 20}, kBright), 0);
  // "network: connected" ends where its measured width says.
  const TextPosition network_at = computeLobbyLayout(kHeight).network_line;
  const Rectangle network_line{static_cast<float>(network_at.x), static_cast<float>(network_at.y), 600, 18};
  EXPECT_NEAR(rightmostPixel(capture, network_line, kMuted), 72 + MeasureText("network: connected", 18), 4);

  // Without a session the line reads "disconnected", and the mouse elsewhere un-hovers START.
  inputs.session_state_name = "disconnected";
  inputs.mouse = {400, 560};
  BeginDrawing();
  ClearBackground(Color{12, 16, 24, 255});
  drawScreenGradient(kWidth, kHeight);
  drawLobbyScreen(inputs, kHeight);
  ScreenCapture again;
  EndDrawing();
  EXPECT_RGB_NEAR(again, 80, 532, (Color{59, 144, 193, 255}));
  EXPECT_RGB_NEAR(again, 340, 532, (Color{209, 168, 92, 255}));
  EXPECT_NEAR(rightmostPixel(again, network_line, kMuted), 72 + MeasureText("network: disconnected", 18), 4);
}

TEST_F(ScreenDrawWindow, LobbyShowsAtMostEightPlayers) {
  std::vector<std::string> players;
  for (int i = 0; i < 10; ++i) {
    players.push_back("pilot-" + std::to_string(i));
  }
  LobbyScreenInputs inputs;
  inputs.players = players;

  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  drawLobbyScreen(inputs, kHeight);
  ScreenCapture capture;
  EndDrawing();

  // The eighth slot holds the eighth name; no ninth row below it, no empty-slot text anywhere.
  const Rectangle last = lobbySlotRow(kLobbySlotCount - 1);
  EXPECT_RGB_NEAR(capture, 470, static_cast<int>(last.y + 15), (Color{22, 31, 47, 255}));
  EXPECT_NEAR(rightmostPixel(capture, {96, last.y + 6, 300, 20}, kBright), 96 + MeasureText("pilot-7", 20), 4);
  EXPECT_FALSE(nearRgb(capture.at(470, static_cast<int>(last.y + 38 + 15)), Color{22, 31, 47, 255}, 3));
  EXPECT_EQ(countPixels(capture, kLobbyPlayerPanel, Color{112, 121, 136, 255}), 0);
}

TEST_F(ScreenDrawWindow, TextViewDrawsOnlyItsOwnCharacters) {
  const std::string line = "fire: Enter, and more after the view";
  const std::string_view view = std::string_view(line).substr(0, 11);

  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  drawTextView(view, 100, 100, 22, kBright);
  ScreenCapture capture;
  EndDrawing();

  EXPECT_NEAR(rightmostPixel(capture, {100, 100, 800, 22}, kBright), 100 + MeasureText("fire: Enter", 22), 4);
}

TEST_F(ScreenDrawWindow, PickerGreysOutGearEquippedElsewhereAndDescribesTheHighlight) {
  const std::array<PlayerAbilityKind, 3> loadout = {PlayerAbilityKind::DodgeRoll, PlayerAbilityKind::Bomb,
                                                    PlayerAbilityKind::Gap};
  const SelectionModalModel picker = buildEquipmentSelectionModal(1, PlayerPrimaryShotKind::Straight, loadout);
  ASSERT_EQ(picker.options.size(), 2u);
  ASSERT_TRUE(picker.options[1].disabled);
  OverlayMenuInputs menu;
  menu.top = {OverlayMenuPage::SelectionModal, 0};
  menu.picker = &picker;

  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  drawOverlayMenu(overlayMenuContent(menu), kWidth, kHeight, nullptr);
  ScreenCapture capture;
  EndDrawing();

  const Rectangle panel = overlayMenuPanel(kWidth, kHeight, OverlayMenuBody::Picker, 2);
  EXPECT_FLOAT_EQ(panel.width, 540.0f);
  EXPECT_FLOAT_EQ(panel.height, 360.0f);
  const auto row_fill = [&](int row) {
    const Rectangle r = overlayPickerRow(panel, row);
    return capture.at(static_cast<int>(r.x + r.width - 8), static_cast<int>(r.y + r.height / 2));
  };
  // Each row is translucent over the panel's fill, itself blended over black.
  constexpr Color kPanelOverBlack{10, 15, 22, 255};
  EXPECT_TRUE(nearRgb(row_fill(0), blendOver({92, 164, 214, 220}, kPanelOverBlack), 5))
      << platform_test::describe(row_fill(0));
  EXPECT_TRUE(nearRgb(row_fill(1), blendOver({38, 42, 49, 190}, kPanelOverBlack), 5))
      << platform_test::describe(row_fill(1));
  // The disabled option's name is grey and it carries the "equipped elsewhere" note.
  const Rectangle disabled_row = overlayPickerRow(panel, 1);
  const TextPosition name = overlayPickerRowName(disabled_row);
  EXPECT_GT(countPixels(capture, {static_cast<float>(name.x), static_cast<float>(name.y), 150, 22},
                        Color{125, 129, 136, 255}),
            20);
  const TextPosition note = overlayPickerRowNote(disabled_row);
  EXPECT_NEAR(rightmostPixel(capture, {static_cast<float>(note.x), static_cast<float>(note.y), 250, 18},
                             Color{176, 132, 132, 255}),
              note.x + MeasureText("equipped elsewhere", 18), 4);
  // The description box names the highlighted option in large bright text, its details below.
  const Rectangle box = overlayPickerDescriptionBox(panel);
  const TextPosition title = overlayDescriptionName(box);
  EXPECT_NEAR(rightmostPixel(capture, {static_cast<float>(title.x), static_cast<float>(title.y), 400, 26}, kBright),
              title.x + MeasureText("Dodge Roll", 26), 4);
  const TextPosition detail = overlayDescriptionDetail(box, 2);
  EXPECT_NEAR(rightmostPixel(capture, {static_cast<float>(detail.x), static_cast<float>(detail.y), 440, 18},
                             Color{214, 223, 236, 255}),
              detail.x + MeasureText(picker.options[0].detail_lines[2].c_str(), 18), 4);
}

TEST_F(ScreenDrawWindow, ControlsPageInAShortWindowIsLimitedAndPlacedAt32) {
  OverlayMenuInputs menu;
  menu.top = {OverlayMenuPage::Controls, 0};
  ControlMap controls;
  ASSERT_TRUE(controls.bind(ControlAction::Primary, 257));
  menu.controls = &controls;
  const OverlayMenuContent content = overlayMenuContent(menu);
  ASSERT_EQ(content.rowCount(), 12);
  ASSERT_EQ(content.lines[1], "fire: Enter");

  BeginDrawing();
  ClearBackground(Color{0, 0, 0, 255});
  drawOverlayMenu(content, kWidth, 560, nullptr);
  ScreenCapture capture;
  EndDrawing();

  // Veil alone above y 32, the panel's fill from there to 32 + 496; no line is highlighted.
  EXPECT_RGB_NEAR(capture, 640, 20, (Color{1, 2, 5, 255}));
  EXPECT_RGB_NEAR(capture, 640, 40, (Color{10, 15, 22, 255}));
  EXPECT_RGB_NEAR(capture, 640, 32 + 490, (Color{10, 15, 22, 255}));
  EXPECT_RGB_NEAR(capture, 640, 32 + 500, (Color{1, 2, 5, 255}));
  EXPECT_EQ(countPixels(capture, {440, 138, 400, 380}, Color{245, 250, 255, 255}), 0);
  // "fire: Enter" is as wide as the bound key makes it.
  const TextPosition fire =
      overlayTextLine(overlayMenuPanel(kWidth, 560, OverlayMenuBody::TextPage, 12, overlayMenuNeededWidth(content)), 1);
  EXPECT_NEAR(rightmostPixel(capture, {static_cast<float>(fire.x), static_cast<float>(fire.y), 300, 22},
                             Color{221, 228, 239, 255}),
              fire.x + MeasureText("fire: Enter", 22), 4);
}

TEST_F(ScreenDrawWindow, ArenaBackdropPaintsInsideThePanelOrFallsBackToTheFlatFill) {
  constexpr Rectangle kPanel{100, 100, 300, 400};
  constexpr Color kPainted{200, 40, 60, 255};
  // The painter spills past the panel on purpose: the backdrop clips it.
  const BackgroundPainter painting = [&](const Rectangle&) {
    DrawRectangle(50, 50, 500, 500, kPainted);
    return true;
  };
  const BackgroundPainter off = [](const Rectangle&) { return false; };
  const Color flat = blendOver(Color{9, 14, 21, 235}, Color{0, 0, 0, 255});
  struct Case {
    const char* what;
    BackgroundPainter painter;
    ArenaRenderStyle style;
    Color under_tint;
  };
  const Case cases[] = {
      {"no painter", {}, kPrimaryArenaStyle, flat},
      {"painter off", off, kSecondaryArenaStyle, flat},
      {"painter on", painting, kPrimaryArenaStyle, kPainted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BeginDrawing();
    ClearBackground(Color{0, 0, 0, 255});
    drawArenaBackdrop(kPanel, c.style, c.painter);
    ScreenCapture capture;
    EndDrawing();
    EXPECT_RGB_NEAR(capture, 250, 300, blendOver(c.style.frame_fill, c.under_tint));
    EXPECT_RGB_NEAR(capture, 100, 300, c.style.frame_line);
    EXPECT_RGB_NEAR(capture, 399, 300, c.style.frame_line);
    EXPECT_RGB_NEAR(capture, 70, 300, (Color{0, 0, 0, 255}));
    EXPECT_RGB_NEAR(capture, 250, 520, (Color{0, 0, 0, 255}));
  }
}

// Two practice arenas played for a while with both players firing and weaving.
class PracticeRound {
 public:
  PracticeRound() {
    for (LiveGameState* arena : {&one_, &two_}) {
      arena->setRandomSeed(7);
      arena->reset(480, 640);
      arena->setRank(1);
    }
  }

  void step(std::uint32_t frame) {
    LiveGameInput input;
    input.firing = true;
    input.move_x = (frame / 90) % 2 == 0 ? 0.6f : -0.6f;
    input.move_y = frame < 60 ? -1.0f : 0.0f;
    one_.update(1.0f / 60.0f, 480, 640, input);
    input.move_x = -input.move_x;
    // Player two sends a fan of garbage into the first arena whenever its cooldown allows.
    if (frame >= 300 && two_.tryConsumeGarbageAttack()) {
      one_.scheduleGarbageAttack(static_cast<std::uint32_t>(one_.simulationFrame()) + one_.garbageAttackStartupFrames(),
                                 2, GarbageEmitterPattern::Fan, two_.garbageAttackAuthoredRankBonusLevel());
    }
    two_.update(1.0f / 60.0f, 480, 640, input);
  }

  // Enemies, a pickup, a garbage emitter and an effect on screen in the first arena, with enemy bullets flying.
  bool busy() const {
    const auto on_screen = [](const LiveBody& body) {
      return body.position.x > 20 && body.position.x < 460 && body.position.y > 20 && body.position.y < 620;
    };
    const auto any_on_screen = [&](const auto& list) {
      for (const auto& item : list) {
        if (on_screen(item.body)) {
          return true;
        }
      }
      return false;
    };
    return any_on_screen(one_.enemies()) && any_on_screen(one_.pickups()) && any_on_screen(one_.garbageEmitters()) &&
           !one_.effects().empty() && enemyBullets() > 0;
  }

  std::size_t enemyBullets() const {
    std::size_t count = 0;
    for (const ProjectileInstance& p : one_.projectiles()) {
      count += p.active && p.faction == LiveFaction::Enemy ? 1 : 0;
    }
    return count;
  }

  const LiveGameState& one() const { return one_; }
  const LiveGameState& two() const { return two_; }

 private:
  LiveGameState one_{makeDefaultLiveGameConfig()};
  LiveGameState two_{makeDefaultLiveGameConfig()};
};

class ScreenMatchWindow : public ScreenDrawWindow {
 protected:
  void SetUp() override {
    ScreenDrawWindow::SetUp();
    for (std::uint32_t frame = 0; frame < 5400 && !(frame > 600 && round_.busy()); ++frame) {
      round_.step(frame);
    }
    ASSERT_TRUE(round_.busy()) << "the round never showed enemies, bullets, pickups, an emitter and effects at once";
  }

  MatchScreenInputs practiceInputs() const {
    MatchScreenInputs inputs;
    inputs.practice = true;
    inputs.primary = &round_.one();
    inputs.secondary = &round_.two();
    inputs.time_seconds = 12.5;
    inputs.playback_delay_seconds = 1.5;
    inputs.fps = 120;
    inputs.practice_frames_remaining = 540;
    return inputs;
  }

  void drawFrame(const MatchScreenInputs& inputs) {
    ClearBackground(Color{12, 16, 24, 255});
    drawScreenGradient(kWidth, kHeight);
    drawMatchScreen(inputs, kWidth, kHeight);
  }

  PracticeRound round_;
};

// Where a test keeps a screenshot after it ends, in the build tree.
std::filesystem::path artifactPath(const char* file_name) {
  const std::filesystem::path directory = QV_TEST_ARTIFACT_DIR;
  std::filesystem::create_directories(directory);
  return directory / file_name;
}

// Projectiles of one faction inside the panel whose centre pixel shows their tint, and how many lie inside.
std::pair<int, int> projectilesShowingTheirTint(const ScreenCapture& capture, const LiveGameState& arena,
                                                const Rectangle& panel, LiveFaction faction) {
  const ArenaScreenMapping map = arenaScreenMapping(panel);
  int shown = 0;
  int inside = 0;
  for (const ProjectileInstance& p : arena.projectiles()) {
    const Vector2 centre = map.point(p.body.position);
    if (!p.active || p.faction != faction || !CheckCollisionPointRec(centre, panel)) {
      continue;
    }
    ++inside;
    shown += nearRgb(capture.at(static_cast<int>(centre.x), static_cast<int>(centre.y)), projectileTint(p), 3) ? 1 : 0;
  }
  return {shown, inside};
}

TEST_F(ScreenMatchWindow, PracticeRoundShowsBothArenasAndEverythingInThem) {
  const std::filesystem::path screenshot = artifactPath("screen_practice_round.png");
  std::filesystem::remove(screenshot);
  BeginDrawing();
  drawFrame(practiceInputs());
  ScreenCapture capture;
  EXPECT_TRUE(ExportImage(capture.image(), screenshot.c_str()));
  EndDrawing();

  // The screenshot stays in the build tree after the test, the whole screen as drawn.
  Image kept = LoadImage(screenshot.c_str());
  EXPECT_EQ(kept.width, kWidth);
  EXPECT_EQ(kept.height, kHeight);
  if (kept.data != nullptr) {
    EXPECT_TRUE(nearRgb(GetImageColor(kept, 640, 300), capture.at(640, 300), 0));
  }
  UnloadImage(kept);

  const MatchLayout layout = computeMatchLayout(kWidth, kHeight, true, false);
  const Rectangle& primary = layout.primary_panel;
  const ArenaScreenMapping map = arenaScreenMapping(primary);

  // The player's body and its white hitbox where the simulation has it.
  const Vector2 player = map.point(round_.one().player().body.position);
  EXPECT_RGB_NEAR(capture, static_cast<int>(player.x), static_cast<int>(player.y), (Color{255, 255, 255, 255}));
  const Rectangle around_player{player.x - 12, player.y - 12, 24, 24};
  const Color player_fill = playerColors(round_.one().playerInvulnerable(), round_.one().playerAttackBoostActive(),
                                         static_cast<float>(practiceInputs().time_seconds))
                                .fill;
  EXPECT_GT(countPixels(capture, around_player, player_fill), 20) << platform_test::describe(player_fill);

  // Enemies, and the bullets of both sides where the simulation has them (a few may lie under an enemy).
  EXPECT_GT(countPixels(capture, primary, Color{255, 173, 92, 255}), 30) << "enemies";
  for (const LiveFaction faction : {LiveFaction::Enemy, LiveFaction::Player}) {
    const auto [shown, inside] = projectilesShowingTheirTint(capture, round_.one(), primary, faction);
    SCOPED_TRACE(faction == LiveFaction::Enemy ? "enemy bullets" : "player shots");
    EXPECT_GT(inside, 0);
    EXPECT_GE(2 * shown, inside) << shown << " of " << inside;
  }

  // The garbage emitter's violet body (220 alpha over the dark backdrop) where the simulation has it.
  const Vector2 emitter = map.point(round_.one().garbageEmitters().front().body.position);
  const Rectangle around_emitter{emitter.x - 4, emitter.y - 4, 8, 8};
  EXPECT_GT(countPixels(capture, around_emitter, Color{168, 98, 255, 255}, 40), 30) << "garbage emitter";

  const PickupInstance* first_pickup = nullptr;
  for (const PickupInstance& candidate : round_.one().pickups()) {
    if (candidate.body.position.y > 20 && candidate.body.position.y < 620) {
      first_pickup = &candidate;
      break;
    }
  }
  ASSERT_NE(first_pickup, nullptr);
  const PickupInstance& pickup = *first_pickup;
  const Vector2 pickup_centre = map.point(pickup.body.position);
  const Rectangle around_pickup{pickup_centre.x - 6, pickup_centre.y - 6, 12, 12};
  const Color pickup_colors[] = {{255, 218, 96, 255}, {116, 244, 214, 255}, {255, 140, 106, 255}};
  const Color pickup_color = pickup_colors[static_cast<int>(pickup.kind)];
  // Pickups are drawn slightly translucent: compare their hue over the dark backdrop loosely.
  EXPECT_GT(countPixels(capture, around_pickup, pickup_color, 40), 10)
      << "pickup kind " << static_cast<int>(pickup.kind);

  // The secondary arena is drawn too, and the backdrops fill both panels.
  const Rectangle& secondary = layout.secondary_panel;
  const Vector2 other_player = arenaScreenMapping(secondary).point(round_.two().player().body.position);
  EXPECT_RGB_NEAR(capture, static_cast<int>(other_player.x), static_cast<int>(other_player.y),
                  (Color{255, 255, 255, 255}));
  EXPECT_GT(countPixels(capture, secondary, Color{255, 173, 92, 255}), 10);

  // Header: the countdown "09" in gold centred over the bar, the frame rate on the right.
  const int countdown_width = MeasureText("09", 28);
  EXPECT_GT(countPixels(capture,
                        {static_cast<float>(headerCenteredTextX(kWidth, countdown_width)), 18,
                         static_cast<float>(countdown_width), 28},
                        Color{255, 226, 154, 255}),
            20);
  EXPECT_GT(countPixels(capture, {1000, 20, 246, 18}, Color{164, 234, 186, 255}), 20);
  EXPECT_GT(countPixels(capture, {primary.x, 20, 300, 18}, Color{221, 228, 239, 255}), 20);

  // The effects: the primary panel drawn again the same way but without them differs around them.
  ArenaScene without_effects = arenaSceneOf(round_.one());
  without_effects.effects = {};
  BeginDrawing();
  ClearBackground(Color{12, 16, 24, 255});
  drawScreenGradient(kWidth, kHeight);
  drawArenaBackdrop(primary, kPrimaryArenaStyle, {});
  drawArenaScene(without_effects, primary, ProjectileRenderer{}, false,
                 static_cast<float>(practiceInputs().time_seconds));
  ScreenCapture bare;
  EndDrawing();
  int changed_near_effects = 0;
  for (const LiveEffectInstance& effect : round_.one().effects()) {
    const Vector2 centre = map.point(effect.position);
    const Rectangle around{centre.x - 12, centre.y - 12, 24, 24};
    for (int y = static_cast<int>(around.y); y < static_cast<int>(around.y + around.height); ++y) {
      for (int x = static_cast<int>(around.x); x < static_cast<int>(around.x + around.width); ++x) {
        const bool on_panel = CheckCollisionPointRec({static_cast<float>(x), static_cast<float>(y)}, primary);
        changed_near_effects += on_panel && !nearRgb(capture.at(x, y), bare.at(x, y), 2) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(changed_near_effects, 10) << round_.one().effects().size() << " effects";
}

TEST_F(ScreenMatchWindow, MenuOverThePracticeRound) {
  OverlayMenuInputs menu;
  menu.state = ClientAppState::Practice;
  menu.top = {OverlayMenuPage::Main, 0};
  const OverlayMenuContent content = overlayMenuContent(menu);

  BeginDrawing();
  drawFrame(practiceInputs());
  ScreenCapture before;
  drawOverlayMenu(content, kWidth, kHeight, nullptr);
  ScreenCapture capture;
  EXPECT_TRUE(ExportImage(capture.image(), artifactPath("screen_practice_menu.png").c_str()));
  EndDrawing();

  // The veil darkens what lies outside the panel.
  const Color header_before = before.at(40, 28);
  const Color header_after = capture.at(40, 28);
  EXPECT_LT(header_after.r + header_after.g + header_after.b, header_before.r + header_before.g + header_before.b);

  // Seven rows: the first highlighted, the third greyed out as locked, the others dark.
  const Rectangle panel = overlayMenuPanel(kWidth, kHeight, OverlayMenuBody::MainList, 7);
  EXPECT_FLOAT_EQ(panel.height, 464.0f);
  const auto row_pixel = [&](int row) {
    const Rectangle r = overlayMainRow(panel, row);
    return capture.at(static_cast<int>(r.x + r.width - 10), static_cast<int>(r.y + r.height / 2));
  };
  // Each row is translucent over the panel's own dark fill.
  constexpr Color kPanelFill{11, 16, 24, 255};
  EXPECT_TRUE(nearRgb(row_pixel(0), blendOver({92, 164, 214, 230}, kPanelFill), 5))
      << platform_test::describe(row_pixel(0));
  EXPECT_TRUE(nearRgb(row_pixel(2), blendOver({35, 39, 46, 200}, kPanelFill), 5))
      << platform_test::describe(row_pixel(2));
  EXPECT_TRUE(nearRgb(row_pixel(3), blendOver({22, 31, 47, 220}, kPanelFill), 5))
      << platform_test::describe(row_pixel(3));
  // Row labels: bright on dark rows, grey on the locked one, dark on the highlighted one.
  const auto label_area = [&](int row) {
    const TextPosition at = overlayMainRowText(panel, row);
    return Rectangle{static_cast<float>(at.x), static_cast<float>(at.y), 200, 24};
  };
  EXPECT_GT(countPixels(capture, label_area(3), kBright), 20);
  EXPECT_GT(countPixels(capture, label_area(2), Color{125, 129, 136, 255}), 20);
  EXPECT_EQ(countPixels(capture, label_area(2), kBright), 0);
  EXPECT_GT(countPixels(capture, label_area(0), Color{7, 14, 21, 255}), 10);
  // The title "MENU" and the hint.
  const TextPosition title = overlayMenuTitlePosition(panel);
  EXPECT_GT(countPixels(capture, {static_cast<float>(title.x), static_cast<float>(title.y), 120, 34}, kBright), 30);
}

TEST_F(ScreenMatchWindow, WaitingSecondArenaAndFinishedRound) {
  MatchScreenInputs inputs = practiceInputs();
  inputs.secondary = nullptr;

  BeginDrawing();
  drawFrame(inputs);
  ScreenCapture waiting;
  EndDrawing();

  // With no second arena the full score line replaces the two short ones, and the second panel says why.
  const Rectangle score_area{48, 20, 700, 18};
  EXPECT_NEAR(rightmostPixel(waiting, score_area, Color{221, 228, 239, 255}),
              48 + MeasureText(scoreLine("", round_.one().stats(), true).c_str(), 18), 4);
  const Rectangle secondary = computeMatchLayout(kWidth, kHeight, true, false).secondary_panel;
  EXPECT_GT(countPixels(waiting, {secondary.x + 20, secondary.y + 20, 200, 18}, Color{197, 171, 145, 255}), 20);

  inputs.practice_round_finished = true;
  inputs.practice_winner = PracticeRoundWinner::PlayerTwo;
  inputs.practice_scores[0] = 100;
  inputs.practice_scores[1] = 2500;
  BeginDrawing();
  drawFrame(inputs);
  ScreenCapture finished;
  EndDrawing();

  const Rectangle panel = practiceEndPanel(kWidth, kHeight);
  const Color fill = finished.at(static_cast<int>(panel.x + 12), static_cast<int>(panel.y + panel.height / 2));
  EXPECT_TRUE(nearRgb(fill, Color{10, 14, 21, 255}, 6)) << platform_test::describe(fill);
  const std::string title = practiceEndTitle(PracticeRoundWinner::PlayerTwo);
  const int title_width = MeasureText(title.c_str(), 34);
  const Rectangle title_area{panel.x, panel.y + 34, panel.width, 34};
  EXPECT_NEAR(rightmostPixel(finished, title_area, Color{246, 233, 205, 255}),
              panelCenteredTextX(panel, title_width) + title_width, 6);
  EXPECT_GT(countPixels(finished, {panel.x, panel.y + 128, panel.width, 22}, Color{255, 208, 132, 255}), 30);
  // The veil dims the header under the panel.
  EXPECT_EQ(countPixels(finished, score_area, Color{221, 228, 239, 255}), 0);
}

}  // namespace
}  // namespace quorvantile
