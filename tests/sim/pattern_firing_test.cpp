// Volleys, angle and speed sampling, force fields, trigger regions, transforms and sub-emitters
// of the bullet-pattern runtime.

#include "pattern_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvantile::pattern {
namespace {

using testing::graphWithEmitter;
using testing::Harness;
using testing::patternProjectile;
using testing::simpleEmitter;

// Heading of the velocity in radians. atan2 puts it in [-pi, pi], so expectations outside that
// range must go through angleGap.
float directionOf(const ProjectileInstance& projectile) {
  return std::atan2(projectile.body.velocity.y, projectile.body.velocity.x);
}

// Difference of two headings, ignoring whole turns.
float angleGap(float a, float b) { return std::fabs(std::remainder(a - b, 6.2831855f)); }

// Speed as the velocity's length, so a speed expectation holds for any heading.
float speedOf(const ProjectileInstance& projectile) { return std::sqrt(projectile.body.velocity.lengthSquared()); }

// Fires the emitter's first volley (period 1 fires on frame 1) and returns its projectiles.
std::vector<ProjectileInstance> firstVolley(const Graph& graph, LiveVec2 player = {240.0f, 520.0f}) {
  // A fresh harness per call, so no projectiles from an earlier volley carry over.
  Harness harness{graph};
  harness.player = player;
  // Frame 0 runs first and spawns nothing, as BeginFrameSpawnsBeforePostIntegrateSpawns expects,
  // so the list returned is exactly the frame 1 volley.
  harness.begin(0);
  harness.begin(1);
  return harness.projectiles;
}

// Each case changes only the angle mode, shot count and spread, and the expected angles show how
// each mode places its shots around base 0.5. Fan centres the spread on the base (0.5 ± 0.5). Ring
// divides the spread by the shot count, so four shots sit 2pi / 4 = pi/2 apart. PlayerAim adds the
// base to the aim at the player, pi/2 here, and fans around the result (2.0708 ± 0.5). PlayerAim
// with zero shots still fires one, while Fan with zero fires none.
TEST(PatternFiring, AngleModes) {
  struct Case {
    const char* name;
    AngleMode mode;
    std::uint32_t shots;
    float spread;
    std::vector<float> angles;
  };
  const float base = 0.5f;
  const LiveVec2 origin{100.0f, 50.0f};
  const LiveVec2 player{100.0f, 250.0f};  // straight below the emitter: aim pi/2
  // Angles such as 0.5 + 4.712389 lie beyond pi, where atan2 reports them a full turn lower; the
  // remainder in angleGap absorbs that.
  for (const Case& c : {
           Case{"fixed", AngleMode::Fixed, 3, 1.0f, {0.5f, 0.5f, 0.5f}},
           Case{"fan of one", AngleMode::Fan, 1, 1.0f, {0.5f}},
           Case{"fan", AngleMode::Fan, 3, 1.0f, {0.0f, 0.5f, 1.0f}},
           Case{"ring", AngleMode::Ring, 4, 6.2831855f, {0.5f, 0.5f + 1.5707964f, 0.5f + 3.1415927f, 0.5f + 4.712389f}},
           Case{"aim with no shots", AngleMode::PlayerAim, 0, 1.0f, {1.5707964f + 0.5f}},
           Case{"aim of one", AngleMode::PlayerAim, 1, 1.0f, {1.5707964f + 0.5f}},
           Case{"aimed fan", AngleMode::PlayerAim, 3, 1.0f, {1.5707964f, 2.0707964f, 2.5707964f}},
           Case{"fan of none", AngleMode::Fan, 0, 1.0f, {}},
       }) {
    EmitterNode emitter = simpleEmitter(1);
    emitter.angle_mode = c.mode;
    emitter.shot_count = c.shots;
    emitter.spread = c.spread;
    emitter.base_angle = base;
    emitter.static_point = origin;
    const std::vector<ProjectileInstance> volley = firstVolley(graphWithEmitter(emitter), player);
    ASSERT_EQ(volley.size(), c.angles.size()) << c.name;
    for (std::size_t i = 0; i < volley.size(); ++i) {
      EXPECT_LT(angleGap(directionOf(volley[i]), c.angles[i]), 1e-4f) << c.name << " shot " << i;
      // Every mode keeps the speed at 100 and spawns each shot exactly on the static point.
      EXPECT_NEAR(speedOf(volley[i]), 100.0f, 1e-3f) << c.name;
      EXPECT_EQ(volley[i].body.position.x, origin.x);
      EXPECT_EQ(volley[i].body.position.y, origin.y);
    }
  }
}

// RandomInterval spreads the headings across base ± spread/2, here 1.0 ± 0.3, so every heading
// must fall in [0.7, 1.3).
TEST(PatternFiring, RandomIntervalStaysInsideSpread) {
  EmitterNode emitter = simpleEmitter(1);
  emitter.angle_mode = AngleMode::RandomInterval;
  emitter.shot_count = 40;
  emitter.base_angle = 1.0f;
  emitter.spread = 0.6f;
  Harness harness{graphWithEmitter(emitter)};
  harness.begin(0);
  // Copying the generator before frame 1 lets drawsBetween measure only the draws that volley
  // consumed.
  const std::mt19937 before = harness.rng;
  harness.begin(1);
  EXPECT_EQ(testing::drawsBetween(before, harness.rng), 40);  // one draw per angle
  ASSERT_EQ(harness.projectiles.size(), 40u);
  for (const ProjectileInstance& projectile : harness.projectiles) {
    EXPECT_GE(directionOf(projectile), 0.7f - 1e-5f);
    EXPECT_LT(directionOf(projectile), 1.3f + 1e-5f);
  }
}

// A fan of two over spread 0.4 gives -0.2 and 0.2. Symmetry 3 repeats that pair at steps of 2pi/3,
// giving six headings in copy order. Six draws for six projectiles show that fan angles draw
// nothing and that each projectile draws its own speed.
TEST(PatternFiring, SymmetryCopiesEveryAngleWithOneSpeedDrawPerProjectile) {
  EmitterNode emitter = simpleEmitter(1);
  emitter.angle_mode = AngleMode::Fan;
  emitter.shot_count = 2;
  emitter.spread = 0.4f;
  emitter.base_angle = 0.0f;
  emitter.symmetry_count = 3;
  emitter.symmetry_angle_step = 2.0943952f;
  emitter.speed_mode = SpeedMode::UniformRange;
  emitter.speed_a = 160.0f;  // reversed bounds still mean 70..160
  emitter.speed_b = 70.0f;
  Harness harness{graphWithEmitter(emitter)};
  harness.begin(0);
  const std::mt19937 before = harness.rng;
  harness.begin(1);
  EXPECT_EQ(testing::drawsBetween(before, harness.rng), 6);
  ASSERT_EQ(harness.projectiles.size(), 6u);
  // Each pair is the previous pair plus 2.0943952, for example 0.2 + 2 × 2.0943952 = 4.3887903,
  // and the two headings of a copy stay adjacent.
  const std::vector<float> expected{-0.2f, 0.2f, 1.8943952f, 2.2943952f, 3.9887903f, 4.3887903f};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_LT(angleGap(directionOf(harness.projectiles[i]), expected[i]), 1e-4f) << i;
    EXPECT_GE(speedOf(harness.projectiles[i]), 70.0f - 1e-3f);
    EXPECT_LE(speedOf(harness.projectiles[i]), 160.0f + 1e-3f);
  }
  // Two projectiles from the same copy with different speeds confirm that the speed is drawn per
  // projectile, not once per volley.
  EXPECT_NE(speedOf(harness.projectiles[0]), speedOf(harness.projectiles[1]));
}

