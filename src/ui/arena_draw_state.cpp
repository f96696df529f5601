/*
 * Builds an ArenaScene from a live simulation and draws it. The player's values, option states and
 * slot abilities are copied into the scene, while the lists (projectiles, enemies, emitters,
 * pickups, indicators, effects) are taken as spans over the simulation. The bullet telegraph
 * target is filled only when asked for, so the scene's telegraph otherwise stays empty.
 */
#include "arena_draw.h"

namespace quorvantile {

ArenaScene arenaSceneOf(const LiveGameState& state) {
  ArenaScene scene;
  scene.player = state.player();
  scene.player_render_radius = state.playerRenderRadius();
  scene.player_graze_radius = state.playerGrazeRadius();
  scene.player_invulnerable = state.playerInvulnerable();
  scene.player_attack_boost_active = state.playerAttackBoostActive();
  for (std::size_t slot = 0; slot < kPlayerOptionCount; ++slot) {
    scene.options[slot] = state.playerOptionState(slot);
  }
  for (std::size_t slot = 0; slot < scene.abilities.size(); ++slot) {
    scene.abilities[slot] = state.playerAbilityInSlot(slot);
  }
  scene.projectiles = state.projectiles();
  scene.enemies = state.enemies();
  scene.garbage_emitters = state.garbageEmitters();
  scene.pickups = state.pickups();
  scene.spawn_indicators = state.spawnIndicators();
  scene.bomb_pulse = state.activeBombPulse();
  scene.effects = state.effects();
  return scene;
}

void drawArenaSimulation(const LiveGameState& state, const Rectangle& panel, const ProjectileRenderer& sprites,
                         bool show_bullet_telegraph, bool show_focus_overlay, float time_seconds) {
  ArenaScene scene = arenaSceneOf(state);
  if (show_bullet_telegraph) {
    // The target is read from the state, not the scene, and is set before drawing so that
    // drawArenaScene can lay its layer under every other layer.
    scene.telegraph = telegraphTargetOf(state);
  }
  drawArenaScene(scene, panel, sprites, show_focus_overlay, time_seconds);
}

}  // namespace quorvantile
