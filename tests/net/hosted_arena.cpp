#include "hosted_arena.h"

#include <algorithm>

#include <quorvantile/sim/match_rules.h>
#include <quorvantile/sim/pattern_runtime_fwd.h>

namespace quorvantile::net::testing {

namespace {

void stepSim(LiveGameState& sim, const shared::ArenaBootstrap& bootstrap, const shared::ArenaInputFrame& input) {
  sim.update(kFixedStepSeconds, static_cast<float>(bootstrap.arena_width), static_cast<float>(bootstrap.arena_height),
             simulationInput(input));
}

}  // namespace

LiveGameState startArenaFromBootstrap(const shared::ArenaBootstrap& bootstrap) {
  ArenaStart start;
  for (std::size_t slot = 0; slot < start.loadout.size(); ++slot) {
    start.loadout[slot] = static_cast<PlayerAbilityKind>(bootstrap.equipped_player_abilities[slot]);
  }
  start.shot = static_cast<PlayerPrimaryShotKind>(bootstrap.equipped_primary_shot);
  start.preset = static_cast<pattern::Preset>(bootstrap.enemy_pattern_preset);
  start.seed = bootstrap.random_seed;
  start.rank = bootstrap.initial_rank;
  start.width = static_cast<float>(bootstrap.arena_width);
  start.height = static_cast<float>(bootstrap.arena_height);
  return startArena(start);
}

std::uint32_t garbageApplyFrame(const shared::ArenaEvent& event, std::uint32_t start_frame, std::uint32_t startup_frames) {
  const std::uint32_t due = event.frame_index > startup_frames ? event.frame_index - startup_frames : 0;
  return std::max(due, start_frame);
}

void applyGarbageEvent(LiveGameState& sim, const shared::ArenaEvent& event, std::uint32_t start_frame) {
  if (event.kind != shared::ArenaEventKind::GarbageAttackScheduled) return;
  sim.sampleGarbageEmitterPattern();
  const std::uint32_t spawn_frame = event.frame_index >= start_frame ? event.frame_index - start_frame : 0;
  sim.scheduleGarbageAttack(spawn_frame, event.value,
                            static_cast<GarbageEmitterPattern>(event.aux_value & shared::kGarbageAttackAuxPatternMask),
                            (event.aux_value >> shared::kGarbageAttackAuxBonusShift) & 255u);
}

LiveGameInput simulationInput(const shared::ArenaInputFrame& frame) {
  LiveGameInput input;
  input.move_x = static_cast<float>(frame.move_x);
  input.move_y = static_cast<float>(frame.move_y);
  input.firing = frame.firing;
  input.focused = frame.focused;
  input.ability_triggered = frame.ability_triggered;
  return input;
}

HostedArena::HostedArena(const shared::ArenaBootstrap& bootstrap)
    : bootstrap_(bootstrap), sim_(startArenaFromBootstrap(bootstrap)) {}

std::uint32_t HostedArena::nextInputFrame() const {
  return bootstrap_.start_frame + static_cast<std::uint32_t>(inputs_.size());
}

std::uint32_t HostedArena::garbageApplyFrame(const shared::ArenaEvent& event) const {
  return testing::garbageApplyFrame(event, bootstrap_.start_frame, sim_.garbageAttackStartupFrames());
}

bool HostedArena::scheduleGarbage(const shared::ArenaEvent& event) {
  const std::uint32_t apply = garbageApplyFrame(event);
  if (apply < nextInputFrame()) return false;
  // Apply order, arrival order among equals; never before one already applied.
  const auto position = std::upper_bound(garbage_.begin() + static_cast<std::ptrdiff_t>(garbage_applied_),
                                         garbage_.end(), apply, [this](std::uint32_t frame, const shared::ArenaEvent& queued) {
                                           return frame < garbageApplyFrame(queued);
                                         });
  garbage_.insert(position, event);
  return true;
}

bool HostedArena::step(const shared::ArenaInputFrame& input) {
  if (input.arena_id != id() || input.frame_index != nextInputFrame()) return false;
  while (garbage_applied_ < garbage_.size() && garbageApplyFrame(garbage_[garbage_applied_]) <= input.frame_index) {
    applyGarbageEvent(sim_, garbage_[garbage_applied_], bootstrap_.start_frame);
    ++garbage_applied_;
  }
  stepSim(sim_, bootstrap_, input);
  inputs_.push_back(input);
  return true;
}

std::optional<LiveGameState> HostedArena::replayTo(std::uint32_t frame) const {
  if (frame < bootstrap_.start_frame || frame > nextInputFrame()) return std::nullopt;
  LiveGameState sim = startArenaFromBootstrap(bootstrap_);
  std::size_t applied = 0;
  for (std::uint32_t f = bootstrap_.start_frame; f < frame; ++f) {
    while (applied < garbage_.size() && garbageApplyFrame(garbage_[applied]) <= f) {
      applyGarbageEvent(sim, garbage_[applied], bootstrap_.start_frame);
      ++applied;
    }
    stepSim(sim, bootstrap_, inputs_[f - bootstrap_.start_frame]);
  }
  return sim;
}

}  // namespace quorvantile::net::testing