// Jitter consumes draws only when both the jitter and its chance are nonzero. Four shots cost
// eight draws, two per angle, when both are set, and none in the other cases. Every heading stays
// within the jitter of base 1.0.
TEST(PatternFiring, AngleJitterDrawsPerAngle) {
  struct Case {
    float jitter;
    float chance;
    int draws;
  };
  for (const Case& c : {Case{0.1f, 1.0f, 8}, Case{0.1f, 0.0f, 0}, Case{0.0f, 1.0f, 0}}) {
    EmitterNode emitter = simpleEmitter(1);
    emitter.shot_count = 4;
    emitter.base_angle = 1.0f;
    emitter.angle_jitter = c.jitter;
    emitter.angle_jitter_chance = c.chance;
    Harness harness{graphWithEmitter(emitter)};
    harness.begin(0);
    const std::mt19937 before = harness.rng;
    harness.begin(1);
    EXPECT_EQ(testing::drawsBetween(before, harness.rng), c.draws) << c.jitter << " " << c.chance;
    for (const ProjectileInstance& projectile : harness.projectiles) {
      // With zero jitter or zero chance the tolerance shrinks to 1e-5, so the heading must be the
      // unjittered base.
      EXPECT_NEAR(directionOf(projectile), 1.0f, c.jitter + 1e-5f);
    }
  }
}

// Speeds are measured against the emitter's 100. SignalScaled reads the constant 0.5 signal and
// gives 150, and a signal id with nothing behind it (only id 0 exists) falls back to 100. A
// difficulty bias of 0.5 gives 109. Biases of 5 and -5 stop at 118 and 82 instead of growing with
// the bias.
TEST(PatternFiring, SpeedModesAndDifficultyScale) {
  struct Case {
    const char* name;
    SpeedMode mode;
    std::int32_t signal;
    float bias;
    float speed;
  };
  for (const Case& c : {
           Case{"fixed", SpeedMode::Fixed, -1, 0.0f, 100.0f},
           Case{"signal scaled", SpeedMode::SignalScaled, 0, 0.0f, 150.0f},
           Case{"signal missing", SpeedMode::SignalScaled, 4, 0.0f, 100.0f},
           Case{"harder", SpeedMode::Fixed, -1, 0.5f, 109.0f},
           Case{"hardest clamp", SpeedMode::Fixed, -1, 5.0f, 118.0f},
           Case{"easiest clamp", SpeedMode::Fixed, -1, -5.0f, 82.0f},
       }) {
    Graph graph = graphWithEmitter(simpleEmitter(1));
    graph.difficulty_bias = c.bias;
    // The constant signal is present in every case, so the "signal missing" case fails only on its
    // id 4, not because the signal list is empty.
    graph.signals.push_back(SignalNode{SignalNode::Type::Constant, 0.5f, 0.0f, 0.0f, 0.0f, -1, -1, 0});
    graph.emitters[0].speed_mode = c.mode;
    graph.emitters[0].speed_signal_id = c.signal;
    const std::vector<ProjectileInstance> volley = firstVolley(graph);
    ASSERT_EQ(volley.size(), 1u) << c.name;
    EXPECT_NEAR(speedOf(volley[0]), c.speed, 1e-3f) << c.name;
  }
}

