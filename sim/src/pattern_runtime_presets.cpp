// The three built-in bullet-pattern graphs and their names. Node order matters: it is the index
// space of the references, the evaluation order, and (through the counts of emitters and anchors
// and the length of the name) an input of every hashed schedule draw.

#include <quorvantile/sim/pattern_runtime.h>

#include <array>
#include <cmath>

namespace quorvantile::pattern {
namespace {

// Builds the bullet-pattern graph behind each Preset value and maps presets to and from their text
// names. presetName and parsePreset scan one shared table. makePresetGraph builds a fresh Graph
// per call, and makeRuntime wraps that graph in a Runtime or returns null for Off. Only
// orbit_split reads rank, which sets the number of shots in each ring volley.
constexpr float kDown = 1.5707964f;  // y grows downward
constexpr float kFullTurn = 6.2831855f;

struct PresetEntry {
  Preset preset;
  std::string_view name;
};

// Names must stay unique, since parsePreset returns the first match.
constexpr std::array<PresetEntry, 4> kPresetNames{{
    {Preset::Off, "off"},
    {Preset::FanVortex, "fan_vortex"},
    {Preset::OrbitSplit, "orbit_split"},
    {Preset::DriftSandbox, "drift_sandbox"},
}};

Graph fanVortexGraph() {
  Graph graph;
  graph.name = "fan_vortex";

  // A sine of amplitude 0.95 at 0.16 cycles per unit of frame x dt. It reaches the fan through
  // angle_signal_id 0 and sweeps the fan around straight down.
  SignalNode swing;
  swing.type = SignalNode::Type::Sine;
  swing.b = 0.95f;
  swing.c = 0.16f;
  swing.hold_frames = 1;
  graph.signals.push_back(swing);

  EmitterNode fan;
  // Period 3 before difficulty scaling. Probability 1 means no slot is ever skipped, and the 9
  // shots across 1.2 rad sit 0.15 apart.
  fan.period_frames = 3;
  fan.probability = 1.0f;
  fan.shot_count = 9;
  fan.symmetry_count = 1;
  fan.position_source = PositionSourceType::StaticPoint;
  fan.static_point = {240.0f, 96.0f};
  fan.angle_mode = AngleMode::Fan;
  fan.base_angle = kDown;
  fan.spread = 1.2f;
  fan.angle_signal_id = 0;
  fan.speed_mode = SpeedMode::Fixed;
  fan.speed_a = 145.0f;
  fan.speed_b = 145.0f;
  fan.projectile_radius = 6.0f;
  fan.projectile_visual = ProjectileVisualKind::Orb;
  fan.tag = 1;
  fan.field_sensitivity = 1.0f;
  graph.emitters.push_back(fan);

  FieldNode vortex;
  vortex.type = FieldNode::Type::Vortex;
  vortex.center = {240.0f, 280.0f};
  vortex.strength = 95.0f;
  vortex.radius = 420.0f;
  graph.fields.push_back(vortex);

  FieldNode drift;
  drift.type = FieldNode::Type::Uniform;
  drift.vector = {6.0f, 10.0f};
  // Uniform fields ignore radius, so this value does not change the push.
  drift.radius = 1.0f;
  graph.fields.push_back(drift);
  return graph;
}

// Bullets per ring: 4 up to rank 1, then 4 + floor(3 ln rank), at most 16.
std::uint32_t orbitRingSize(std::uint32_t rank) {
  if (rank <= 1) {
    return 4;
  }
  const float growth = std::floor(3.0f * std::log(static_cast<float>(rank)));
  if (growth > 11.0f) {
    return 16;
  }
  return 4 + static_cast<std::uint32_t>(growth);
}

Graph orbitSplitGraph(std::uint32_t rank) {
  Graph graph;
  graph.name = "orbit_split";

  // The two anchors share their first two values and differ only in the last two, so both emitters
  // move on one circle, each on its own motion.
  graph.anchors.push_back(OrbitAnchorNode{{240.0f, 170.0f}, 100.0f, 11.9f, 0.0f});
  graph.anchors.push_back(OrbitAnchorNode{{240.0f, 170.0f}, 100.0f, -14.7f, 3.1415927f});

  for (std::int32_t anchor = 0; anchor < 2; ++anchor) {
    EmitterNode ring;
    ring.period_frames = 5;
    ring.probability = 1.0f;
    ring.shot_count = orbitRingSize(rank);
    ring.symmetry_count = 1;
    ring.position_source = PositionSourceType::OrbitAnchor;
    // Emitter index equals anchor index. Ring over a full turn spaces shots evenly, and the
    // anchor's phase is added, so each ring turns with its anchor.
    ring.anchor_id = anchor;
    ring.angle_mode = AngleMode::Ring;
    ring.spread = kFullTurn;
    ring.speed_mode = SpeedMode::Fixed;
    ring.speed_a = 95.0f;
    ring.speed_b = 95.0f;
    ring.projectile_radius = 6.0f;
    ring.projectile_visual = ProjectileVisualKind::Orb;
    ring.tag = 1;
    ring.field_sensitivity = 1.0f;
    graph.emitters.push_back(ring);
  }

  TransformNode split;
  split.type = TransformNode::Type::Split;
  split.required_tag = 1;
  split.filter_by_tag = true;
  split.child_count = 3;
  split.spread = 0.9f;
  split.speed_multiplier = 1.15f;
  // Children get tag 2, which the tag-1 filters reject, and they also copy the region's bit 0, so
  // a child never splits again.
  split.child_tag = 2;
  graph.transforms.push_back(split);

  RegionNode splitter;
  splitter.center = {240.0f, 300.0f};
  splitter.radius = 90.0f;
  splitter.trigger_bit = 0;
  splitter.transform_id = 0;
  splitter.required_tag = 1;
  splitter.filter_by_tag = true;
  graph.regions.push_back(splitter);
  return graph;
}

Graph driftSandboxGraph() {
  Graph graph;
  graph.name = "drift_sandbox";

  SignalNode wobble;
  wobble.type = SignalNode::Type::Noise;
  wobble.a = -0.95f;
  wobble.b = 0.95f;
  // The noise value redraws within [-0.95, 0.95] on frames 1, 61, 121 and so on, and holds in
  // between, shifting the rain's window every 60 frames.
  wobble.hold_frames = 60;
  graph.signals.push_back(wobble);

  EmitterNode rain;
  rain.period_frames = 2;
  // Probability 0.72 on a period of 2 makes sampledSkippedEligibleSlots skip 0 to 2 eligible slots
  // between volleys. The spawn point on the line comes from the hashed t.
  rain.probability = 0.72f;
  rain.shot_count = 3;
  rain.symmetry_count = 1;
  rain.position_source = PositionSourceType::LineSegment;
  rain.line_start = {60.0f, 96.0f};
  rain.line_end = {420.0f, 156.0f};
  rain.angle_mode = AngleMode::RandomInterval;
  rain.base_angle = kDown;
  rain.spread = 1.4f;
  rain.angle_signal_id = 0;
  rain.speed_mode = SpeedMode::UniformRange;
  rain.speed_a = 70.0f;
  rain.speed_b = 160.0f;
  rain.projectile_radius = 6.0f;
  rain.projectile_visual = ProjectileVisualKind::Arrowhead;
  rain.tag = 3;
  rain.field_sensitivity = 1.0f;
  graph.emitters.push_back(rain);

  FieldNode drift;
  drift.type = FieldNode::Type::Uniform;
  drift.vector = {12.0f, 18.0f};
  graph.fields.push_back(drift);

  FieldNode push;
  push.type = FieldNode::Type::Radial;
  push.center = {240.0f, 280.0f};
  push.strength = 70.0f;
  push.radius = 300.0f;
  push.inward = false;
  graph.fields.push_back(push);

  TransformNode flip;
  flip.type = TransformNode::Type::FlipFieldSensitivity;
  flip.required_tag = 3;
  flip.filter_by_tag = true;
  flip.speed_multiplier = 1.0f;
  // FlipFieldSensitivity does not read speed_multiplier. The region's bit 0 limits each projectile
  // to one flip.
  graph.transforms.push_back(flip);

  RegionNode flipper;
  flipper.center = {240.0f, 320.0f};
  flipper.radius = 100.0f;
  flipper.trigger_bit = 0;
  flipper.transform_id = 0;
  flipper.required_tag = 3;
  flipper.filter_by_tag = true;
  graph.regions.push_back(flipper);
  return graph;
}

}  // namespace

std::string_view presetName(Preset preset) {
  for (const PresetEntry& entry : kPresetNames) {
    if (entry.preset == preset) {
      return entry.name;
    }
  }
  // Enum values missing from the table are named off.
  return "off";
}

// Exact, case-sensitive match; preset is written only on success.
bool parsePreset(std::string_view text, Preset& preset) {
  for (const PresetEntry& entry : kPresetNames) {
    if (entry.name == text) {
      preset = entry.preset;
      return true;
    }
  }
  return false;
}

Graph makePresetGraph(Preset preset, std::uint32_t rank) {
  switch (preset) {
    case Preset::FanVortex:
      return fanVortexGraph();
    case Preset::OrbitSplit:
      return orbitSplitGraph(rank);
    case Preset::DriftSandbox:
      return driftSandboxGraph();
    case Preset::Off:
    default:
      // Off gives an empty graph, with no emitters, so nothing fires.
      return Graph{};
  }
}

std::unique_ptr<Runtime> makeRuntime(Preset preset, std::uint32_t rank) {
  switch (preset) {
    case Preset::FanVortex:
    case Preset::OrbitSplit:
    case Preset::DriftSandbox:
      return std::make_unique<Runtime>(makePresetGraph(preset, rank));
    case Preset::Off:
    default:
      // Off yields no runtime at all, so callers must check for null.
      return nullptr;
  }
}

}  // namespace quorvantile::pattern
