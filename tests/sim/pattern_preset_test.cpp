// Preset names, parsing and the built-in bullet-pattern graphs.

#include "pattern_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvantile::pattern {
namespace {

// Values 0 to 3 have their own names; every other value tested, including 4 and 255, is named
// "off".
TEST(PatternPresets, Names) {
  struct Case {
    std::uint8_t value;
    std::string_view name;
  };
  for (const Case& c : {Case{0, "off"}, Case{1, "fan_vortex"}, Case{2, "orbit_split"}, Case{3, "drift_sandbox"},
                        Case{4, "off"}, Case{9, "off"}, Case{255, "off"}}) {
    EXPECT_EQ(presetName(static_cast<Preset>(c.value)), c.name) << int{c.value};
  }
}

// Only the exact lowercase names parse, with no trimming, case folding or numeric form. A failed
// parse returns false and leaves the output untouched, which is why every failing case still
// expects DriftSandbox. The final check shows that a success overwrites a different earlier value.
TEST(PatternPresets, ParsingIsExact) {
  struct Case {
    std::string_view text;
    bool parsed;
    Preset preset;
  };
  for (const Case& c : {
           Case{"off", true, Preset::Off},
           Case{"fan_vortex", true, Preset::FanVortex},
           Case{"orbit_split", true, Preset::OrbitSplit},
           Case{"drift_sandbox", true, Preset::DriftSandbox},
           Case{"Fan_Vortex", false, Preset::DriftSandbox},
           Case{" off", false, Preset::DriftSandbox},
           Case{"off ", false, Preset::DriftSandbox},
           Case{"fanvortex", false, Preset::DriftSandbox},
           Case{"", false, Preset::DriftSandbox},
           Case{"1", false, Preset::DriftSandbox},
       }) {
    Preset preset = Preset::DriftSandbox;
    EXPECT_EQ(parsePreset(c.text, preset), c.parsed) << "'" << c.text << "'";
    EXPECT_EQ(preset, c.preset) << "'" << c.text << "'";
  }
  Preset preset = Preset::OrbitSplit;
  EXPECT_TRUE(parsePreset("off", preset));
  EXPECT_EQ(preset, Preset::Off);
}

// At every rank tested, Off and values outside the three presets yield nullptr. Each real preset
// yields a runtime named after it, with zero difficulty bias and no sub emitters.
TEST(PatternPresets, MakeRuntime) {
  for (const std::uint32_t rank : {0u, 1u, 255u}) {
    EXPECT_EQ(makeRuntime(Preset::Off, rank), nullptr);
    EXPECT_EQ(makeRuntime(static_cast<Preset>(4), rank), nullptr);
    EXPECT_EQ(makeRuntime(static_cast<Preset>(200), rank), nullptr);
    for (const Preset preset : {Preset::FanVortex, Preset::OrbitSplit, Preset::DriftSandbox}) {
      const std::unique_ptr<Runtime> runtime = makeRuntime(preset, rank);
      ASSERT_NE(runtime, nullptr);
      EXPECT_EQ(runtime->name(), presetName(preset));
      EXPECT_EQ(runtime->graph().difficulty_bias, 0.0f);
      EXPECT_TRUE(runtime->graph().sub_emitters.empty());
    }
  }
}

// The ring size is 4 for both rank 0 and rank 1, rises with rank, and stays at 16 from rank 55 on,
// even at rank 100000. Both orbit emitters share it in every case.
TEST(PatternPresets, OrbitSplitRingSizeGrowsWithRank) {
  struct Case {
    std::uint32_t rank;
    std::uint32_t ring;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{2, 6}, Case{3, 7}, Case{10, 10}, Case{54, 15}, Case{55, 16},
                        Case{255, 16}, Case{100000, 16}}) {
    const Graph graph = makePresetGraph(Preset::OrbitSplit, c.rank);
    ASSERT_EQ(graph.emitters.size(), 2u);
    EXPECT_EQ(graph.emitters[0].shot_count, c.ring) << c.rank;
    EXPECT_EQ(graph.emitters[1].shot_count, c.ring) << c.rank;
  }
  // The other presets ignore the rank.
  EXPECT_EQ(makePresetGraph(Preset::FanVortex, 1).emitters[0].shot_count,
            makePresetGraph(Preset::FanVortex, 255).emitters[0].shot_count);
}