// Anchor phase 0.75 puts the emitter on the anchor's 100-radius circle and also turns the volley,
// giving a heading of base 0.25 + 0.75 = 1.0.
TEST(PatternFiring, AnchorPhaseTurnsTheVolley) {
  Graph graph;
  graph.name = "anchored";
  graph.anchors.push_back(OrbitAnchorNode{{240.0f, 170.0f}, 100.0f, 0.0f, 0.75f});
  EmitterNode emitter = simpleEmitter(1);
  emitter.base_angle = 0.25f;
  emitter.position_source = PositionSourceType::OrbitAnchor;
  emitter.anchor_id = 0;
  graph.emitters.push_back(emitter);
  const std::vector<ProjectileInstance> volley = firstVolley(graph);
  ASSERT_EQ(volley.size(), 1u);
  EXPECT_NEAR(directionOf(volley[0]), 1.0f, 1e-5f);
  EXPECT_NEAR(volley[0].body.position.x, 240.0f + 100.0f * std::cos(0.75f), 1e-3f);
  EXPECT_NEAR(volley[0].body.position.y, 170.0f + 100.0f * std::sin(0.75f), 1e-3f);
}

// The emitter at index 0 has period 0 and adds nothing, so the single projectile comes from
// emitter 1, as its source id records. The other checks pin the fields copied from the emitter and
// a fresh spawn's fixed starting values. The id stays 0 because numbering is left to the caller,
// as runPreset does in the preset tests.
TEST(PatternFiring, SpawnedProjectileCarriesEmitterFields) {
  EmitterNode emitter = simpleEmitter(1);
  emitter.projectile_radius = 7.0f;
  emitter.projectile_visual = ProjectileVisualKind::Arrowhead;
  emitter.tag = 9;
  emitter.field_sensitivity = -0.5f;
  emitter.warmup_frames = 4;
  emitter.action_delay_frames = 6;
  emitter.sub_emitter_id = 2;
  emitter.inherit_parent_velocity_for_sub_emitter = true;
  Graph graph;
  graph.name = "fields";
  graph.emitters.push_back(simpleEmitter(0));
  graph.emitters.push_back(emitter);
  const std::vector<ProjectileInstance> volley = firstVolley(graph);
  ASSERT_EQ(volley.size(), 1u);
  const ProjectileInstance& p = volley[0];
  EXPECT_EQ(p.id, 0u);
  EXPECT_EQ(p.archetype_id, 1);
  EXPECT_EQ(p.faction, LiveFaction::Enemy);
  EXPECT_EQ(p.damage, 1);
  EXPECT_EQ(p.lifetime_seconds, 20.0f);
  EXPECT_EQ(p.body.radius, 7.0f);
  EXPECT_EQ(p.visual_kind, ProjectileVisualKind::Arrowhead);
  EXPECT_EQ(p.tag, 9u);
  EXPECT_EQ(p.source_emitter_id, 1u);
  EXPECT_EQ(p.parent_id, 0u);
  EXPECT_EQ(p.field_sensitivity, -0.5f);
  EXPECT_EQ(p.flags, 0u);
  EXPECT_EQ(p.trigger_mask, 0u);
  EXPECT_EQ(p.age_frames, 0u);
  EXPECT_EQ(p.warmup_frames, 4u);
  EXPECT_EQ(p.action_delay_frames, 6u);
  EXPECT_EQ(p.sub_emitter_id, 2);
  EXPECT_TRUE(p.inherit_parent_velocity_for_sub_emitter);
  EXPECT_TRUE(p.active);
  EXPECT_TRUE(p.pattern_controlled);
  EXPECT_FALSE(p.grazed_by_player);
  EXPECT_FALSE(p.player_option_projectile);
  EXPECT_EQ(p.collision_padding, 0.0f);
  EXPECT_EQ(p.target_speed, 0.0f);
}

