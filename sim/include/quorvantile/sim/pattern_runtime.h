#pragma once

// Data-driven enemy bullet patterns: a graph of typed nodes (signals, orbit anchors, emitters,
// sub-emitters, force fields, transforms, trigger regions) and the runtime that interprets it
// inside an arena's projectile update. Node references are plain indices into the graph's
// vectors; a negative or out-of-range index means "none". Emitter schedules come from hashes of
// frame numbers and the graph's shape, never from the arena's random generator.

#include <quorvantile/sim/live_game_state.h>
#include <quorvantile/sim/pattern_runtime_fwd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvantile::pattern {

enum class PositionSourceType : std::uint8_t {
  StaticPoint = 0,
  OrbitAnchor = 1,
  LineSegment = 2
};
enum class AngleMode : std::uint8_t {
  Fixed = 0,
  Fan = 1,
  Ring = 2,
  RandomInterval = 3,
  PlayerAim = 4
};
enum class SpeedMode : std::uint8_t {
  Fixed = 0,
  UniformRange = 1,
  SignalScaled = 2
};

// Sub-emitters never fire more often than this, whatever their period and the difficulty.
inline constexpr std::uint32_t kSubEmitterPeriodFloorFrames = 60;
// Bit of ProjectileInstance::flags set on a projectile that has split, so it splits only once.
inline constexpr std::uint32_t kFlagSplitApplied = 1;

struct SignalNode {
  enum class Type : std::uint8_t {
    Constant = 0,
    Sine = 1,
    Noise = 2,
    Add = 3
  };
  Type type = Type::Constant;
  // Constant: a. Sine: offset a, amplitude b, frequency c (cycles per second), phase d.
  // Noise: uniform between a and b, held for hold_frames.
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
  std::int32_t lhs = -1;  // Add operands
  std::int32_t rhs = -1;
  std::uint32_t hold_frames = 0;
};

struct OrbitAnchorNode {
  LiveVec2 center{};
  float radius = 0.0f;
  float angular_velocity = 0.0f;  // radians per second
  float initial_phase = 0.0f;
};

struct EmitterNode {
  std::uint32_t period_frames = 0;  // 0 = never fires
  std::uint32_t phase_offset = 0;
  float probability = 0.0f;  // chance that an eligible slot fires
  std::string cycle_mask;    // '1' marks a slot that may fire; empty = every slot
  std::uint32_t shot_count = 0;
  std::uint32_t symmetry_count = 0;  // copies of the volley; 0 counts as 1
  float symmetry_angle_step = 0.0f;
  PositionSourceType position_source = PositionSourceType::StaticPoint;
  LiveVec2 static_point{};
  std::int32_t anchor_id = -1;
  LiveVec2 line_start{};
  LiveVec2 line_end{};
  AngleMode angle_mode = AngleMode::Fixed;
  float base_angle = 0.0f;
  float spread = 0.0f;
  float angle_jitter = 0.0f;
  float angle_jitter_chance = 0.0f;
  std::int32_t angle_signal_id = -1;
  SpeedMode speed_mode = SpeedMode::Fixed;
  float speed_a = 0.0f;
  float speed_b = 0.0f;
  std::int32_t speed_signal_id = -1;
  float projectile_radius = 0.0f;
  ProjectileVisualKind projectile_visual = ProjectileVisualKind::Orb;
  std::uint32_t tag = 0;
  float field_sensitivity = 0.0f;
  std::uint32_t warmup_frames = 0;
  std::uint32_t action_delay_frames = 0;
  std::int32_t sub_emitter_id = -1;  // given to the emitted projectiles
  bool inherit_parent_velocity_for_sub_emitter = false;
};

// Fired by a projectile that carries it rather than from a position.
struct SubEmitterNode {
  std::uint32_t period_frames = 0;
  std::uint32_t phase_offset = 0;
  float probability = 0.0f;
  std::string cycle_mask;
  std::uint32_t shot_count = 0;
  std::uint32_t symmetry_count = 0;
  float symmetry_angle_step = 0.0f;
  AngleMode angle_mode = AngleMode::Fixed;
  float base_angle = 0.0f;
  float spread = 0.0f;
  float angle_jitter = 0.0f;
  float angle_jitter_chance = 0.0f;
  std::int32_t angle_signal_id = -1;
  SpeedMode speed_mode = SpeedMode::Fixed;
  float speed_a = 0.0f;
  float speed_b = 0.0f;
  std::int32_t speed_signal_id = -1;
  float projectile_radius = 0.0f;
  ProjectileVisualKind projectile_visual = ProjectileVisualKind::Orb;
  std::uint32_t tag = 0;
  float field_sensitivity = 0.0f;
  std::uint32_t warmup_frames = 0;
  std::uint32_t action_delay_frames = 0;
  bool inherit_parent_velocity = false;
};

