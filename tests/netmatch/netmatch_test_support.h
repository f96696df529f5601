#pragma once

#include <cstdint>

#include <quorvantile/shared/protocol.h>

#include "network_match.h"
#include "network_playback.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"

namespace quorvantile::testing_support {

inline shared::ArenaInputFrame inputFrame(shared::ArenaId arena_id, std::uint32_t frame_index) {
  shared::ArenaInputFrame frame;
  frame.arena_id = arena_id;
  frame.frame_index = frame_index;
  return frame;
}

// A busy but deterministic input for any frame: sweeping, firing most of the time, abilities now and then.
inline shared::ArenaInputFrame scriptedInputFrame(shared::ArenaId arena_id, std::uint32_t frame_index) {
  shared::ArenaInputFrame frame = inputFrame(arena_id, frame_index);
  frame.move_x = static_cast<std::int8_t>((frame_index / 40) % 3) - 1;
  frame.move_y = (frame_index / 70) % 2 == 0 ? -1 : 1;
  frame.firing = frame_index % 50 < 42;
  frame.focused = frame_index % 90 > 75;
  frame.ability_triggered = {frame_index % 200 == 60, frame_index % 300 == 150, frame_index % 250 == 100};
  return frame;
}

inline shared::ArenaBootstrap bootstrapFor(shared::ArenaId arena_id, std::uint64_t seed,
                                           std::uint32_t start_frame = 0) {
  shared::ArenaBootstrap bootstrap;
  bootstrap.arena_id = arena_id;
  bootstrap.random_seed = seed;
  bootstrap.start_frame = start_frame;
  bootstrap.equipped_player_abilities = {static_cast<std::uint8_t>(kDefaultPlayerAbilityLoadout[0]),
                                         static_cast<std::uint8_t>(kDefaultPlayerAbilityLoadout[1]),
                                         static_cast<std::uint8_t>(kDefaultPlayerAbilityLoadout[2])};
  return bootstrap;
}

inline LiveGameState startedArena(std::uint64_t seed) { return startArena(ArenaStart{.seed = seed}); }

// Steps two arenas alike on the scripted input for `frames` frames.
inline void stepBoth(LiveGameState& a, LiveGameState& b, std::uint32_t frames) {
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    shared::ArenaInputFrame scripted = scriptedInputFrame(0, frame);
    LiveGameInput input;
    input.move_x = scripted.move_x;
    input.move_y = scripted.move_y;
    input.firing = scripted.firing;
    input.ability_triggered = scripted.ability_triggered;
    a.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, input);
    b.update(kFixedStepSeconds, kArenaWorldWidth, kArenaWorldHeight, input);
  }
}

// The local arena a test hands a match to fly: started from the bootstrap the match names, stopped
// when the match takes its state over.
class TestArenaHost final : public LocalArenaHost {
 public:
  explicit TestArenaHost(LiveGameState& arena) : arena_(arena) {}
  LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) override {
    startArena(arena_, netplay::arenaStartOf(bootstrap));
    started_ = true;
    return arena_;
  }
  LiveGameState* localArena() override { return started_ ? &arena_ : nullptr; }
  void stopLocalArena() override { started_ = false; }

 private:
  LiveGameState& arena_;
  bool started_ = false;
};

// The owner's side of a match, as the network client plays it: the local arena starts from the
// bootstrap the match names, stops when the match takes its state over, and steps on the scripted
// input of each frame only while it is started.
class LocalArenaOwner final : public LocalArenaHost {
 public:
  explicit LocalArenaOwner(NetworkMatch& match) : match_(match) {}

  void bootstrap(const shared::ArenaBootstrap& bootstrap) { match_.handleArenaBootstrap(bootstrap, this); }
  void assign(shared::ArenaAssignment assignment) { match_.handleArenaAssignment(assignment, this); }
  void step(std::uint32_t steps) {
    for (std::uint32_t step = 0; step < steps && started_; ++step) {
      const std::uint32_t frame = match_.controlledWireFrame(arena_);
      match_.stepControlledArena(
          arena_, netplay::decodeArenaInputFrame(scriptedInputFrame(match_.views().controlledArenaId(), frame)), true);
    }
  }
  LiveGameState* local() { return started_ ? &arena_ : nullptr; }
  // The wire frame of the local arena's next step.
  std::uint32_t wireFrame() const { return match_.controlledWireFrame(arena_); }

  LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) override {
    startArena(arena_, netplay::arenaStartOf(bootstrap));
    started_ = true;
    return arena_;
  }
  LiveGameState* localArena() override { return local(); }
  void stopLocalArena() override { started_ = false; }

 private:
  NetworkMatch& match_;
  LiveGameState arena_{makeDefaultLiveGameConfig()};
  bool started_ = false;
};

}  // namespace quorvantile::testing_support