// For both radial and vortex fields, exactly zero is expected at the centre, 0.00005 off it, and
// beyond the radius: (300.5, 200) is 100.5 from the centre and (200, 50) is 150 away.
TEST(PatternFields, NoEffectAtCentreOrBeyondRadius) {
  for (const FieldNode::Type type : {FieldNode::Type::Radial, FieldNode::Type::Vortex}) {
    Graph graph;
    graph.name = "field";
    FieldNode field;
    field.type = type;
    field.center = {200.0f, 200.0f};
    field.strength = 80.0f;
    field.radius = 100.0f;
    graph.fields.push_back(field);
    const Runtime runtime(graph);
    for (const LiveVec2 position :
         {LiveVec2{200.0f, 200.0f}, LiveVec2{200.00005f, 200.0f}, LiveVec2{300.5f, 200.0f}, LiveVec2{200.0f, 50.0f}}) {
      const LiveVec2 a = runtime.sampleField(patternProjectile(position, {}, 1));
      EXPECT_EQ(a.x, 0.0f) << static_cast<int>(type) << " at " << position.x << "," << position.y;
      EXPECT_EQ(a.y, 0.0f) << static_cast<int>(type) << " at " << position.x << "," << position.y;
    }
  }
}

// At 50 from a centre with radius 100 the falloff is 1 - 50/100 = 0.5, so strength 80 contributes
// 40. That force points along +x for radial, along -x when inward, and along +y for vortex, which
// turns the offset (dx, dy) into (-dy, dx). The uniform field adds its vector (3, -2) unscaled on
// top.
TEST(PatternFields, DirectionsAndFalloff) {
  struct Case {
    const char* name;
    FieldNode::Type type;
    bool inward;
    LiveVec2 expected;  // at (250, 200): 50 right of the centre, falloff 0.5
  };
  for (const Case& c : {
           Case{"radial outward", FieldNode::Type::Radial, false, {40.0f, 0.0f}},
           Case{"radial inward", FieldNode::Type::Radial, true, {-40.0f, 0.0f}},
           Case{"vortex", FieldNode::Type::Vortex, false, {0.0f, 40.0f}},
       }) {
    Graph graph;
    graph.name = "field";
    FieldNode field;
    field.type = c.type;
    field.center = {200.0f, 200.0f};
    field.strength = 80.0f;
    field.radius = 100.0f;
    field.inward = c.inward;
    graph.fields.push_back(field);
    FieldNode uniform;
    uniform.type = FieldNode::Type::Uniform;
    uniform.vector = {3.0f, -2.0f};
    graph.fields.push_back(uniform);
    const LiveVec2 a = Runtime(graph).sampleField(patternProjectile({250.0f, 200.0f}, {}, 1));
    EXPECT_NEAR(a.x, c.expected.x + 3.0f, 1e-4f) << c.name;
    EXPECT_NEAR(a.y, c.expected.y - 2.0f, 1e-4f) << c.name;
  }
}

// The simulation must agree bit for bit with every other client, so the field sum is checked
// exactly: each term in single precision in its own operation order, summed in field order.
TEST(PatternFields, SumIsExactInFieldOrder) {
  Graph graph;
  graph.name = "exact";
  FieldNode uniform;
  uniform.type = FieldNode::Type::Uniform;
  uniform.vector = {3.1f, -2.7f};
  FieldNode radial;
  radial.type = FieldNode::Type::Radial;
  radial.center = {200.0f, 200.0f};
  radial.strength = 80.0f;
  radial.radius = 100.0f;
  radial.inward = true;
  // The vortex copy keeps inward = true, which the tangent branch never reads, so the expected
  // vortex term is not negated.
  FieldNode vortex = radial;
  vortex.type = FieldNode::Type::Vortex;
  vortex.center = {190.0f, 215.0f};
  vortex.strength = 55.0f;
  vortex.radius = 120.0f;
  graph.fields = {uniform, radial, vortex};
  const LiveVec2 position{237.3f, 171.9f};

  // Kept out of reach of constant folding so the test computes as the simulation does.
  volatile float px = position.x;
  volatile float py = position.y;
  // This reproduces the operation order of each term. Both terms divide the offset by the distance
  // before scaling. The radial term multiplies sign, strength and falloff in that order, and the
  // vortex term multiplies falloff by strength. A different order could round differently and
  // break the exact comparison.
  const auto term = [&](const FieldNode& field, bool tangent) {
    const float dx = px - field.center.x;
    const float dy = py - field.center.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    const float falloff = 1.0f - dist / field.radius;
    if (tangent) {
      const float scale = falloff * field.strength;
      return LiveVec2{-dy / dist * scale, dx / dist * scale};
    }
    const float sign = field.inward ? -1.0f : 1.0f;
    const float scale = sign * field.strength * falloff;
    return LiveVec2{dx / dist * scale, dy / dist * scale};
  };
  const LiveVec2 r = term(radial, false);
  const LiveVec2 v = term(vortex, true);
  // Starting from 0.0f and adding uniform, radial and vortex follows the order of graph.fields;
  // any other grouping could differ in the last bit.
  const float expected_x = ((0.0f + uniform.vector.x) + r.x) + v.x;
  const float expected_y = ((0.0f + uniform.vector.y) + r.y) + v.y;

  const LiveVec2 a = Runtime(graph).sampleField(patternProjectile(position, {}, 1));
  EXPECT_EQ(a.x, expected_x);
  EXPECT_EQ(a.y, expected_y);
}

