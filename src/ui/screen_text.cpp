/*
 * Builds the strings the overlay menu, lobby, match screen and network panel show, from plain
 * values passed in, and keeps no state between calls. overlayMenuContent is the menu's entry
 * point: it picks the page from the top menu state, fills the title and lines through the per-page
 * builders below, and decides which row is highlighted or greyed out. overlayMenuNeededWidth then
 * measures that finished content with raylib's MeasureText, so a caller builds the content first
 * and sizes the panel from it. Labels come partly from tr and partly from literal English text.
 */
#include "screen_text.h"

#include <algorithm>
#include <cmath>

#include "localization.h"
#include "raylib.h"

namespace quorvantile {

namespace {

// Names the key bound to each action, in the order given, joined by "/" with no separator before
// the first, so four actions give four names and three slashes; an empty list gives an empty
// string.
std::string joinKeyNames(const ControlMap& controls, std::initializer_list<ControlAction> actions) {
  std::string joined;
  for (const ControlAction action : actions) {
    if (!joined.empty()) {
      joined += "/";
    }
    joined += ControlMap::keyName(controls.keyFor(action));
  }
  return joined;
}

// The label is glued straight onto the key name, so it must carry its own ": " separator, unlike
// textWithValue, which inserts one space.
std::string keyLine(std::string_view label, const ControlMap& controls, ControlAction action) {
  return std::string(label) + std::string(ControlMap::keyName(controls.keyFor(action)));
}

// "move:" and the like are followed by one space before the keys.
std::string textWithValue(TextId label, std::string_view value) {
  return std::string(tr(label)) + " " + std::string(value);
}

// The greyed equipment row applies only to the full menu; a networked live game gets a short list
// with no equipment row, so nothing is marked there.
bool lockedEquipmentRow(ClientAppState state, bool networked_live_game) {
  return !networked_live_game && equipmentEditingLocked(state);
}

}  // namespace

// A picker page counts its model's options, or zero when no model is attached; every other page
// counts its lines.
int OverlayMenuContent::rowCount() const {
  if (body == OverlayMenuBody::Picker) {
    return picker == nullptr ? 0 : static_cast<int>(picker->options.size());
  }
  return static_cast<int>(lines.size());
}

// A networked live game gets three rows: continue, disconnect and exit. Otherwise the rows are
// continue, a return row for practice or a local live game, then equipment, controls, sound, help
// and exit.
std::vector<std::string> mainMenuLabels(ClientAppState state, bool networked_live_game) {
  std::vector<std::string> labels = {std::string(tr(TextId::MenuContinue))};
  if (state == ClientAppState::LiveGame && networked_live_game) {
    labels.emplace_back("disconnect from match");
    labels.emplace_back(tr(TextId::MenuExitGame));
    return labels;
  }
  if (state == ClientAppState::Practice) {
    labels.emplace_back("return to title");
  } else if (state == ClientAppState::LiveGame) {
    labels.emplace_back("return to lobby");
  }
  std::string equipment(tr(TextId::MenuEquipment));
  // The suffix also makes the row wider, which overlayMenuNeededWidth picks up when sizing the
  // panel.
  if (equipmentEditingLocked(state)) {
    equipment += " (locked)";
  }
  labels.push_back(std::move(equipment));
  labels.emplace_back(tr(TextId::MenuControls));
  labels.emplace_back(tr(TextId::MenuSound));
  labels.emplace_back(tr(TextId::MenuHelp));
  labels.emplace_back(tr(TextId::MenuExitGame));
  return labels;
}

// The first line is the primary shot, then one line per ability slot headed by the key bound to
// Ability1, Ability2 or Ability3, then a hint, so three slots give five lines.
std::vector<std::string> equipmentPageLines(PlayerPrimaryShotKind shot,
                                            const std::array<PlayerAbilityKind, kPlayerAbilitySlotCount>& abilities,
                                            const ControlMap& controls, bool locked) {
  std::vector<std::string> lines = {textWithValue(TextId::EquipmentPrimaryShot, primaryShotDisplayName(shot))};
  constexpr std::array<ControlAction, kPlayerAbilitySlotCount> kSlotActions = {
      ControlAction::Ability1, ControlAction::Ability2, ControlAction::Ability3};
  for (std::size_t slot = 0; slot < kPlayerAbilitySlotCount; ++slot) {
    lines.push_back(std::string(ControlMap::keyName(controls.keyFor(kSlotActions[slot]))) + ": " +
                    std::string(playerAbilityName(abilities[slot])));
  }
  lines.emplace_back(locked ? std::string(tr(TextId::EquipmentLocked)) : "enter opens a picker for that slot");
  return lines;
}

// Player one's lines mix translated labels with literal ones; player two's fire and focus line
// appends the fixed space key after the bound fire key.
std::vector<std::string> controlsPageLines(const ControlMap& player_one, const ControlMap& player_two) {
  using A = ControlAction;
  // Focus is held on fixed keys, not on bindings: player one's shift keys, player two's space.
  const std::string focus_keys =
      std::string(ControlMap::keyName(KEY_LEFT_SHIFT)) + "/" + std::string(ControlMap::keyName(KEY_RIGHT_SHIFT));
  return {
      textWithValue(TextId::ControlsMove,
                    joinKeyNames(player_one, {A::MoveLeft, A::MoveRight, A::MoveUp, A::MoveDown})),
      textWithValue(TextId::ControlsFire, ControlMap::keyName(player_one.keyFor(A::Primary))),
      textWithValue(TextId::ControlsFocus, focus_keys),
      keyLine("send garbage: ", player_one, A::SendGarbage),
      keyLine("ability 1: ", player_one, A::Ability1),
      keyLine("ability 2: ", player_one, A::Ability2),
      keyLine("ability 3: ", player_one, A::Ability3),
      "p2 move: " + joinKeyNames(player_two, {A::MoveLeft, A::MoveRight, A::MoveUp, A::MoveDown}),
      "p2 fire/focus: " + joinKeyNames(player_two, {A::Primary}) + "/" + std::string(ControlMap::keyName(KEY_SPACE)),
      "p2 garbage/abilities: " + joinKeyNames(player_two, {A::SendGarbage, A::Ability1, A::Ability2, A::Ability3}) +
          " or gamepad 0",
      textWithValue(TextId::ControlsBack, ControlMap::keyName(player_one.keyFor(A::MenuCancel))),
      keyLine("console: ", player_one, A::ConsoleToggle),
  };
}

// The gain is scaled to percent and rounded, with no clamping: 0.126 gives 12.6, which rounds to
// "13%", and 1.2 gives "120%".
std::string soundGainLine(std::string_view label, float gain) {
  return std::string(label) + ": " + std::to_string(std::lround(gain * 100.0f)) + "%";
}

// The gains are read by index in the order master, music, effects, the same order
// OverlayMenuInputs keeps them in.
std::vector<std::string> soundPageLines(const std::array<float, 3>& gains, bool audio_pack_present) {
  return {
      soundGainLine("master", gains[0]),
      soundGainLine("music", gains[1]),
      soundGainLine("sfx", gains[2]),
      audio_pack_present ? "placeholder pack active: bgm + countdown + basic ui/sfx slots"
                         : "audio asset pack missing: using silent placeholders",
      "left/right adjust, enter or esc backs out",
  };
}

std::vector<std::string> helpPageLines() {
  return {std::string(tr(TextId::HelpPractice)), std::string(tr(TextId::HelpLobby)), std::string(tr(TextId::HelpMenu)),
          std::string(tr(TextId::HelpPlaceholder))};
}

OverlayMenuContent overlayMenuContent(const OverlayMenuInputs& inputs) {
  OverlayMenuContent content;
  // Missing control maps are replaced with maps built locally. This lets every page still name
  // keys, and the references stay valid because every line is copied into a string before the call
  // returns.
  const ControlMap fallback_controls;
  const ControlMap fallback_player_two(true);
  const ControlMap& controls = inputs.controls != nullptr ? *inputs.controls : fallback_controls;
  const ControlMap& player_two =
      inputs.controls_player_two != nullptr ? *inputs.controls_player_two : fallback_player_two;
  const bool editing_locked = equipmentEditingLocked(inputs.state);
  // The main and picker pages return early with their own highlight; the text pages break out to
  // the shared highlight check below.
  switch (inputs.top.page) {
    case OverlayMenuPage::Main:
      content.title = tr(TextId::MenuTitle);
      content.body = OverlayMenuBody::MainList;
      content.lines = mainMenuLabels(inputs.state, inputs.networked_live_game);
      if (lockedEquipmentRow(inputs.state, inputs.networked_live_game)) {
        content.locked_row = 2;
      }
      // The main list takes selected_index as it is, without the range check the text pages get.
      content.highlighted = inputs.top.selected_index;
      return content;
    case OverlayMenuPage::SelectionModal:
      // Without a picker model, the body stays a text page with no lines, so only this title
      // shows.
      if (inputs.picker == nullptr) {
        content.title = "choose equipment";
        return content;
      }
      content.title = inputs.picker->title;
      content.body = OverlayMenuBody::Picker;
      // Only the pointer is stored, so this content must not outlive the picker model it points
      // to.
      content.picker = inputs.picker;
      content.highlighted = inputs.picker->selected_index;
      return content;
    case OverlayMenuPage::Equipment:
      content.title = tr(TextId::EquipmentTitle);
      content.lines = equipmentPageLines(inputs.primary_shot, inputs.abilities, controls, editing_locked);
      break;
    case OverlayMenuPage::Controls:
      content.title = tr(TextId::ControlsTitle);
      content.lines = controlsPageLines(controls, player_two);
      break;
    case OverlayMenuPage::Sound:
      content.title = tr(TextId::SoundTitle);
      content.lines = soundPageLines(inputs.gains, inputs.audio_pack_present);
      break;
    case OverlayMenuPage::Help:
      content.title = tr(TextId::HelpTitle);
      content.lines = helpPageLines();
      break;
  }
  // Only selectable lines highlight, and nothing on the equipment page while it is locked.
  const int selectable = overlayMenuItemCount(inputs.top.page, inputs.state, inputs.networked_live_game, 0);
  const int selected = inputs.top.selected_index;
  const bool locked_page = inputs.top.page == OverlayMenuPage::Equipment && editing_locked;
  if (selected >= 0 && selected < selectable && !locked_page) {
    content.highlighted = selected;
  }
  return content;
}

// The prefix and the state name are joined with no separator, so any spacing must come from the
// translated prefix.
std::string lobbyNetworkLine(std::string_view session_state_name) {
  return std::string(tr(TextId::LobbyNetworkPrefix)) + std::string(session_state_name);
}

// With label "P1", score 1200, rank 3 and kills 7, this gives "P1", then each translated word
// followed by its value, joined by three spaces; the full form adds graze and hits in the same
// way.
std::string scoreLine(std::string_view label, const LiveGameStats& stats, bool full) {
  const auto item = [](TextId word, auto value) { return std::string(tr(word)) + " " + std::to_string(value); };
  std::string line = std::string(label) + " " + item(TextId::HudScore, stats.score) + "   " +
                     item(TextId::HudRank, stats.rank) + "   " + item(TextId::HudKills, stats.enemy_kills);
  if (full) {
    line += "   " + item(TextId::HudGraze, stats.grazed_projectiles) + "   " + item(TextId::HudHits, stats.hit_count);
  }
  return line;
}

// None, and any value not listed, falls through to the plain "TIME UP".
std::string practiceEndTitle(PracticeRoundWinner winner) {
  switch (winner) {
    case PracticeRoundWinner::PlayerOne:
      return "TIME UP - P1 WINS";
    case PracticeRoundWinner::PlayerTwo:
      return "TIME UP - P2 WINS";
    case PracticeRoundWinner::Tie:
      return "TIME UP - DRAW";
    case PracticeRoundWinner::None:
      break;
  }
  return "TIME UP";
}

std::string practiceEndScores(std::uint64_t player_one_score, std::uint64_t player_two_score) {
  return "P1 " + std::to_string(player_one_score) + "   P2 " + std::to_string(player_two_score);
}

std::string networkSeedLine(std::uint64_t seed, std::uint64_t primary_frame, std::string_view preset_name) {
  return "seed " + std::to_string(seed) + "   frame " + std::to_string(primary_frame) + "   pattern " +
         std::string(preset_name);
}

// The playback frame is capped at the total, so frame 612 of 600 shows "replay 600/600".
std::string networkReplayLine(std::uint32_t playback_frame, std::uint32_t total_frames, bool finished) {
  return "replay " + std::to_string(std::min(playback_frame, total_frames)) + "/" + std::to_string(total_frames) +
         (finished ? " complete" : " playing");
}

std::string networkRecordingLine(std::string_view record_path) {
  return "recording replay: " + std::string(record_path);
}

std::string networkPrimaryArenaLine(std::string_view label, std::uint32_t arena_id, bool spectator) {
  return "primary " + std::string(label) + "   arena " + std::to_string(arena_id) + (spectator ? "   spectator" : "");
}

std::string networkLocalLine(std::uint64_t local_frame, std::uint32_t controlled_arena_id, bool overlay_visible,
                             std::uint32_t frames_received) {
  return "local frame " + std::to_string(local_frame) + "   controlled " + std::to_string(controlled_arena_id) +
         "   overlay " + (overlay_visible ? "on" : "off") + "   recv " + std::to_string(frames_received);
}

// Both texts are string literals, so the returned view stays valid for the life of the program.
std::string_view networkHelpLine(bool spectator) {
  return spectator ? "Left/Right cycles views, 1-9 picks a visible arena, Tab also advances"
                   : "Tab cycles the primary arena view; console spectate <id> also works";
}

// Only the first nine ids are listed, numbered 1 to 9 to match the spectator help's number keys.
// The primary id gets a "*" wherever it appears among them, and none if it lies beyond the ninth.
std::optional<std::string> networkViewsLine(std::span<const std::uint32_t> visible_arena_ids,
                                            std::uint32_t primary_view_arena_id) {
  if (visible_arena_ids.empty()) {
    return std::nullopt;
  }
  std::string line = "views";
  const std::size_t shown = std::min<std::size_t>(visible_arena_ids.size(), 9);
  for (std::size_t slot = 0; slot < shown; ++slot) {
    const std::uint32_t id = visible_arena_ids[slot];
    line += "   [" + std::to_string(slot + 1) + "] arena " + std::to_string(id);
    if (id == primary_view_arena_id) {
      line += "*";
    }
  }
  return line;
}

// The positions are taken against a zero-sized panel at the origin, so they act as offsets.
// Main-list text is measured 14 further right, and the right margin is added at the end. For
// example, a title at x 20 that is 300 wide needs 320, and 348 once the margin is added, if
// nothing else is wider.
int overlayMenuNeededWidth(const OverlayMenuContent& content) {
  constexpr int kRightMargin = 28;
  // Offsets measured from a panel at x 0: each text's place in its panel, plus its width.
  const Rectangle panel{0.0f, 0.0f, 0.0f, 0.0f};
  const auto extent = [](std::string_view text, int x, int font_size) {
    return x + MeasureText(std::string(text).c_str(), font_size);
  };
  int needed = std::max(extent(content.title, overlayMenuTitlePosition(panel).x, kOverlayMenuTitleFontSize),
                        extent(tr(TextId::MenuHint), overlayMenuHintPosition(panel).x, kOverlayMenuHintFontSize));
  // Picker content has no lines, so for a picker only the title and the hint decide the width.
  for (std::size_t i = 0; i < content.lines.size(); ++i) {
    const int index = static_cast<int>(i);
    needed = std::max(needed,
                      content.body == OverlayMenuBody::MainList
                          ? extent(content.lines[i], overlayMainRowText(panel, index).x + 14, kOverlayMenuRowFontSize)
                          : extent(content.lines[i], overlayTextLine(panel, index).x, kOverlayMenuLineFontSize));
  }
  return needed + kRightMargin;
}

}  // namespace quorvantile