// Every value of the FanVortex graph is pinned, so a change to that preset needs the matching
// change here.
TEST(PatternPresets, FanVortexGraph) {
  const Graph graph = makePresetGraph(Preset::FanVortex, 1);
  ASSERT_EQ(graph.signals.size(), 1u);
  EXPECT_EQ(graph.signals[0].type, SignalNode::Type::Sine);
  EXPECT_EQ(graph.signals[0].b, 0.95f);
  EXPECT_EQ(graph.signals[0].c, 0.16f);
  EXPECT_EQ(graph.signals[0].a, 0.0f);
  EXPECT_EQ(graph.signals[0].d, 0.0f);
  EXPECT_EQ(graph.signals[0].hold_frames, 1u);
  ASSERT_EQ(graph.emitters.size(), 1u);
  const EmitterNode& fan = graph.emitters[0];
  EXPECT_EQ(fan.period_frames, 3u);
  EXPECT_EQ(fan.phase_offset, 0u);
  EXPECT_EQ(fan.probability, 1.0f);
  EXPECT_TRUE(fan.cycle_mask.empty());
  EXPECT_EQ(fan.shot_count, 9u);
  EXPECT_EQ(fan.symmetry_count, 1u);
  EXPECT_EQ(fan.position_source, PositionSourceType::StaticPoint);
  EXPECT_EQ(fan.anchor_id, -1);
  EXPECT_EQ(fan.speed_mode, SpeedMode::Fixed);
  EXPECT_EQ(fan.speed_b, 145.0f);
  EXPECT_EQ(fan.speed_signal_id, -1);
  EXPECT_EQ(fan.projectile_radius, 6.0f);
  EXPECT_EQ(fan.tag, 1u);
  EXPECT_EQ(fan.field_sensitivity, 1.0f);
  EXPECT_EQ(fan.warmup_frames, 0u);
  EXPECT_EQ(fan.action_delay_frames, 0u);
  EXPECT_EQ(fan.angle_mode, AngleMode::Fan);
  EXPECT_EQ(fan.base_angle, 1.5707964f);
  EXPECT_EQ(fan.spread, 1.2f);
  // angle_signal_id 0 names the graph's only signal, the sine above, so that signal steers the
  // nine-shot fan.
  EXPECT_EQ(fan.angle_signal_id, 0);
  EXPECT_EQ(fan.speed_a, 145.0f);
  EXPECT_EQ(fan.static_point.x, 240.0f);
  EXPECT_EQ(fan.static_point.y, 96.0f);
  EXPECT_EQ(fan.projectile_visual, ProjectileVisualKind::Orb);
  EXPECT_EQ(fan.sub_emitter_id, -1);
  ASSERT_EQ(graph.fields.size(), 2u);
  EXPECT_EQ(graph.fields[0].type, FieldNode::Type::Vortex);
  EXPECT_EQ(graph.fields[0].strength, 95.0f);
  EXPECT_EQ(graph.fields[0].radius, 420.0f);
  EXPECT_EQ(graph.fields[0].center.x, 240.0f);
  EXPECT_EQ(graph.fields[0].center.y, 280.0f);
  EXPECT_EQ(graph.fields[0].position_source, PositionSourceType::StaticPoint);
  // The uniform field acts through its vector; its strength 0 and radius 1 are pinned as well.
  EXPECT_EQ(graph.fields[1].type, FieldNode::Type::Uniform);
  EXPECT_EQ(graph.fields[1].vector.x, 6.0f);
  EXPECT_EQ(graph.fields[1].vector.y, 10.0f);
  EXPECT_EQ(graph.fields[1].strength, 0.0f);
  EXPECT_EQ(graph.fields[1].radius, 1.0f);
  EXPECT_TRUE(graph.regions.empty());
  EXPECT_TRUE(graph.transforms.empty());
  EXPECT_TRUE(graph.anchors.empty());
}