// Once frames 0 and 1 have run, the field centre sits on its orbit anchor. A point 10 to the right
// sees falloff 1 - 10/40 = 0.75, times strength 10, giving 7.5 outward.
TEST(PatternFields, CentreFollowsItsAnchor) {
  Graph graph;
  graph.name = "moving field";
  graph.anchors.push_back(OrbitAnchorNode{{100.0f, 100.0f}, 50.0f, 30.0f, 0.0f});
  FieldNode field;
  field.type = FieldNode::Type::Radial;
  field.position_source = PositionSourceType::OrbitAnchor;
  field.anchor_id = 0;
  field.center = {0.0f, 0.0f};
  field.strength = 10.0f;
  field.radius = 40.0f;
  graph.fields.push_back(field);
  Harness harness{graph};
  harness.begin(0);
  harness.begin(1);
  // Comparing with anchorPosition(0) instead of a hand-computed point keeps the test independent
  // of how far the anchor moves per frame.
  const LiveVec2 centre = harness.runtime.sampleFieldCenter(graph.fields[0]);
  EXPECT_EQ(centre.x, harness.runtime.anchorPosition(0).x);
  EXPECT_EQ(centre.y, harness.runtime.anchorPosition(0).y);
  const LiveVec2 at_centre = harness.runtime.sampleField(patternProjectile(centre, {}, 1));
  EXPECT_EQ(at_centre.x, 0.0f);
  const LiveVec2 near = harness.runtime.sampleField(patternProjectile(centre + LiveVec2{10.0f, 0.0f}, {}, 1));
  EXPECT_NEAR(near.x, 7.5f, 1e-4f);

  // Any other position source keeps the fixed centre.
  FieldNode fixed = field;
  fixed.position_source = PositionSourceType::LineSegment;
  EXPECT_EQ(harness.runtime.sampleFieldCenter(fixed).x, 0.0f);
}

// One region of radius 50 at (200, 200) that applies transform 0 and records trigger_bit. The
// region and transform tests share it.
Graph regionGraph(TransformNode transform, std::uint32_t trigger_bit) {
  Graph graph;
  graph.name = "regions";
  graph.transforms.push_back(transform);
  RegionNode region;
  region.center = {200.0f, 200.0f};
  region.radius = 50.0f;
  region.trigger_bit = trigger_bit;
  region.transform_id = 0;
  graph.regions.push_back(region);
  return graph;
}

// A projectile at (220, 200) moving along +x stays inside the region for four post steps. With bit
// 5 or 31 the region sets that bit after the first quarter turn and skips the projectile from then
// on. Bit 40 fits no 32-bit mask, so nothing is recorded and the turn repeats every frame. Four
// quarter turns return it to heading 0 modulo a full turn.
TEST(PatternRegions, TriggerBitTransformsOnce) {
  TransformNode rotate;
  rotate.type = TransformNode::Type::RotateVelocity;
  rotate.angle = 1.5707964f;
  struct Case {
    std::uint32_t bit;
    std::uint32_t mask;
    int turns;
  };
  for (const Case& c : {Case{5, 1u << 5, 1}, Case{31, 1u << 31, 1}, Case{40, 0, 4}}) {
    Harness harness{regionGraph(rotate, c.bit)};
    harness.projectiles.push_back(patternProjectile({220.0f, 200.0f}, {10.0f, 0.0f}, 1));
    for (std::uint64_t frame = 1; frame <= 4; ++frame) {
      harness.post(frame);
    }
    const ProjectileInstance& p = harness.projectiles[0];
    EXPECT_EQ(p.trigger_mask, c.mask) << c.bit;
    EXPECT_LT(angleGap(directionOf(p), static_cast<float>(c.turns) * 1.5707964f), 1e-4f) << c.bit;
  }
}

// A projectile counts as inside when its distance is within the region radius plus its own radius:
// 54 from the centre is in, 54.5 is out. The tag filter, an inactive projectile and one not under
// pattern control each keep the old tag.
TEST(PatternRegions, InsideTestCountsProjectileRadiusAndSkipsOthers) {
  TransformNode retag;
  retag.type = TransformNode::Type::Retag;
  retag.new_tag = 8;
  Graph graph = regionGraph(retag, 40);
  graph.regions[0].filter_by_tag = true;
  graph.regions[0].required_tag = 1;
  Harness harness{graph};
  harness.projectiles.push_back(patternProjectile({254.0f, 200.0f}, {}, 1));  // 50 + 4 reaches it
  harness.projectiles.push_back(patternProjectile({254.5f, 200.0f}, {}, 1));  // just outside
  harness.projectiles.push_back(patternProjectile({200.0f, 200.0f}, {}, 2));  // wrong tag
  ProjectileInstance inactive = patternProjectile({200.0f, 200.0f}, {}, 1);
  inactive.active = false;
  harness.projectiles.push_back(inactive);
  ProjectileInstance plain = patternProjectile({200.0f, 200.0f}, {}, 1);
  plain.pattern_controlled = false;
  harness.projectiles.push_back(plain);
  harness.post(1);
  const std::vector<std::uint32_t> tags{8, 1, 2, 1, 1};
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(harness.projectiles[i].tag, tags[i]) << i;
  }
}