struct FieldNode {
  enum class Type : std::uint8_t {
    Uniform = 0,
    Radial = 1,
    Vortex = 2
  };
  Type type = Type::Uniform;
  PositionSourceType position_source = PositionSourceType::StaticPoint;  // only OrbitAnchor moves it
  LiveVec2 center{};
  std::int32_t anchor_id = -1;
  LiveVec2 vector{};  // Uniform
  float strength = 0.0f;
  float radius = 0.0f;
  bool inward = false;  // Radial
};

struct TransformNode {
  enum class Type : std::uint8_t {
    RotateVelocity = 0,
    Split = 1,
    Retag = 2,
    FlipFieldSensitivity = 3
  };
  Type type = Type::RotateVelocity;
  std::uint32_t required_tag = 0;
  bool filter_by_tag = false;
  float angle = 0.0f;             // RotateVelocity
  std::uint32_t child_count = 0;  // Split
  float spread = 0.0f;
  float speed_multiplier = 0.0f;
  std::uint32_t child_tag = 0;
  std::uint32_t new_tag = 0;  // Retag
};

struct RegionNode {
  LiveVec2 center{};
  float radius = 0.0f;
  std::uint32_t trigger_bit = 0;  // 0..31 marks each projectile once; 32 or more marks nothing
  std::int32_t transform_id = -1;
  std::uint32_t required_tag = 0;
  bool filter_by_tag = false;
};

// The order of each vector is both its evaluation order and the index space of its references.
struct Graph {
  std::string name;
  float difficulty_bias = 0.0f;
  std::vector<SignalNode> signals;
  std::vector<OrbitAnchorNode> anchors;
  std::vector<EmitterNode> emitters;
  std::vector<SubEmitterNode> sub_emitters;
  std::vector<FieldNode> fields;
  std::vector<TransformNode> transforms;
  std::vector<RegionNode> regions;
};

class Runtime {
 public:
  struct EmitterRuntimeState {
    std::uint64_t previous_fire_frame = 0;
    std::uint64_t next_fire_frame = 0;
    std::uint64_t fire_count = 0;  // volleys fired, also the slot of the next probability draw
    LiveVec2 previous_fire_position{};
    LiveVec2 next_fire_position{};
    bool initialized = false;
    bool has_previous_fire = false;
    bool enabled = true;
  };

  // What one beginFrame/postIntegrate call works on.
  struct Context {
    std::uint64_t frame;
    float dt;
    float world_width;
    float world_height;
    LiveVec2 player_position;
    std::mt19937& rng;
    std::vector<ProjectileInstance>& projectiles;
  };

  // One projectile to append once a phase has finished.
  struct SpawnCommand {
    LiveVec2 position{};
    LiveVec2 velocity{};
    float radius = 0.0f;
    ProjectileVisualKind visual_kind = ProjectileVisualKind::Orb;
    std::uint32_t tag = 0;
    std::uint32_t source_emitter_id = 0;
    std::uint64_t parent_id = 0;
    float field_sensitivity = 0.0f;
    std::uint32_t flags = 0;
    std::uint32_t trigger_mask = 0;
    std::uint32_t warmup_frames = 0;
    std::uint32_t action_delay_frames = 0;
    std::int32_t sub_emitter_id = -1;
    bool inherit_parent_velocity_for_sub_emitter = false;
  };

  explicit Runtime(Graph graph);

  // Anchors back to their initial phase, every emitter back to "not initialized"; signal values
  // and noise caches are kept.
  void reset();

  std::string_view name() const { return graph_.name; }
  const Graph& graph() const { return graph_; }
  std::uint64_t currentFrame() const { return current_frame_; }
  float signalValue(int id) const;
  const EmitterRuntimeState& emitterState(std::size_t index) const { return emitter_runtime_states_.at(index); }
  LiveVec2 anchorPosition(std::size_t index) const { return anchor_positions_.at(index); }
  float anchorPhase(std::size_t index) const { return anchor_phases_.at(index); }

  std::uint32_t effectivePeriodFrames(const EmitterNode& emitter) const;
  std::uint32_t effectivePeriodFrames(const SubEmitterNode& sub_emitter) const;
  bool isEmitterActiveThisFrame(const EmitterNode& emitter, std::uint32_t frame) const;
  bool isEmitterActiveThisFrame(const SubEmitterNode& sub_emitter, std::uint32_t frame) const;