// The two anchors share centre (240, 170) and radius 100 but start half a turn apart with angular
// velocities of opposite sign. Each ring emitter is bound to the anchor with its own index.
TEST(PatternPresets, OrbitSplitGraph) {
  const Graph graph = makePresetGraph(Preset::OrbitSplit, 1);
  ASSERT_EQ(graph.anchors.size(), 2u);
  for (const OrbitAnchorNode& anchor : graph.anchors) {
    EXPECT_EQ(anchor.center.x, 240.0f);
    EXPECT_EQ(anchor.center.y, 170.0f);
    EXPECT_EQ(anchor.radius, 100.0f);
  }
  EXPECT_EQ(graph.anchors[0].initial_phase, 0.0f);
  EXPECT_EQ(graph.anchors[0].angular_velocity, 11.9f);
  EXPECT_EQ(graph.anchors[1].angular_velocity, -14.7f);
  EXPECT_EQ(graph.anchors[1].initial_phase, 3.1415927f);
  for (std::int32_t i = 0; i < 2; ++i) {
    const EmitterNode& ring = graph.emitters[static_cast<std::size_t>(i)];
    EXPECT_EQ(ring.anchor_id, i);
    EXPECT_EQ(ring.position_source, PositionSourceType::OrbitAnchor);
    EXPECT_EQ(ring.angle_mode, AngleMode::Ring);
    EXPECT_EQ(ring.period_frames, 5u);
    EXPECT_EQ(ring.phase_offset, 0u);
    EXPECT_EQ(ring.probability, 1.0f);
    EXPECT_TRUE(ring.cycle_mask.empty());
    EXPECT_EQ(ring.symmetry_count, 1u);
    EXPECT_EQ(ring.base_angle, 0.0f);
    EXPECT_EQ(ring.spread, 6.2831855f);
    EXPECT_EQ(ring.speed_mode, SpeedMode::Fixed);
    EXPECT_EQ(ring.speed_a, 95.0f);
    EXPECT_EQ(ring.speed_b, 95.0f);
    EXPECT_EQ(ring.angle_signal_id, -1);
    EXPECT_EQ(ring.projectile_radius, 6.0f);
    EXPECT_EQ(ring.projectile_visual, ProjectileVisualKind::Orb);
    EXPECT_EQ(ring.tag, 1u);
    EXPECT_EQ(ring.field_sensitivity, 1.0f);
    EXPECT_EQ(ring.sub_emitter_id, -1);
  }
  // Tag-1 ring bullets entering the region at (240, 300) split into three tag-2 children, which
  // the tag filter on the region and transform then leaves alone.
  ASSERT_EQ(graph.transforms.size(), 1u);
  EXPECT_EQ(graph.transforms[0].type, TransformNode::Type::Split);
  EXPECT_EQ(graph.transforms[0].required_tag, 1u);
  EXPECT_TRUE(graph.transforms[0].filter_by_tag);
  EXPECT_EQ(graph.transforms[0].spread, 0.9f);
  EXPECT_EQ(graph.transforms[0].child_count, 3u);
  EXPECT_EQ(graph.transforms[0].speed_multiplier, 1.15f);
  EXPECT_EQ(graph.transforms[0].child_tag, 2u);
  ASSERT_EQ(graph.regions.size(), 1u);
  EXPECT_EQ(graph.regions[0].center.x, 240.0f);
  EXPECT_EQ(graph.regions[0].center.y, 300.0f);
  EXPECT_EQ(graph.regions[0].required_tag, 1u);
  EXPECT_TRUE(graph.regions[0].filter_by_tag);
  EXPECT_EQ(graph.regions[0].radius, 90.0f);
  EXPECT_EQ(graph.regions[0].trigger_bit, 0u);
  EXPECT_EQ(graph.regions[0].transform_id, 0);
  EXPECT_TRUE(graph.fields.empty());
  EXPECT_TRUE(graph.signals.empty());
}