// The transform's own filter, requiring tag 3, decides whether it acts. Retag writes new_tag 6 and
// flip negates the field sensitivity from 1 to -1. A filtered-out projectile keeps both values.
TEST(PatternTransforms, FilterFlipAndRetag) {
  struct Case {
    const char* name;
    TransformNode::Type type;
    bool filter;
    std::uint32_t projectile_tag;
    std::uint32_t tag_after;
    float sensitivity_after;
  };
  for (const Case& c : {
           Case{"retag", TransformNode::Type::Retag, false, 1, 6, 1.0f},
           Case{"flip", TransformNode::Type::FlipFieldSensitivity, false, 1, 1, -1.0f},
           Case{"filtered out", TransformNode::Type::Retag, true, 2, 2, 1.0f},
           Case{"filtered in", TransformNode::Type::FlipFieldSensitivity, true, 3, 3, -1.0f},
       }) {
    TransformNode transform;
    transform.type = c.type;
    transform.filter_by_tag = c.filter;
    transform.required_tag = 3;
    transform.new_tag = 6;
    Harness harness{regionGraph(transform, 0)};
    harness.projectiles.push_back(patternProjectile({200.0f, 200.0f}, {}, c.projectile_tag));
    harness.post(1);
    EXPECT_EQ(harness.projectiles[0].tag, c.tag_after) << c.name;
    EXPECT_EQ(harness.projectiles[0].field_sensitivity, c.sensitivity_after) << c.name;
  }
}

// The parent heads pi/2 at speed 100. The spread 0.9 over three children gives headings pi/2 -
// 0.45, pi/2 and pi/2 + 0.45, each at 100 × 1.15 = 115.
TEST(PatternTransforms, SplitHappensOnceAndChildrenInheritTheMask) {
  TransformNode split;
  split.type = TransformNode::Type::Split;
  split.required_tag = 1;
  split.filter_by_tag = true;
  split.child_count = 3;
  split.spread = 0.9f;
  split.speed_multiplier = 1.15f;
  split.child_tag = 2;
  Graph graph = regionGraph(split, 0);
  // A second region with a rotation that must see neither the split parent nor its children.
  TransformNode rotate;
  rotate.type = TransformNode::Type::RotateVelocity;
  rotate.angle = 1.0f;
  graph.transforms.push_back(rotate);
  RegionNode second = graph.regions[0];
  second.trigger_bit = 40;
  second.transform_id = 1;
  second.filter_by_tag = true;
  second.required_tag = 1;
  graph.regions.push_back(second);

  Harness harness{graph};
  ProjectileInstance parent = patternProjectile({200.0f, 200.0f}, {0.0f, 100.0f}, 1);
  parent.trigger_mask = 1u << 7;
  parent.source_emitter_id = 4;
  harness.projectiles.push_back(parent);
  // post returns how many projectiles it appended; the three children follow the parent in the
  // list.
  EXPECT_EQ(harness.post(1), 3u);

  const ProjectileInstance& split_parent = harness.projectiles[0];
  EXPECT_FALSE(split_parent.active);
  EXPECT_EQ(split_parent.lifetime_seconds, 0.0f);
  // The parent is spent in place instead of being removed: it is inactive, has zero lifetime and
  // carries kFlagSplitApplied, so a cleanup like the one in runPreset drops it.
  EXPECT_EQ(split_parent.flags, kFlagSplitApplied);
  EXPECT_EQ(split_parent.body.velocity.x, 0.0f);  // the later rotating region skipped it
  const std::vector<float> headings{1.5707964f - 0.45f, 1.5707964f, 1.5707964f + 0.45f};
  for (std::size_t i = 0; i < 3; ++i) {
    const ProjectileInstance& child = harness.projectiles[1 + i];
    EXPECT_NEAR(directionOf(child), headings[i], 1e-4f) << i;
    EXPECT_NEAR(speedOf(child), 115.0f, 1e-3f) << i;
    EXPECT_EQ(child.tag, 2u);
    EXPECT_EQ(child.flags, 0u);
    // Children keep the parent's bit 7 and add the region's bit 0, so the region that split them
    // does not act on them again.
    EXPECT_EQ(child.trigger_mask, (1u << 7) | 1u);
    EXPECT_EQ(child.parent_id, 77u);
    EXPECT_EQ(child.source_emitter_id, 4u);
    // Children get no sub emitter. Their tag 2 fails the rotating region's required tag 1, which
    // is why their headings match the split exactly.
    EXPECT_EQ(child.sub_emitter_id, -1);
    EXPECT_EQ(child.body.radius, 4.0f);
    EXPECT_TRUE(child.active);
  }

  // Nothing splits again: the parent is inactive and carries the flag, the children have tag 2.
  harness.projectiles[0].active = true;
  harness.projectiles[0].trigger_mask = 0;
  EXPECT_EQ(harness.post(2), 0u);
  EXPECT_EQ(harness.post(3), 0u);
}

