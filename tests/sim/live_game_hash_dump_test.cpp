#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "live_game_test_support.h"

namespace quorvantile {
namespace {

using testing::makeArena;
using testing::step;

// An independent writer of the hash's byte stream, for a state whose every field is known.
class ReferenceHash {
 public:
  template <typename T>
  ReferenceHash& field(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // this machine is little-endian, as the hash is
    if (h_ == 0) {
      h_ = 0x14650fb0739d0383ull;
    }
    for (unsigned char b : bytes) {
      h_ = (h_ ^ b) * 0x100000001b3ull;
    }
    return *this;
  }
  template <typename T>
  ReferenceHash& repeat(T value, int count) {
    for (int i = 0; i < count; ++i) field(value);
    return *this;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0x14650fb0739d0383ull;
};

TEST(LiveGameHashTest, FreshArenaHashesItsFieldsInOrderAndWidth) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  ReferenceHash h;
  h.field<std::uint64_t>(1).field<std::uint64_t>(0).field(0.0f).field(0.0f);      // seed, frame, arena
  h.field<std::uint64_t>(0).field<std::uint32_t>(1).repeat<std::uint32_t>(0, 3);  // stats
  h.repeat<std::uint32_t>(0, 2);                                                  // remainder, iframes
  h.field<std::uint8_t>(0);                                                       // no pending hit
  h.field<std::uint32_t>(0).field<std::uint8_t>(0).field<std::uint8_t>(0);        // power, preset, shot
  h.field<std::uint64_t>(1).field<std::uint64_t>(1);                              // next ids
  h.field<std::uint64_t>(0).field<std::uint16_t>(0).field<std::uint8_t>(0);       // player id, archetype, faction
  h.repeat(0.0f, 5).field<std::int32_t>(1).field<std::uint32_t>(0);               // body, health, cooldown
  h.repeat<std::uint32_t>(0, 3 + 4 + 4 + 5).field<std::int32_t>(-1);              // ability timers, gap border
  h.repeat<std::uint8_t>(0, 2 + 4);                                               // focused, init, pressed
  h.repeat(0.0f, 8);                                                              // option positions
  h.field(0.0f).field(-1.0f).field(0.0f).field(-1.0f);                            // dodge, last move
  h.field<std::uint8_t>(0);                                                       // no bomb pulse
  EXPECT_EQ(arena.deterministicStateHash(), h.value());