// A noise signal held for 60 frames feeds the rain emitter's angle. The rain emitter fires three
// random-interval arrowheads from a line segment with probability 0.72, at speeds between 70 and
// 160.
TEST(PatternPresets, DriftSandboxGraph) {
  const Graph graph = makePresetGraph(Preset::DriftSandbox, 1);
  ASSERT_EQ(graph.signals.size(), 1u);
  EXPECT_EQ(graph.signals[0].type, SignalNode::Type::Noise);
  EXPECT_EQ(graph.signals[0].hold_frames, 60u);
  EXPECT_EQ(graph.signals[0].a, -0.95f);
  EXPECT_EQ(graph.signals[0].b, 0.95f);
  ASSERT_EQ(graph.emitters.size(), 1u);
  const EmitterNode& rain = graph.emitters[0];
  EXPECT_EQ(rain.period_frames, 2u);
  EXPECT_EQ(rain.phase_offset, 0u);
  EXPECT_EQ(rain.probability, 0.72f);
  EXPECT_TRUE(rain.cycle_mask.empty());
  EXPECT_EQ(rain.shot_count, 3u);
  EXPECT_EQ(rain.symmetry_count, 1u);
  EXPECT_EQ(rain.position_source, PositionSourceType::LineSegment);
  EXPECT_EQ(rain.line_start.x, 60.0f);
  EXPECT_EQ(rain.line_start.y, 96.0f);
  EXPECT_EQ(rain.line_end.x, 420.0f);
  EXPECT_EQ(rain.line_end.y, 156.0f);
  EXPECT_EQ(rain.angle_mode, AngleMode::RandomInterval);
  EXPECT_EQ(rain.base_angle, 1.5707964f);
  EXPECT_EQ(rain.spread, 1.4f);
  EXPECT_EQ(rain.angle_signal_id, 0);
  EXPECT_EQ(rain.speed_mode, SpeedMode::UniformRange);
  EXPECT_EQ(rain.speed_a, 70.0f);
  EXPECT_EQ(rain.speed_b, 160.0f);
  EXPECT_EQ(rain.projectile_radius, 6.0f);
  EXPECT_EQ(rain.projectile_visual, ProjectileVisualKind::Arrowhead);
  EXPECT_EQ(rain.tag, 3u);
  EXPECT_EQ(rain.field_sensitivity, 1.0f);
  EXPECT_EQ(rain.sub_emitter_id, -1);
  ASSERT_EQ(graph.fields.size(), 2u);
  EXPECT_EQ(graph.fields[0].type, FieldNode::Type::Uniform);
  EXPECT_EQ(graph.fields[0].vector.x, 12.0f);
  EXPECT_EQ(graph.fields[0].vector.y, 18.0f);
  EXPECT_EQ(graph.fields[1].type, FieldNode::Type::Radial);
  EXPECT_EQ(graph.fields[1].center.x, 240.0f);
  EXPECT_EQ(graph.fields[1].center.y, 280.0f);
  EXPECT_EQ(graph.fields[1].strength, 70.0f);
  EXPECT_FALSE(graph.fields[1].inward);
  EXPECT_EQ(graph.fields[1].radius, 300.0f);
  // The flip region filters on tag 3, the rain's own tag, so rain bullets reaching it have their
  // field sensitivity negated; runPreset counts those in flipped.
  ASSERT_EQ(graph.transforms.size(), 1u);
  EXPECT_EQ(graph.transforms[0].type, TransformNode::Type::FlipFieldSensitivity);
  EXPECT_EQ(graph.transforms[0].required_tag, 3u);
  EXPECT_TRUE(graph.transforms[0].filter_by_tag);
  EXPECT_EQ(graph.transforms[0].speed_multiplier, 1.0f);
  ASSERT_EQ(graph.regions.size(), 1u);
  EXPECT_EQ(graph.regions[0].center.x, 240.0f);
  EXPECT_EQ(graph.regions[0].center.y, 320.0f);
  EXPECT_EQ(graph.regions[0].radius, 100.0f);
  EXPECT_EQ(graph.regions[0].trigger_bit, 0u);
  EXPECT_EQ(graph.regions[0].transform_id, 0);
  EXPECT_EQ(graph.regions[0].required_tag, 3u);
  EXPECT_TRUE(graph.regions[0].filter_by_tag);
  EXPECT_TRUE(graph.anchors.empty());
}

// Drives a preset the way the arena does (without collisions): volleys, field steering,
// movement, numbering, regions, and removal of dead or departed projectiles.
struct PresetRun {
  // Largest projectile count seen after a frame's removals.
  std::size_t most_live = 0;
  // Number of projectiles runPreset has numbered, covering spawns from both phases.
  std::size_t spawned = 0;
  // Split parents seen inactive with kFlagSplitApplied. Their zero lifetime removes them in the
  // same frame, so each split counts once.
  std::size_t splits = 0;
  // Sum over frames of projectiles with negative sensitivity, so one flipped bullet counts once
  // for every frame it survives.
  std::size_t flipped = 0;
  // Projectiles still present after the final frame.
  std::vector<ProjectileInstance> last;
};