  // Deterministic values in [0, 1) from the arguments and the graph's shape.
  float scheduledUniform01(std::uint32_t emitter_index, std::uint64_t slot) const;
  float lineSegmentSampleT(std::uint64_t frame, std::uint32_t emitter_index) const;

  // Eligible slots to pass over before the next volley; 0xFFFFFFFF means "never fires".
  std::uint32_t sampledSkippedEligibleSlots(const EmitterNode& emitter, std::uint32_t emitter_index,
                                            std::uint64_t slot) const;
  // The frame of the eligible slot `skip` places after the first one after `after_frame`;
  // 0 when the emitter can never fire (no period, "never" skip, no '1' in its mask, or a frame
  // past the 64-bit range).
  std::uint64_t nextEligibleFrame(const EmitterNode& emitter, std::uint64_t after_frame, std::uint32_t skip) const;

  LiveVec2 sampleGraphPosition(PositionSourceType source, const LiveVec2& static_point, int anchor_id,
                               const LiveVec2& line_start, const LiveVec2& line_end, std::uint64_t frame,
                               std::uint32_t emitter_index, float dt) const;
  LiveVec2 sampleScheduledEmitterPosition(const EmitterNode& emitter, std::uint32_t emitter_index, std::uint64_t frame,
                                          float dt) const;
  LiveVec2 sampleFieldCenter(const FieldNode& field) const;

  // The three calls of the arena's projectile update: before projectiles move (signals, anchors,
  // emitter volleys), for every pattern-controlled projectile while it moves (field acceleration),
  // and after they moved (regions with their transforms, sub-emitters). New projectiles are
  // appended at the end of the list with id 0; the arena numbers them.
  void beginFrame(std::uint64_t frame, float dt, float world_width, float world_height, const LiveVec2& player_position,
                  std::mt19937& rng, std::vector<ProjectileInstance>& projectiles);
  LiveVec2 sampleField(const ProjectileInstance& projectile) const;
  void postIntegrate(std::uint64_t frame, float dt, float world_width, float world_height,
                     const LiveVec2& player_position, std::mt19937& rng, std::vector<ProjectileInstance>& projectiles);

  static void appendSpawn(std::vector<ProjectileInstance>& projectiles, const SpawnCommand& command);

 private:
  LiveVec2 samplePosition(const EmitterNode& emitter, std::uint32_t emitter_index, Context& context) const;
  void initializeEmitterSchedule(const EmitterNode& emitter, std::uint32_t emitter_index, float dt);
  void advanceEmitterSchedule(const EmitterNode& emitter, std::uint32_t emitter_index, float dt);
  void updateSignals(Context& context);
  void updateAnchors(float dt);

  void fireVolley(const EmitterNode& emitter, std::uint32_t emitter_index, Context& context);
  void fireSubEmitters(Context& context);
  void applyRegions(Context& context);
  std::vector<float> sampleAngles(const EmitterNode& emitter, const LiveVec2& origin, Context& context) const;
  std::vector<float> sampleAngles(const SubEmitterNode& sub_emitter, const LiveVec2& origin, Context& context) const;
  template <typename Node>
  std::vector<float> sampleAnglesAround(const Node& node, float base, const LiveVec2& origin, Context& context) const;
  template <typename Node>
  void applyAngleJitter(const Node& node, Context& context, std::vector<float>& angles) const;
  template <typename Node>
  float baseSampleSpeed(const Node& node, Context& context) const;
  template <typename Node>
  float sampleSpeed(const Node& node, Context& context) const;
  void applyTransform(const TransformNode& transform, ProjectileInstance& projectile,
                      std::vector<SpawnCommand>& commands) const;
  void appendCommands(std::vector<ProjectileInstance>& projectiles);

  Graph graph_;
  std::vector<float> signal_values_;
  std::vector<float> signal_noise_cache_;
  std::vector<float> anchor_phases_;
  std::vector<LiveVec2> anchor_positions_;
  std::vector<EmitterRuntimeState> emitter_runtime_states_;
  std::uint64_t current_frame_ = 0;
  // Commands collected by the running phase; kept to reuse its capacity from frame to frame.
  std::vector<SpawnCommand> pending_spawns_;
};

std::string_view presetName(Preset preset);
// Exact, case-sensitive match of "off", "fan_vortex", "orbit_split" or "drift_sandbox"; the
// preset is left unchanged when the text matches none.
bool parsePreset(std::string_view text, Preset& preset);
// The built-in graph of a preset (only orbit_split depends on the rank).
Graph makePresetGraph(Preset preset, std::uint32_t rank);
// Empty for Off and for any value that is not a preset.
std::unique_ptr<Runtime> makeRuntime(Preset preset, std::uint32_t rank);

}  // namespace quorvantile::pattern
