// What pattern::Runtime does each frame: emitter volleys, force fields, trigger regions with
// their transforms, and sub-emitters fired by projectiles. Draws use the arena's generator in
// the order written here; changing that order changes every arena's state hash.

#include <quorvantile/sim/pattern_runtime.h>

#include <quorvantile/sim/live_game_random.h>

#include <algorithm>
#include <cmath>

#include "pattern_runtime_internal.h"

namespace quorvantile::pattern {
namespace {

// Turns the pattern graph into projectiles in two passes per frame. beginFrame updates signals and
// anchors, then fires each emitter whose schedule lands on this frame. postIntegrate runs after
// motion: it applies trigger regions and their transforms, then fires sub-emitters carried by
// projectiles. Both passes only queue SpawnCommand records in pending_spawns_ while they walk the
// projectile vector, and appendCommands turns the queue into ProjectileInstance entries at the
// end, so the vector never grows during a walk. sampleField separately answers what acceleration
// the fields give one projectile. Speeds scale by 1 + 0.18 x difficulty_bias, clamped to the
// bounds below: bias 1 gives 1.18, bias -0.5 gives 0.91.
constexpr float kSpeedScalePerBias = 0.18f;
constexpr float kSpeedScaleMin = 0.82f;
constexpr float kSpeedScaleMax = 1.18f;
// Radial and vortex fields ignore a projectile closer than this to their centre, where d / dist
// has no usable direction.
constexpr float kFieldMinDistance = 0.0001f;
// Every pattern projectile starts with this lifetime; a split parent has its lifetime set to 0
// instead.
constexpr float kSpawnLifetimeSeconds = 20.0f;
constexpr std::uint16_t kPatternProjectileArchetypeId = 1;

// Evenly from -spread/2 to +spread/2 around `center`, as (i / (n - 1)) x spread + (center - spread/2).
void appendFan(std::vector<float>& angles, std::uint32_t count, float center, float spread) {
  // A spread needs count of at least 2, since count 1 would divide by zero, so callers handle one
  // shot themselves; count 0 pushes nothing. Example: count 9 with spread 1.2 steps by 0.15 from
  // center - 0.6 to center + 0.6, both ends included.
  for (std::uint32_t i = 0; i < count; ++i) {
    angles.push_back(static_cast<float>(i) / static_cast<float>(count - 1) * spread + (center - 0.5f * spread));
  }
}

}  // namespace

// Order matters here. Signals take their noise draws from rng before any emitter draws.
// current_frame_ is set before emitters are lazily initialised, so a new schedule starts after
// this frame. pending_spawns_ is cleared so no leftover command is spawned.
void Runtime::beginFrame(std::uint64_t frame, float dt, float world_width, float world_height,
                         const LiveVec2& player_position, std::mt19937& rng,
                         std::vector<ProjectileInstance>& projectiles) {
  current_frame_ = frame;
  Context context{frame, dt, world_width, world_height, player_position, rng, projectiles};
  updateSignals(context);
  updateAnchors(dt);
  pending_spawns_.clear();
  for (std::uint32_t i = 0; i < graph_.emitters.size(); ++i) {
    const EmitterNode& emitter = graph_.emitters[i];
    EmitterRuntimeState& state = emitter_runtime_states_[i];
    // The first time an emitter is seen (after construction or reset), its schedule is computed
    // now. It looks strictly after this frame, so the emitter cannot also fire on this frame.
    if (!state.initialized) {
      initializeEmitterSchedule(emitter, i, dt);
    }
    // next_fire_frame 0 stands for "no frame". Schedules always look after at least frame 0, so a
    // real fire frame is never 0.
    if (state.enabled && state.next_fire_frame != 0 && state.next_fire_frame == frame) {
      fireVolley(emitter, i, context);
    }
  }
  // Volleys from all emitters join the projectile list together, in emitter order.
  appendCommands(projectiles);
}

// Draw order per volley: first the angle draws of one sampleAngles call, then one speed draw per
// shot, copy by copy. A UniformRange volley of 9 shots with symmetry 1 therefore takes 9 speed
// draws after its angle draws.
void Runtime::fireVolley(const EmitterNode& emitter, std::uint32_t emitter_index, Context& context) {
  // The origin is computed the same way as the next_fire_position stored when this frame was
  // scheduled: analytic for anchors, hashed for line segments.
  const LiveVec2 origin = samplePosition(emitter, emitter_index, context);
  const std::vector<float> angles = sampleAngles(emitter, origin, context);
  // A symmetry_count of 0 still fires one copy. Copy s turns the whole set of angles by s x
  // symmetry_angle_step, so 4 copies at step pi/2 cover four directions.
  const std::uint32_t copies = std::max(emitter.symmetry_count, 1u);
  for (std::uint32_t s = 0; s < copies; ++s) {
    const float offset = static_cast<float>(s) * emitter.symmetry_angle_step;
    for (const float angle : angles) {
      const float speed = sampleSpeed(emitter, context);
      SpawnCommand command;
      command.position = origin;
      command.velocity = unitFromAngle(angle + offset) * speed;
      command.radius = emitter.projectile_radius;
      command.visual_kind = emitter.projectile_visual;
      command.tag = emitter.tag;
      command.source_emitter_id = emitter_index;
      // Emitter shots get parent 0, while sub-emitter and split children take the carrier's id.
      command.parent_id = 0;
      command.field_sensitivity = emitter.field_sensitivity;
      command.warmup_frames = emitter.warmup_frames;
      command.action_delay_frames = emitter.action_delay_frames;
      command.sub_emitter_id = emitter.sub_emitter_id;
      command.inherit_parent_velocity_for_sub_emitter = emitter.inherit_parent_velocity_for_sub_emitter;
      pending_spawns_.push_back(command);
    }
  }
  EmitterRuntimeState& state = emitter_runtime_states_[emitter_index];
  state.fire_count += 1;
  state.has_previous_fire = true;
  // next_fire_frame still holds the frame just fired, so it becomes the base the next gap is
  // counted from. fire_count, already incremented, picks the hash slot of that gap.
  state.previous_fire_frame = state.next_fire_frame;
  state.previous_fire_position = origin;
  advanceEmitterSchedule(emitter, emitter_index, context.dt);
}

std::vector<float> Runtime::sampleAngles(const EmitterNode& emitter, const LiveVec2& origin, Context& context) const {
  // The base is the angle signal (0 for an invalid id) plus base_angle. For an anchored emitter
  // the anchor's accumulated phase is added too, so ring shots turn with the anchor.
  float base = signalValue(emitter.angle_signal_id) + emitter.base_angle;
  const bool on_anchor =
      emitter.position_source == PositionSourceType::OrbitAnchor && validIndex(anchor_phases_, emitter.anchor_id);
  base = base + (on_anchor ? anchor_phases_[static_cast<std::size_t>(emitter.anchor_id)] : 0.0f);
  return sampleAnglesAround(emitter, base, origin, context);
}

std::vector<float> Runtime::sampleAngles(const SubEmitterNode& sub_emitter, const LiveVec2& origin,
                                         Context& context) const {
  // A projectile has no anchor, so there is no phase to add.
  const float base = signalValue(sub_emitter.angle_signal_id) + sub_emitter.base_angle;
  return sampleAnglesAround(sub_emitter, base, origin, context);
}

template <typename Node>
std::vector<float> Runtime::sampleAnglesAround(const Node& node, float base, const LiveVec2& origin,
                                               Context& context) const {
  const std::uint32_t n = node.shot_count;
  std::vector<float> angles;
  switch (node.angle_mode) {
    // Fixed: all n shots go the same way, stacked on one line.
    case AngleMode::Fixed:
      angles.assign(n, base);
      break;
    // Fan: spread is the full width, with end shots on both edges. One shot goes straight along
    // base; n of 0 yields no angles.
    case AngleMode::Fan:
      if (n == 1) {
        angles.push_back(base);
      } else {
        appendFan(angles, n, base, node.spread);
      }
      break;
    // Ring divides by n, not n - 1, so the last shot stops one step short of base + spread. Spread
    // 2 pi with n 4 gives base, +pi/2, +pi and +3pi/2, with no duplicate at 2 pi.
    case AngleMode::Ring:
      for (std::uint32_t i = 0; i < n; ++i) {
        angles.push_back(static_cast<float>(i) / static_cast<float>(n) * node.spread + base);
      }
      break;
    // RandomInterval: one draw per shot, with u mapped onto a window of width spread centred on
    // base.
    case AngleMode::RandomInterval:
      for (std::uint32_t i = 0; i < n; ++i) {
        const float u = drawCanonicalFloat(context.rng);
        angles.push_back(u * node.spread - 0.5f * node.spread + base);
      }
      break;
    case AngleMode::PlayerAim: {
      // atan2 of player minus origin points at the player. base acts as an offset from that line,
      // and more than one shot fans around it.
      const float aim = std::atan2(context.player_position.y - origin.y, context.player_position.x - origin.x) + base;
      if (n <= 1) {
        angles.push_back(aim);  // even a zero-shot aim fires one shot at the player
      } else {
        appendFan(angles, n, aim, node.spread);
      }
      break;
    }
    // Unknown modes give no angles, so the volley spawns nothing and jitter takes no draws.
    default:
      break;
  }
  applyAngleJitter(node, context, angles);
  return angles;
}

template <typename Node>
void Runtime::applyAngleJitter(const Node& node, Context& context, std::vector<float>& angles) const {
  // Both jitter and chance must be positive (NaN counts as not positive), otherwise no draws are
  // taken at all.
  if (!(node.angle_jitter > 0.0f) || !(node.angle_jitter_chance > 0.0f)) {
    return;
  }
  for (float& angle : angles) {
    // Each angle takes one chance draw, and a second draw only when it jitters, so the number of
    // draws depends on earlier results.
    const float chance_draw = drawCanonicalFloat(context.rng);
    if (node.angle_jitter_chance >= chance_draw) {
      const float u = drawCanonicalFloat(context.rng);
      // The offset 2 x jitter x u - jitter lies in [-jitter, +jitter): jitter 0.1 with u 0.75 adds
      // 0.05.
      angle += 2.0f * node.angle_jitter * u - node.angle_jitter;
    }
  }
}

template <typename Node>
float Runtime::baseSampleSpeed(const Node& node, Context& context) const {
  switch (node.speed_mode) {
    case SpeedMode::UniformRange: {
      // The bounds are ordered first, so speed_a above speed_b still works. One draw: 70 and 160
      // with u 0.5 give 115.
      const float lo = std::min(node.speed_a, node.speed_b);
      const float hi = std::max(node.speed_a, node.speed_b);
      return lo + (hi - lo) * drawCanonicalFloat(context.rng);
    }
    // SignalScaled takes no draw. It gives speed_a x (1 + signal), so a signal of -1 stops the
    // shot and 0.5 makes it 1.5 times as fast.
    case SpeedMode::SignalScaled:
      if (!validIndex(signal_values_, node.speed_signal_id)) {
        return node.speed_a;
      }
      return node.speed_a * (1.0f + signalValue(node.speed_signal_id));
    // Fixed and unknown modes take no draw and ignore speed_b.
    case SpeedMode::Fixed:
    default:
      return node.speed_a;
  }
}

template <typename Node>
float Runtime::sampleSpeed(const Node& node, Context& context) const {
  // Recomputed for each shot from the graph's difficulty_bias. The clamp caps the effect at 18
  // percent either way for biases beyond plus or minus 1.
  const float scale = std::clamp(1.0f + kSpeedScalePerBias * graph_.difficulty_bias, kSpeedScaleMin, kSpeedScaleMax);
  return baseSampleSpeed(node, context) * scale;
}

LiveVec2 Runtime::sampleField(const ProjectileInstance& projectile) const {
  LiveVec2 acceleration{0.0f, 0.0f};
  // Fields add up in graph order. This method returns the raw acceleration and does not read the
  // projectile's field_sensitivity.
  for (const FieldNode& field : graph_.fields) {
    const LiveVec2 center = sampleFieldCenter(field);
    switch (field.type) {
      // Uniform fields push everywhere; they ignore centre, radius and position.
      case FieldNode::Type::Uniform:
        acceleration += field.vector;
        break;
      case FieldNode::Type::Radial:
      case FieldNode::Type::Vortex: {
        const LiveVec2 d = projectile.body.position - center;
        const float dist = vectorLength(d);
        // No push at the exact centre (no direction) or beyond the radius.
        if (!(dist <= field.radius) || !(dist > kFieldMinDistance)) {
          break;
        }
        // Falloff drops linearly from 1 at the centre to 0 at the radius. At radius 420 and
        // distance 210 it is 0.5, so strength 95 yields 47.5.
        const float falloff = 1.0f - dist / field.radius;
        if (field.type == FieldNode::Type::Radial) {
          // inward pulls toward the centre; otherwise the push runs along d, away from it.
          const float sign = field.inward ? -1.0f : 1.0f;
          acceleration += d / dist * (sign * field.strength * falloff);
        } else {
          // Vortex pushes along d turned a quarter turn, at right angles to the line to the
          // centre, so the projectile circles rather than approaches.
          acceleration += LiveVec2{-d.y / dist, d.x / dist} * (falloff * field.strength);
        }
        break;
      }
      default:
        break;
    }
  }
  return acceleration;
}

// Regions run before sub-emitters, so a projectile deactivated by a split this frame fires no
// sub-emitter. New projectiles join the list only at the end, so neither step sees them until the
// next call.
void Runtime::postIntegrate(std::uint64_t frame, float dt, float world_width, float world_height,
                            const LiveVec2& player_position, std::mt19937& rng,
                            std::vector<ProjectileInstance>& projectiles) {
  Context context{frame, dt, world_width, world_height, player_position, rng, projectiles};
  pending_spawns_.clear();
  applyRegions(context);
  fireSubEmitters(context);
  appendCommands(projectiles);
}

void Runtime::applyRegions(Context& context) {
  std::vector<ProjectileInstance>& projectiles = context.projectiles;
  for (const RegionNode& region : graph_.regions) {
    // A trigger_bit of 0 to 31 makes the region act once per projectile. 32 or more gives no bit,
    // so the region acts on every frame the projectile overlaps it; a RotateVelocity would then
    // turn it each frame.
    const std::uint32_t bit = region.trigger_bit < 32 ? (1u << region.trigger_bit) : 0u;
    // With an invalid transform_id the region still sets its bit but changes nothing else.
    const bool has_transform = validIndex(graph_.transforms, region.transform_id);
    for (ProjectileInstance& projectile : projectiles) {
      if (!projectile.active || !projectile.pattern_controlled) {
        continue;
      }
      if (region.filter_by_tag && projectile.tag != region.required_tag) {
        continue;
      }
      // Circle overlap on squared distances: region radius 90 plus projectile radius 6 gives a
      // reach of 96, so any centre within 96 triggers. A NaN fails the test.
      const float reach = region.radius + projectile.body.radius;
      if (!(reach * reach >= (projectile.body.position - region.center).lengthSquared())) {
        continue;
      }
      // The bit is set before the transform runs. Split children copy trigger_mask, so they are
      // born already marked and cannot trigger this region. Regions that share a bit block each
      // other.
      if (bit != 0) {
        if ((projectile.trigger_mask & bit) != 0) {
          continue;
        }
        projectile.trigger_mask |= bit;
      }
      // Transforms act in place at once, so later regions already see their effect.
      if (has_transform) {
        applyTransform(graph_.transforms[static_cast<std::size_t>(region.transform_id)], projectile, pending_spawns_);
      }
    }
  }
}

void Runtime::fireSubEmitters(Context& context) {
  // Only pending_spawns_ grows during this loop, which keeps the references into
  // context.projectiles valid.
  for (const ProjectileInstance& projectile : context.projectiles) {
    if (!projectile.active || !projectile.pattern_controlled ||
        !validIndex(graph_.sub_emitters, projectile.sub_emitter_id)) {
      continue;
    }
    // Summed in 64 bits so two large 32-bit delays cannot wrap.
    const std::uint64_t delay = std::uint64_t{projectile.action_delay_frames} + std::uint64_t{projectile.warmup_frames};
    if (projectile.age_frames < delay) {
      continue;
    }
    const SubEmitterNode& node = graph_.sub_emitters[static_cast<std::size_t>(projectile.sub_emitter_id)];
    // The carrier's own clock, counted from the end of its delay, on the emitters' period, phase
    // and mask rule.
    if (!isEmitterActiveThisFrame(node, projectile.age_frames + 1u - static_cast<std::uint32_t>(delay))) {
      continue;
    }
    // One probability draw per carrier, taken only on its eligible frames. A draw above
    // probability skips that whole burst.
    if (drawCanonicalFloat(context.rng) > node.probability) {
      continue;
    }
    const std::vector<float> angles = sampleAngles(node, projectile.body.position, context);
    // Either the carrier's flag (copied from its emitter) or the node's own flag adds the
    // carrier's velocity to each child.
    const bool inherit = projectile.inherit_parent_velocity_for_sub_emitter || node.inherit_parent_velocity;
    const std::uint32_t copies = std::max(node.symmetry_count, 1u);
    for (std::uint32_t s = 0; s < copies; ++s) {
      const float offset = static_cast<float>(s) * node.symmetry_angle_step;
      for (const float angle : angles) {
        const float speed = sampleSpeed(node, context);
        SpawnCommand command;
        command.position = projectile.body.position;
        command.velocity = unitFromAngle(angle + offset) * speed;
        if (inherit) {
          command.velocity += projectile.body.velocity;
        }
        command.radius = node.projectile_radius;
        command.visual_kind = node.projectile_visual;
        command.tag = node.tag;
        command.source_emitter_id = projectile.source_emitter_id;
        command.parent_id = projectile.id;
        command.field_sensitivity = node.field_sensitivity;
        command.trigger_mask = projectile.trigger_mask;
        command.warmup_frames = node.warmup_frames;
        command.action_delay_frames = node.action_delay_frames;
        // Children carry no sub-emitter, so bursts stop after one level. They keep the carrier's
        // trigger_mask and source emitter.
        command.sub_emitter_id = -1;
        command.inherit_parent_velocity_for_sub_emitter = false;
        pending_spawns_.push_back(command);
      }
    }
  }
}

// The transform's own tag filter is checked on top of the region's, against the projectile's
// current tag.
void Runtime::applyTransform(const TransformNode& transform, ProjectileInstance& projectile,
                             std::vector<SpawnCommand>& commands) const {
  if (transform.filter_by_tag && projectile.tag != transform.required_tag) {
    return;
  }
  switch (transform.type) {
    case TransformNode::Type::RotateVelocity:
      // Rotates by transform.angle each time it is applied; under a one-shot region that happens
      // once.
      projectile.body.velocity = rotated(projectile.body.velocity, transform.angle);
      break;
    case TransformNode::Type::Split: {
      // kFlagSplitApplied makes a split one-shot per projectile, even in a region without a
      // trigger bit.
      if ((projectile.flags & kFlagSplitApplied) != 0) {
        break;
      }
      // The parent is deactivated and its lifetime zeroed at once. Its children take its position,
      // radius, visual, sensitivity and mask.
      projectile.active = false;
      projectile.flags |= kFlagSplitApplied;
      projectile.lifetime_seconds = 0.0f;
      const LiveVec2 v = projectile.body.velocity;
      // Children move at the parent's speed times speed_multiplier, spread around its direction of
      // travel. With orbit_split's 3 children and spread 0.9 the offsets are -0.45, 0 and +0.45,
      // and a parent at 95 gives children at 109.25.
      const float speed = vectorLength(v) * transform.speed_multiplier;
      const float travel = std::atan2(v.y, v.x);
      // child_count 0 still makes one child, which goes straight on.
      const std::uint32_t n = std::max(transform.child_count, 1u);
      for (std::uint32_t i = 0; i < n; ++i) {
        const float spread_offset =
            transform.child_count > 1
                ? static_cast<float>(i) / static_cast<float>(n - 1) * transform.spread - 0.5f * transform.spread
                : 0.0f;
        SpawnCommand command;
        command.position = projectile.body.position;
        command.velocity = unitFromAngle(travel + spread_offset) * speed;
        command.radius = projectile.body.radius;
        command.visual_kind = projectile.visual_kind;
        command.tag = transform.child_tag;
        command.source_emitter_id = projectile.source_emitter_id;
        command.parent_id = projectile.id;
        command.field_sensitivity = projectile.field_sensitivity;
        command.trigger_mask = projectile.trigger_mask;
        command.sub_emitter_id = -1;
        commands.push_back(command);
      }
      break;
    }
    case TransformNode::Type::Retag:
      // Later regions in the same pass test the new tag.
      projectile.tag = transform.new_tag;
      break;
    case TransformNode::Type::FlipFieldSensitivity:
      // Negated on each application, so a region without a trigger bit flips it back and forth
      // every frame.
      projectile.field_sensitivity = -projectile.field_sensitivity;
      break;
    default:
      break;
  }
}

void Runtime::appendSpawn(std::vector<ProjectileInstance>& projectiles, const SpawnCommand& command) {
  ProjectileInstance projectile{};
  // Set every field explicitly: whatever the record's own defaults, a pattern projectile starts
  // from zero except for what the command and the pattern rules give it.
  projectile.id = 0;
  // Archetype, enemy faction and damage 1 are the same for every pattern projectile; only the
  // command's fields vary.
  projectile.archetype_id = kPatternProjectileArchetypeId;
  projectile.faction = LiveFaction::Enemy;
  projectile.body.position = command.position;
  projectile.body.velocity = command.velocity;
  projectile.body.radius = command.radius;
  projectile.damage = 1;
  projectile.lifetime_seconds = kSpawnLifetimeSeconds;
  projectile.collision_padding = 0.0f;
  projectile.visual_kind = command.visual_kind;
  projectile.tag = command.tag;
  projectile.source_emitter_id = command.source_emitter_id;
  projectile.parent_id = command.parent_id;
  projectile.field_sensitivity = command.field_sensitivity;
  projectile.flags = command.flags;
  projectile.trigger_mask = command.trigger_mask;
  // age_frames starts at 0, so sub-emitter delays count from the frame of spawn.
  projectile.age_frames = 0;
  projectile.warmup_frames = command.warmup_frames;
  projectile.action_delay_frames = command.action_delay_frames;
  projectile.target_speed = 0.0f;
  projectile.speed_ramp_per_second = 0.0f;
  projectile.turn_rate_radians_per_second = 0.0f;
  projectile.sub_emitter_id = command.sub_emitter_id;
  projectile.inherit_parent_velocity_for_sub_emitter = command.inherit_parent_velocity_for_sub_emitter;
  projectile.player_option_projectile = false;
  projectile.player_primary_shot_kind = PlayerPrimaryShotKind::Straight;
  projectile.active = true;
  projectile.pattern_controlled = true;
  projectile.grazed_by_player = false;
  projectile.boosted = false;
  projectiles.push_back(projectile);
}

// Clearing after the copy stops a second call from appending the same commands again.
void Runtime::appendCommands(std::vector<ProjectileInstance>& projectiles) {
  for (const SpawnCommand& command : pending_spawns_) {
    appendSpawn(projectiles, command);
  }
  pending_spawns_.clear();
}

}  // namespace quorvantile::pattern