  arena.reset(480.0f, 640.0f);
  EXPECT_NE(arena.deterministicStateHash(), h.value());
}

TEST(LiveGameHashTest, NegativeZeroHashesDifferentlyFromPositiveZero) {
  // A move of (-0, -1) leaves the ship where (0, -1) leaves it, but its velocity and last move
  // direction carry a negative zero.
  LiveGameState positive = makeArena();
  LiveGameState negative = makeArena();
  step(positive, testing::moving(0.0f, -1.0f));
  step(negative, testing::moving(-0.0f, -1.0f));
  ASSERT_EQ(positive.player().body.velocity.x, negative.player().body.velocity.x);
  ASSERT_TRUE(std::signbit(negative.player().body.velocity.x));
  EXPECT_NE(positive.deterministicStateHash(), negative.deterministicStateHash());
}

TEST(LiveGameHashTest, SameInputsGiveSameHashesAndOneChangedInputDivergesFromThatFrame) {
  LiveGameState a = makeArena(42);
  LiveGameState b = makeArena(42);
  LiveGameState c = makeArena(42);
  for (int frame = 0; frame < 600; ++frame) {
    LiveGameInput input = testing::moving(frame % 90 < 45 ? 1.0f : -1.0f, frame % 200 < 100 ? -0.5f : 0.5f);
    input.firing = frame % 7 != 0;
    LiveGameInput changed = input;
    if (frame == 300) {
      changed.ability_triggered[2] = true;  // attack boost
    }
    step(a, input);
    step(b, input);
    step(c, changed);
    ASSERT_EQ(a.deterministicStateHash(), b.deterministicStateHash()) << frame;
    ASSERT_EQ(a.deterministicStateDump(), b.deterministicStateDump()) << frame;
    if (frame < 300) {
      ASSERT_EQ(a.deterministicStateHash(), c.deterministicStateHash()) << frame;
    } else {
      ASSERT_NE(a.deterministicStateHash(), c.deterministicStateHash()) << frame;
    }
  }
}

// A snapshot of a busy arena (bullet patterns, garbage emitters, enemies) goes on exactly as the arena
// does on the same inputs, and is its own: stepping it leaves the arena as it was.
TEST(LiveGameHashTest, ASnapshotGoesOnFrameByFrameAsTheArenaDoesAndIsItsOwn) {
  LiveGameState arena = testing::makeBusyArena(7, pattern::Preset::OrbitSplit, 500);
  ASSERT_FALSE(arena.projectiles().empty());
  LiveGameState copy = arena.snapshot();
  EXPECT_EQ(copy.deterministicStateDump(), arena.deterministicStateDump());
  const std::string before = arena.deterministicStateDump();
  LiveGameState stepped_alone = arena.snapshot();
  step(stepped_alone, testing::busyInput(500), 30);
  EXPECT_EQ(arena.deterministicStateDump(), before);
  for (int frame = 500; frame < 900; ++frame) {
    step(arena, testing::busyInput(frame));
    step(copy, testing::busyInput(frame));
    ASSERT_EQ(copy.deterministicStateHash(), arena.deterministicStateHash()) << frame;
  }
}

// A busy arena copied into one that held another arena (none of its own patterns, another seed further
// on with the same patterns, other patterns) makes it the same arena as a snapshot would: it goes on
// frame by frame as the source does, and each is its own.
TEST(LiveGameHashTest, ACopyIntoAnotherArenaGoesOnFrameByFrameAsTheSourceDoesAndIsItsOwn) {
  struct Case {
    const char* held;
    std::uint64_t seed;
    pattern::Preset preset;
    int frames;
  };
  for (const Case& held : {Case{"a fresh arena without patterns", 3, pattern::Preset::Off, 0},
                           Case{"another seed further on", 11, pattern::Preset::OrbitSplit, 700},
                           Case{"other patterns", 5, pattern::Preset::FanVortex, 200}}) {
    SCOPED_TRACE(held.held);
    LiveGameState source = testing::makeBusyArena(7, pattern::Preset::OrbitSplit, 500);
    LiveGameState target = testing::makeBusyArena(held.seed, held.preset, held.frames);
    source.copyInto(target);
    EXPECT_EQ(target.deterministicStateDump(), source.deterministicStateDump());
    for (int frame = 500; frame < 800; ++frame) {
      step(source, testing::busyInput(frame));
      step(target, testing::busyInput(frame));
      ASSERT_EQ(target.deterministicStateHash(), source.deterministicStateHash()) << frame;
    }
    // Each goes on alone without moving the other, pattern runtime and random stream included: the
    // target, once the source has gone on, still steps as its snapshot taken before does.
    const std::string source_before = source.deterministicStateDump();
    step(target, testing::moving(-1.0f, 1.0f), 30);
    EXPECT_EQ(source.deterministicStateDump(), source_before);
    LiveGameState target_before = target.snapshot();
    step(source, testing::firing(), 30);
    for (int frame = 830; frame < 900; ++frame) {
      step(target, testing::busyInput(frame));
      step(target_before, testing::busyInput(frame));
      ASSERT_EQ(target.deterministicStateHash(), target_before.deterministicStateHash()) << frame;
    }
  }
}

// The whole dump of an arena that has not run a frame yet. Only the arena size, the ship and the
// wave timers differ between a constructed arena and a reset one.
std::string dumpBeforeFirstUpdate(const LiveGameState& arena, const std::string& arena_size, const std::string& player,
                                  const std::string& spawn_timers) {
  return "frame=0 seed=1 hash=" + std::to_string(arena.deterministicStateHash()) + " arena=(" + arena_size +
         ")\n"
         "stats score=0 rank=1 kills=0 graze=0 hits=0 passive=0 player_iframes=0 pending_hit=0 attack_power=0\n"
         "player " +
         player +
         "\n"
         "abilities focused=0 primary_shot=0 dodge=0 boost=0 garbage_cd=0 invuln=0 gap_window=0 gap_pending=-1 "
         "options_initialized=0\n"
         "cooldowns slot0=0 slot1=0 slot2=0\n"
         "option_fire opt0=0 opt1=0 opt2=0 opt3=0\n"
         "option_cycles opt0=0 opt1=0 opt2=0 opt3=0\n"
         "option_pos opt0=(0.000,0.000) opt1=(0.000,0.000) opt2=(0.000,0.000) opt3=(0.000,0.000)\n"
         "scheduled_garbage count=0\n"
         "spawn_timers " +
         spawn_timers +
         "\n"
         "pending_enemy_spawns count=0\n"
         "enemies count=0\n"
         "emitters count=0\n"
         "spawn_indicators count=0\n"
         "pickups count=0\n"
         "bomb inactive\n"
         "projectiles count=0";
}

TEST(LiveGameDumpTest, DumpOfResetArena) {
  LiveGameState arena = makeArena(1);
  std::mt19937 reference(1u);
  const std::uint32_t delay = std::uniform_int_distribution<std::uint32_t>(228, 288)(reference);
  EXPECT_EQ(arena.deterministicStateDump(),
            dumpBeforeFirstUpdate(arena, "480.000,640.000",
                                  "id=1 archetype=0 pos=(240.000,524.800) vel=(0.000,0.000) hp=1 weapon_cd=0",
                                  "count=1\n  rule=0 remaining=" + std::to_string(delay)));
}

// A program that sets a global locale with a decimal comma and digit grouping must still get the
// same dump: dumps are compared between clients and the server.
TEST(LiveGameDumpTest, DumpIgnoresTheGlobalLocale) {
  struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  LiveGameState arena = makeArena(1);
  step(arena, testing::firing(), 1200);
  const std::string classic_dump = arena.deterministicStateDump();
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  const std::string dump_under_comma_locale = arena.deterministicStateDump();
  std::locale::global(previous);
  EXPECT_NE(classic_dump.find("frame=1200 "), std::string::npos);
  EXPECT_EQ(dump_under_comma_locale, classic_dump);
}

TEST(LiveGameDumpTest, DumpOfConstructedArenaBeforeAnyUpdate) {
  LiveGameState arena(makeDefaultLiveGameConfig());
  EXPECT_EQ(arena.deterministicStateDump(),
            dumpBeforeFirstUpdate(arena, "0.000,0.000",
                                  "id=0 archetype=0 pos=(0.000,0.000) vel=(0.000,0.000) hp=1 weapon_cd=0", "count=0"));
}

TEST(LiveGameDumpTest, PendingHitLineFollowsTheStatsWhileAHitWaits) {
  LiveGameState arena = makeArena(31);
  ASSERT_GE(testing::stepToContact(arena), 0);
  const ActorInstance& ship = arena.player();
  std::ostringstream line;
  line << std::fixed << std::setprecision(3) << " attack_power=" << arena.playerAttackPowerValue()
       << "\npending_player_hit pos=(" << ship.body.position.x << ',' << ship.body.position.y
       << ") radius=12.000 remaining=12\nplayer id=1 ";
  EXPECT_NE(arena.deterministicStateDump().find(line.str()), std::string::npos) << arena.deterministicStateDump();
  step(arena);
  EXPECT_NE(arena.deterministicStateDump().find(") radius=12.000 remaining=11\nplayer id=1 "), std::string::npos);
}

TEST(LiveGameDumpTest, DumpListsProjectilesBombAndPendingHit) {
  LiveGameState arena = makeArena(1);
  LiveGameInput input = testing::triggering(1);  // slot 1 holds the bomb; option 1 stays silent
  input.firing = true;
  step(arena, input);
  const std::string dump = arena.deterministicStateDump();
  EXPECT_NE(dump.find("\nbomb origin=(240.000,524.800) radius=5.333 prev_radius=0.000 max_radius=640.000 age=1/120"),
            std::string::npos)
      << dump;
  EXPECT_EQ(dump.find("bomb inactive"), std::string::npos);
  EXPECT_NE(dump.find("\nprojectiles count=4\n  id=1 archetype=0 faction=0 pos=(240.000,"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" option=1 shot=0 src_emitter=0 active=1 pattern=0"), std::string::npos);
  EXPECT_EQ(dump.find("pending_player_hit"), std::string::npos);
}

}  // namespace
}  // namespace quorvantile
