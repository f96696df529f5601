// The application's console command sets: each set lives in the commands library and reaches the
// application through the targets built here.

#include "client_app.h"
#include "debug_commands.h"
#include "gameplay_commands.h"

namespace quorvantile {

void ClientApp::registerControlConsoleCommands() {
  registerBindingConsoleCommands();
  registerGamepadConsoleCommands();
  registerGameplayConsoleCommands();
  registerDebugConsoleCommands();
}

void ClientApp::registerGameplayConsoleCommands() {
  GameplayCommandTargets targets;
  targets.in_game = [this] { return state_machine_.inGame(); };
  targets.networked_match = [this] { return network_live_game_active_; };
  targets.input_settings = &input_settings_;
  targets.abilities = [this] { return local_play_.equippedAbilities(); };
  targets.equip_primary_shot = [this](PlayerPrimaryShotKind shot, std::string& error) {
    return local_play_.equipPrimaryShot(shot, error);
  };
  targets.local_match = &local_match_;
  targets.generate_seed = randomSessionSeed;
  targets.ensure_local_session = [this] { local_play_.ensureSession(); };
  targets.set_rank = [this](std::uint32_t rank) { local_play_.setRank(rank); };
  targets.restart_with_pattern = [this](pattern::Preset preset) { local_play_.restartWithPattern(preset); };
  targets.replay = &replay_session_;
  targets.background = &background_shader_;
  targets.pacing = &frame_pacing_;
  quorvantile::registerGameplayConsoleCommands(*console_, targets);
}

void ClientApp::registerDebugConsoleCommands() {
  quorvantile::registerDebugConsoleCommands(*console_, debug_switches_);
}

}  // namespace quorvantile