// A child count of 0 still yields one child, so spread 2.0 has nothing to spread, and the
// multiplier doubles (30, 40) to (60, 80) on the same heading.
TEST(PatternTransforms, SplitIntoOneKeepsHeading) {
  TransformNode split;
  split.type = TransformNode::Type::Split;
  split.child_count = 0;
  split.spread = 2.0f;
  split.speed_multiplier = 2.0f;
  Harness harness{regionGraph(split, 0)};
  harness.projectiles.push_back(patternProjectile({200.0f, 200.0f}, {30.0f, 40.0f}, 1));
  ASSERT_EQ(harness.post(1), 1u);
  EXPECT_NEAR(harness.projectiles[1].body.velocity.x, 60.0f, 1e-3f);
  EXPECT_NEAR(harness.projectiles[1].body.velocity.y, 80.0f, 1e-3f);
}

// The graph holds only the given sub emitter at index 0, so carriers refer to it with
// sub_emitter_id 0.
Graph subEmitterGraph(SubEmitterNode node) {
  Graph graph;
  graph.name = "sub";
  graph.sub_emitters.push_back(node);
  return graph;
}

// A ring of two shots over a full turn at speed 50 that fires with certainty every period. The
// child fields set here are the ones ChildrenAndInheritedVelocity expects to see copied.
SubEmitterNode simpleSubEmitter(std::uint32_t period) {
  SubEmitterNode node;
  node.period_frames = period;
  node.probability = 1.0f;
  node.shot_count = 2;
  node.symmetry_count = 1;
  node.angle_mode = AngleMode::Ring;
  node.spread = 6.2831855f;
  node.speed_a = 50.0f;
  node.projectile_radius = 3.0f;
  node.projectile_visual = ProjectileVisualKind::TinyOrb;
  node.tag = 5;
  node.field_sensitivity = 0.5f;
  node.warmup_frames = 2;
  node.action_delay_frames = 1;
  return node;
}

// Ages a carrier frame by frame and records the ages at which it fired.
std::vector<std::uint32_t> subEmitterFiringAges(Harness& harness, ProjectileInstance carrier, std::uint32_t ages) {
  // assign resets the list to the single carrier. Each iteration rewrites only age_frames, so
  // anything else a post changes on the carrier carries over to the next age.
  harness.projectiles.assign(1, carrier);
  std::vector<std::uint32_t> fired;
  for (std::uint32_t age = 0; age < ages; ++age) {
    harness.projectiles[0].age_frames = age;
    // The frame number passed equals the age; a nonzero return means children were appended at
    // this age.
    if (harness.post(age) != 0) {
      fired.push_back(age);
    }
    // resize(1) drops the children so they can neither fire nor be counted at later ages.
    harness.projectiles.resize(1);
  }
  return fired;
}

// Period 10 fires at 59, 119 and 179, the same as period 60, so short periods are floored to 60,
// while period 0 never fires. Firing falls where age + 1 minus warmup and delay reaches a multiple
// of the period: with warmup 2 and delay 1, age 62 gives 60. Phase 30 moves the first firing to
// age 29. Mask "10" keeps only the second of the three slots, age 119.
TEST(PatternSubEmitters, FireOnTheFlooredPeriodAfterTheDelay) {
  struct Case {
    std::uint32_t period;
    std::uint32_t warmup;
    std::uint32_t delay;
    std::uint32_t phase;
    const char* mask;
    std::vector<std::uint32_t> ages;
  };
  for (const Case& c : {
           Case{10, 0, 0, 0, "", {59, 119, 179}},
           Case{60, 2, 1, 0, "", {62, 122, 182}},
           Case{60, 0, 0, 30, "", {29, 89, 149}},
           Case{60, 0, 0, 0, "10", {119}},
           Case{0, 0, 0, 0, "", {}},
       }) {
    SubEmitterNode node = simpleSubEmitter(c.period);
    node.phase_offset = c.phase;
    node.cycle_mask = c.mask;
    Harness harness{subEmitterGraph(node)};
    ProjectileInstance carrier = patternProjectile({100.0f, 100.0f}, {0.0f, 10.0f}, 1);
    carrier.sub_emitter_id = 0;
    carrier.warmup_frames = c.warmup;
    carrier.action_delay_frames = c.delay;
    EXPECT_EQ(subEmitterFiringAges(harness, carrier, 200), c.ages) << c.period << " " << c.mask;
  }
}