// The fixed seed 7 makes every run repeatable.
PresetRun runPreset(Preset preset, std::uint32_t rank, std::uint64_t frames) {
  const std::unique_ptr<Runtime> runtime = makeRuntime(preset, rank);
  std::mt19937 rng{7};
  std::vector<ProjectileInstance> projectiles;
  const LiveVec2 player{240.0f, 524.8f};
  std::uint64_t next_id = 1;
  PresetRun run;
  // Spawns arrive with id 0, so any zero id is new: it takes the next id, starting from 1, and
  // counts as spawned. Numbering before postIntegrate gives split children a nonzero parent id.
  const auto number = [&] {
    for (ProjectileInstance& p : projectiles) {
      if (p.id == 0) {
        p.id = next_id++;
        ++run.spawned;
      }
    }
  };
  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    // The 480 × 640 playfield passed here is the same area the removal below tests against.
    runtime->beginFrame(frame, testing::kStep, 480.0f, 640.0f, player, rng, projectiles);
    // Lifetime ticks down, the field scaled by field_sensitivity updates the velocity, and the
    // already updated velocity moves the body. Age then advances one frame. Bullets spawned by
    // beginFrame move in their first frame.
    for (ProjectileInstance& p : projectiles) {
      p.lifetime_seconds -= testing::kStep;
      const LiveVec2 f = runtime->sampleField(p);
      p.body.velocity.x = p.field_sensitivity * f.x * testing::kStep + p.body.velocity.x;
      p.body.velocity.y = p.body.velocity.y + f.y * p.field_sensitivity * testing::kStep;
      p.body.position.x = p.body.velocity.x * testing::kStep + p.body.position.x;
      p.body.position.y = p.body.position.y + p.body.velocity.y * testing::kStep;
      p.age_frames += 1;
    }
    number();
    runtime->postIntegrate(frame, testing::kStep, 480.0f, 640.0f, player, rng, projectiles);
    number();
    for (const ProjectileInstance& p : projectiles) {
      run.splits += (p.flags & kFlagSplitApplied) != 0 && !p.active ? 1 : 0;
      run.flipped += p.field_sensitivity < 0.0f ? 1 : 0;
    }
    // A projectile is dropped when its lifetime runs out or its whole disc lies past any edge, so
    // a bullet still touching the border stays.
    std::erase_if(projectiles, [](const ProjectileInstance& p) {
      return p.lifetime_seconds <= 0.0f || p.body.position.x + p.body.radius < 0.0f ||
             p.body.position.x - p.body.radius > 480.0f || p.body.position.y + p.body.radius < 0.0f ||
             p.body.position.y - p.body.radius > 640.0f;
    });
    run.most_live = std::max(run.most_live, projectiles.size());
  }
  run.last = projectiles;
  return run;
}

// For each case no projectiles appear before the volley's frame, so each preset's first volley
// falls on its period. FanVortex adds nine at frame 3. OrbitSplit adds two rings of the rank's
// size at frame 5: 4 + 4 at rank 1 and 10 + 10 at rank 10.
TEST(PatternPresets, FirstVolleys) {
  struct Case {
    Preset preset;
    std::uint32_t rank;
    std::uint64_t first_frame;
    std::size_t volley;
  };
  for (const Case& c :
       {Case{Preset::FanVortex, 1, 3, 9}, Case{Preset::OrbitSplit, 1, 5, 8}, Case{Preset::OrbitSplit, 10, 5, 20}}) {
    const std::unique_ptr<Runtime> runtime = makeRuntime(c.preset, c.rank);
    std::mt19937 rng{1};
    std::vector<ProjectileInstance> projectiles;
    for (std::uint64_t frame = 0; frame < c.first_frame; ++frame) {
      runtime->beginFrame(frame, testing::kStep, 480.0f, 640.0f, {240.0f, 500.0f}, rng, projectiles);
    }
    EXPECT_TRUE(projectiles.empty()) << presetName(c.preset);
    runtime->beginFrame(c.first_frame, testing::kStep, 480.0f, 640.0f, {240.0f, 500.0f}, rng, projectiles);
    EXPECT_EQ(projectiles.size(), c.volley) << presetName(c.preset) << " rank " << c.rank;
  }
}

// At rank 255 the orbit rings hold 16 shots each. The child check needs a surviving tag-2
// projectile with a nonzero parent id, which relies on runPreset numbering parents before
// postIntegrate.
TEST(PatternPresets, EachPresetShowsItsBehaviour) {
  const PresetRun fan = runPreset(Preset::FanVortex, 1, 600);
  EXPECT_EQ(fan.spawned, 9u * 199u);  // frames 3, 6, ..., 597
  EXPECT_GT(fan.most_live, 300u);

  const PresetRun orbit = runPreset(Preset::OrbitSplit, 255, 600);
  EXPECT_GT(orbit.splits, 0u);
  bool has_children = false;
  for (const ProjectileInstance& p : orbit.last) {
    has_children = has_children || (p.tag == 2 && p.parent_id != 0);
  }
  EXPECT_TRUE(has_children);

  const PresetRun drift = runPreset(Preset::DriftSandbox, 1, 600);
  EXPECT_GT(drift.flipped, 0u);
  // About 72% of 299 slots fire three arrowheads each.
  EXPECT_GT(drift.spawned, 3u * 150u);
  EXPECT_LT(drift.spawned, 3u * 280u);
}

}  // namespace
}  // namespace quorvantile::pattern