// The same carrier runs without and then with inherited velocity. The ring's two children leave at
// ±50 along x, and with inheritance both also gain the carrier's (0, 10).
TEST(PatternSubEmitters, ChildrenAndInheritedVelocity) {
  for (const bool inherit : {false, true}) {
    Harness harness{subEmitterGraph(simpleSubEmitter(60))};
    ProjectileInstance carrier = patternProjectile({100.0f, 120.0f}, {0.0f, 10.0f}, 1);
    carrier.sub_emitter_id = 0;
    carrier.warmup_frames = 2;
    carrier.action_delay_frames = 1;
    carrier.age_frames = 62;  // 62 + 1 - 3 = 60
    carrier.trigger_mask = 1u << 3;
    carrier.source_emitter_id = 6;
    carrier.inherit_parent_velocity_for_sub_emitter = inherit;
    harness.projectiles.push_back(carrier);
    const std::mt19937 before = harness.rng;
    ASSERT_EQ(harness.post(9), 2u);
    EXPECT_EQ(testing::drawsBetween(before, harness.rng), 1);  // the probability draw only
    const float extra_y = inherit ? 10.0f : 0.0f;
    const ProjectileInstance& first = harness.projectiles[1];
    const ProjectileInstance& second = harness.projectiles[2];
    EXPECT_NEAR(first.body.velocity.x, 50.0f, 1e-3f);
    EXPECT_NEAR(first.body.velocity.y, extra_y, 1e-3f);
    EXPECT_NEAR(second.body.velocity.x, -50.0f, 1e-3f);
    EXPECT_NEAR(second.body.velocity.y, extra_y, 1e-3f);
    // Shape, visual, tag, sensitivity and timing come from the sub emitter node. Parent id, source
    // emitter and trigger mask come from the carrier. With sub_emitter_id -1 and no inheritance,
    // the children are not set up as carriers themselves.
    for (const ProjectileInstance* child : {&first, &second}) {
      EXPECT_EQ(child->body.position.x, 100.0f);
      EXPECT_EQ(child->body.position.y, 120.0f);
      EXPECT_EQ(child->body.radius, 3.0f);
      EXPECT_EQ(child->visual_kind, ProjectileVisualKind::TinyOrb);
      EXPECT_EQ(child->tag, 5u);
      EXPECT_EQ(child->parent_id, 77u);
      EXPECT_EQ(child->source_emitter_id, 6u);
      EXPECT_EQ(child->trigger_mask, 1u << 3);
      EXPECT_EQ(child->field_sensitivity, 0.5f);
      EXPECT_EQ(child->warmup_frames, 2u);
      EXPECT_EQ(child->action_delay_frames, 1u);
      EXPECT_EQ(child->sub_emitter_id, -1);
      EXPECT_FALSE(child->inherit_parent_velocity_for_sub_emitter);
    }
  }
}

// A probability below zero never fires in 200 ages. With a sub emitter that always fires, an
// inactive carrier also fires nothing, and so does a carrier naming sub emitter 3, which the graph
// lacks.
TEST(PatternSubEmitters, ProbabilityAndCarrierState) {
  SubEmitterNode never = simpleSubEmitter(60);
  never.probability = -1.0f;
  Harness harness{subEmitterGraph(never)};
  ProjectileInstance carrier = patternProjectile({100.0f, 100.0f}, {}, 1);
  carrier.sub_emitter_id = 0;
  EXPECT_TRUE(subEmitterFiringAges(harness, carrier, 200).empty());

  // One harness serves two runs because subEmitterFiringAges resets its projectile list each time.
  Harness always{subEmitterGraph(simpleSubEmitter(60))};
  ProjectileInstance inactive = carrier;
  inactive.active = false;
  EXPECT_TRUE(subEmitterFiringAges(always, inactive, 200).empty());
  ProjectileInstance unknown = carrier;
  unknown.sub_emitter_id = 3;
  EXPECT_TRUE(subEmitterFiringAges(always, unknown, 200).empty());
}

// Within one frame, the volley spawned by begin is already checked against the regions in post.
// The frame 1 shot at (200, 200) splits into two tag-4 children in that same frame, and frame 0
// spawns nothing.
TEST(PatternFiring, BeginFrameSpawnsBeforePostIntegrateSpawns) {
  Graph graph = graphWithEmitter(simpleEmitter(1));
  graph.emitters[0].static_point = {200.0f, 200.0f};
  TransformNode split;
  split.type = TransformNode::Type::Split;
  split.child_count = 2;
  split.spread = 0.5f;
  split.speed_multiplier = 1.0f;
  split.child_tag = 4;
  graph.transforms.push_back(split);
  RegionNode region;
  region.center = {200.0f, 200.0f};
  region.radius = 10.0f;
  region.trigger_bit = 0;
  region.transform_id = 0;
  region.filter_by_tag = true;
  region.required_tag = 1;
  graph.regions.push_back(region);
  Harness harness{graph};
  harness.begin(0);
  harness.post(0);
  EXPECT_TRUE(harness.projectiles.empty());
  // begin returns the count it spawned, like post.
  EXPECT_EQ(harness.begin(1), 1u);
  EXPECT_EQ(harness.post(1), 2u);
  EXPECT_FALSE(harness.projectiles[0].active);
  // The spent parent stays at index 0 and its children follow it.
  EXPECT_EQ(harness.projectiles[1].tag, 4u);
  EXPECT_EQ(harness.projectiles[2].tag, 4u);
}

}  // namespace
}  // namespace quorvantile::pattern
