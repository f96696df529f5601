// Graph state, signals, anchors, positions and the hashed emitter schedule of pattern::Runtime.

#include <quorvantile/sim/pattern_runtime.h>

#include <quorvantile/sim/live_game_random.h>

#include <algorithm>
#include <cmath>

#include "pattern_runtime_internal.h"

namespace quorvantile::pattern {
namespace {

// Holds the per-frame state of pattern::Runtime and works out when and where each emitter fires.
// Signals and anchors are stepped once per beginFrame. Emitter fire frames come from a hash of
// emitter index, fire count and graph shape rather than from the shared rng, so other draws do not
// move a schedule. initializeEmitterSchedule picks the first fire frame and advanceEmitterSchedule
// picks the next one after each volley. Both use sampledSkippedEligibleSlots to count eligible
// slots to pass over and nextEligibleFrame to find where that lands. kNeverFires marks a skip
// count that means the emitter never fires.
constexpr std::uint32_t kNeverFires = 0xFFFFFFFFu;
// Periods scale by 1 - 0.22 x difficulty_bias, clamped. Bias 1 gives 0.78 (faster firing) and bias
// -1 gives 1.22.
constexpr float kPeriodScalePerBias = 0.22f;
constexpr float kPeriodScaleMin = 0.78f;
constexpr float kPeriodScaleMax = 1.25f;

float periodScale(float difficulty_bias) {
  return std::clamp(1.0f - kPeriodScalePerBias * difficulty_bias, kPeriodScaleMin, kPeriodScaleMax);
}

// lroundf of a non-negative product, saturated to 32 bits so huge periods stay huge.
std::uint32_t roundedFrames(float frames) {
  // NaN fails the comparison and saturates as well.
  if (!(frames < 4294967295.0f)) {
    return 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(std::lroundf(frames));
}

// An empty mask allows every slot. Mask "101" allows slots 0, 2, 3, 5 and so on.
bool maskAllows(const std::string& mask, std::uint64_t slot) { return mask.empty() || mask[slot % mask.size()] == '1'; }

template <typename Node>
bool activeOnFrame(const Node& node, std::uint32_t period, std::uint32_t frame) {
  // Period 0 disables the node.
  if (period == 0) {
    return false;
  }
  // Example: period 3 with phase 1 is active on frames 2, 5 and 8, which are slots 1, 2 and 3 of
  // the mask.
  const std::uint32_t v = node.phase_offset + frame;
  if (v % period != 0) {
    return false;
  }
  return maskAllows(node.cycle_mask, v / period);
}

// MurmurHash3's 64-bit finaliser, reduced to a 24-bit fraction in [0, 1).
float mixToUnit(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  // The low 32 bits shifted right by 8 leave 24 bits. Times 2^-24 the largest value is 1 - 2^-24,
  // never 1.
  return static_cast<float>(static_cast<std::uint32_t>(x) >> 8) * 5.9604645e-08f;
}

// A value in [0, 1) from two numbers and the graph's shape (name length, emitter and anchor
// counts), so that graphs of another shape draw other values.
float shapeHashedUnit(const Graph& graph, std::uint64_t first, std::uint64_t second) {
  // Each input is offset by 1 before multiplying, so a zero slot or index still changes the
  // result.
  return mixToUnit((first + 1) * 0x92d78269f6ac8e4dULL ^ (second + 1) * 0x632be59bd9b4e019ULL ^
                   graph.name.size() * 0x94d049bb133111ebULL ^ graph.emitters.size() * 0x9e3779b97f4a7c15ULL ^
                   graph.anchors.size() * 0xbf58476d1ce4e5b9ULL);
}

}  // namespace

// The state vectors are sized from graph_, the moved-in copy, with one entry per signal, anchor
// and emitter. reset then fills anchors and clears emitter states.
Runtime::Runtime(Graph graph)
    : graph_(std::move(graph)),
      signal_values_(graph_.signals.size(), 0.0f),
      signal_noise_cache_(graph_.signals.size(), 0.0f),
      anchor_phases_(graph_.anchors.size(), 0.0f),
      anchor_positions_(graph_.anchors.size()),
      emitter_runtime_states_(graph_.emitters.size()) {
  reset();
}

void Runtime::reset() {
  for (std::size_t i = 0; i < graph_.anchors.size(); ++i) {
    const OrbitAnchorNode& anchor = graph_.anchors[i];
    anchor_phases_[i] = anchor.initial_phase;
    anchor_positions_[i] = anchor.center + unitFromAngle(anchor.initial_phase) * anchor.radius;
  }
  for (EmitterRuntimeState& state : emitter_runtime_states_) {
    // Emitter states return to their defaults; beginFrame reschedules any whose initialized flag
    // is clear, starting from current_frame_.
    state = EmitterRuntimeState{};
  }
  current_frame_ = 0;
}

float Runtime::signalValue(int id) const {
  return validIndex(signal_values_, id) ? signal_values_[static_cast<std::size_t>(id)] : 0.0f;
}

std::uint32_t Runtime::effectivePeriodFrames(const EmitterNode& emitter) const {
  // Period 0 stays 0, meaning never. Any other period rounds after scaling and keeps at least 1: 3
  // at bias 1 gives 2.34, rounded to 2, and 1 at bias 1 gives 0.78, raised to 1.
  if (emitter.period_frames == 0) {
    return 0;
  }
  const std::uint32_t period =
      roundedFrames(static_cast<float>(emitter.period_frames) * periodScale(graph_.difficulty_bias));
  return period == 0 ? 1 : period;
}

std::uint32_t Runtime::effectivePeriodFrames(const SubEmitterNode& sub_emitter) const {
  if (sub_emitter.period_frames == 0) {
    return 0;
  }
  // The floor applies both before and after scaling, so difficulty bias cannot push a sub-emitter
  // below kSubEmitterPeriodFloorFrames.
  const std::uint32_t floored = std::max(sub_emitter.period_frames, kSubEmitterPeriodFloorFrames);
  const std::uint32_t period = roundedFrames(static_cast<float>(floored) * periodScale(graph_.difficulty_bias));
  return std::max(period, kSubEmitterPeriodFloorFrames);
}

bool Runtime::isEmitterActiveThisFrame(const EmitterNode& emitter, std::uint32_t frame) const {
  return activeOnFrame(emitter, effectivePeriodFrames(emitter), frame);
}

bool Runtime::isEmitterActiveThisFrame(const SubEmitterNode& sub_emitter, std::uint32_t frame) const {
  return activeOnFrame(sub_emitter, effectivePeriodFrames(sub_emitter), frame);
}

float Runtime::scheduledUniform01(std::uint32_t emitter_index, std::uint64_t slot) const {
  return shapeHashedUnit(graph_, slot, emitter_index);
}

float Runtime::lineSegmentSampleT(std::uint64_t frame, std::uint32_t emitter_index) const {
  // The frame takes the emitter index's multiplier and the other way round.
  return shapeHashedUnit(graph_, emitter_index, frame);
}

std::uint32_t Runtime::sampledSkippedEligibleSlots(const EmitterNode& emitter, std::uint32_t emitter_index,
                                                   std::uint64_t slot) const {
  const float p = emitter.probability;
  // A p of 0, below 0, or NaN never fires; a p of 1 or more never skips.
  if (!(p > 0.0f)) {
    return kNeverFires;
  }
  if (p >= 1.0f) {
    return 0;
  }
  // u is clamped away from 0 and 1 so log(1 - u) stays finite.
  const float u = std::clamp(scheduledUniform01(emitter_index, slot), 0.000001f, 0.999999f);
  const float q = 1.0f - p;
  const float log_q = std::log(std::max(q, 0.000001f));
  if (log_q == 0.0f) {
    // The chance is below single precision (1 - p rounds to 1): such an emitter never fires,
    // rather than dividing by zero and firing on every slot.
    return kNeverFires;
  }
  // Counts the failures before the first success of a geometric draw. With p 0.72 (q 0.28), u 0.5
  // gives 0 and u 0.9 gives floor(1.81) = 1.
  const float k = std::floor(std::log(1.0f - u) / log_q);
  if (!(k > 0.0f)) {
    return 0;
  }
  // The cap is the mean q/p plus two standard deviations 2 sqrt(q)/p, rounded up. For p 0.72 that
  // is ceil(1.86) = 2, so at most 2 slots are skipped.
  const float cap = std::ceil(2.0f * std::sqrt(q) / p + q / p);
  const float skipped = std::min(k, cap);
  // Saturate instead of converting an out-of-range float; the largest count still fires.
  if (!(skipped < 4294967040.0f)) {
    return kNeverFires - 1;
  }
  return static_cast<std::uint32_t>(skipped);
}

std::uint64_t Runtime::nextEligibleFrame(const EmitterNode& emitter, std::uint64_t after_frame,
                                         std::uint32_t skip) const {
  const std::uint64_t period = effectivePeriodFrames(emitter);
  // 0 is the "none" result for every failure here: period 0, a never-firing skip, overflow, or a
  // mask without a '1'.
  if (period == 0 || skip == kNeverFires) {
    return 0;
  }
  // First frame after after_frame on the period grid: (phase + c) mod period == 0.
  std::uint64_t first = 0;
  if (__builtin_add_overflow(after_frame, 1, &first)) {
    return 0;
  }
  // Example: period 3, phase 0, after frame 0. first is 1 and the remainder 1, so first moves to
  // 3, which is slot 1.
  const std::uint64_t remainder = (emitter.phase_offset + first % period) % period;
  if (remainder != 0 && __builtin_add_overflow(first, period - remainder, &first)) {
    return 0;
  }
  std::uint64_t first_grid = 0;
  if (__builtin_add_overflow(first, std::uint64_t{emitter.phase_offset}, &first_grid)) {
    return 0;
  }
  // first_slot indexes the mask the same way activeOnFrame does, with phase added.
  const std::uint64_t first_slot = first_grid / period;

  // Slots to step over, counted directly from the mask rather than walked one by one, so that
  // a large skip costs no more than a small one and a mask without a '1' ends at once.
  std::uint64_t slots_ahead = skip;
  const std::string& mask = emitter.cycle_mask;
  if (!mask.empty()) {
    const std::uint64_t length = mask.size();
    const std::uint64_t ones = static_cast<std::uint64_t>(std::count(mask.begin(), mask.end(), '1'));
    if (ones == 0) {
      return 0;
    }
    // Each whole pass over the mask covers ones allowed slots. The walk then finds the (skip mod
    // ones)-th further '1', counting first_slot itself. Mask "101", first_slot 1, skip 3: the
    // skipped '1' slots are 2, 3 and 5, so it fires on slot 6, five slots on.
    std::uint64_t remaining = skip % ones;
    slots_ahead = (skip / ones) * length;
    for (std::uint64_t offset = 0;; ++offset) {
      if (mask[(first_slot + slots_ahead + offset) % length] != '1') {
        continue;
      }
      if (remaining == 0) {
        slots_ahead += offset;
        break;
      }
      --remaining;
    }
  }
  std::uint64_t frame_offset = 0;
  std::uint64_t frame = 0;
  // The frame is first plus slots_ahead periods; an overflow gives 0 rather than a wrapped frame.
  if (__builtin_mul_overflow(slots_ahead, period, &frame_offset) ||
      __builtin_add_overflow(first, frame_offset, &frame)) {
    return 0;
  }
  return frame;
}

LiveVec2 Runtime::sampleGraphPosition(PositionSourceType source, const LiveVec2& static_point, int anchor_id,
                                      const LiveVec2& line_start, const LiveVec2& line_end, std::uint64_t frame,
                                      std::uint32_t emitter_index, float dt) const {
  switch (source) {
    case PositionSourceType::OrbitAnchor: {
      if (!validIndex(graph_.anchors, anchor_id)) {
        // An invalid anchor id falls back to static_point.
        return static_point;
      }
      // The analytic position at that frame, so a scheduled position can be known in advance.
      const OrbitAnchorNode& anchor = graph_.anchors[static_cast<std::size_t>(anchor_id)];
      // Example: angular velocity 11.9, dt 1/60, frame 60 puts the point 11.9 rad past
      // initial_phase.
      const float angle = anchor.angular_velocity * dt * static_cast<float>(frame) + anchor.initial_phase;
      return anchor.center + unitFromAngle(angle) * anchor.radius;
    }
    case PositionSourceType::LineSegment: {
      // t is hashed from frame and emitter index, so each frame has one fixed point that can be
      // computed ahead.
      const float t = lineSegmentSampleT(frame, emitter_index);
      return line_start + (line_end - line_start) * t;
    }
    case PositionSourceType::StaticPoint:
    default:
      return static_point;
  }
}

LiveVec2 Runtime::sampleScheduledEmitterPosition(const EmitterNode& emitter, std::uint32_t emitter_index,
                                                 std::uint64_t frame, float dt) const {
  return sampleGraphPosition(emitter.position_source, emitter.static_point, emitter.anchor_id, emitter.line_start,
                             emitter.line_end, frame, emitter_index, dt);
}

LiveVec2 Runtime::samplePosition(const EmitterNode& emitter, std::uint32_t emitter_index, Context& context) const {
  return sampleScheduledEmitterPosition(emitter, emitter_index, context.frame, context.dt);
}

LiveVec2 Runtime::sampleFieldCenter(const FieldNode& field) const {
  // Field centres follow the live anchor positions stored by updateAnchors, not the analytic
  // formula emitters use.
  if (field.position_source == PositionSourceType::OrbitAnchor && validIndex(anchor_positions_, field.anchor_id)) {
    return anchor_positions_[static_cast<std::size_t>(field.anchor_id)];
  }
  return field.center;
}

void Runtime::initializeEmitterSchedule(const EmitterNode& emitter, std::uint32_t emitter_index, float dt) {
  EmitterRuntimeState& state = emitter_runtime_states_[emitter_index];
  // The schedule starts after the frame the runtime first sees: frame 0 for a runtime built at
  // reset, the current frame for one built mid-game (which must fire too, not wait for a frame
  // that has already passed).
  const std::uint64_t start_frame = current_frame_;
  state.initialized = true;
  state.has_previous_fire = false;
  state.fire_count = 0;
  state.previous_fire_frame = start_frame;
  state.previous_fire_position = sampleScheduledEmitterPosition(emitter, emitter_index, start_frame, dt);
  state.enabled = false;
  state.next_fire_frame = 0;
  state.next_fire_position = state.previous_fire_position;
  // A NaN or non-positive probability, or period 0, leaves the emitter disabled with
  // next_fire_frame 0, so beginFrame never fires it.
  if (emitter.probability > 0.0f && effectivePeriodFrames(emitter) != 0) {
    const std::uint64_t next =
        nextEligibleFrame(emitter, start_frame, sampledSkippedEligibleSlots(emitter, emitter_index, 0));
    if (next != 0) {
      state.enabled = true;
      state.next_fire_frame = next;
      state.next_fire_position = sampleScheduledEmitterPosition(emitter, emitter_index, next, dt);
    }
  }
}

void Runtime::advanceEmitterSchedule(const EmitterNode& emitter, std::uint32_t emitter_index, float dt) {
  EmitterRuntimeState& state = emitter_runtime_states_[emitter_index];
  if (!state.enabled) {
    return;
  }
  const std::uint64_t next = nextEligibleFrame(emitter, state.previous_fire_frame,
                                               sampledSkippedEligibleSlots(emitter, emitter_index, state.fire_count));
  // Once no frame is found the emitter stays disabled until reset clears its state.
  if (next == 0) {
    state.enabled = false;
    state.next_fire_frame = 0;
    return;
  }
  state.next_fire_frame = next;
  state.next_fire_position = sampleScheduledEmitterPosition(emitter, emitter_index, next, dt);
}

void Runtime::updateSignals(Context& context) {
  for (std::size_t i = 0; i < graph_.signals.size(); ++i) {
    const SignalNode& signal = graph_.signals[i];
    switch (signal.type) {
      case SignalNode::Type::Constant:
        signal_values_[i] = signal.a;
        break;
      case SignalNode::Type::Sine:
        // a + b x sin(2 pi c x frame x dt + d): c is in cycles per unit of frame x dt, and d is a
        // phase.
        signal_values_[i] =
            std::sin(static_cast<float>(context.frame) * context.dt * (kTwoPi * signal.c) + signal.d) * signal.b +
            signal.a;
        break;
      case SignalNode::Type::Noise: {
        // Redraws when hold_frames is 0 (every frame), on frame 1, and on frames where frame mod
        // hold_frames is 1; hold 60 gives frames 1, 61, 121. Each redraw takes one draw from the
        // shared rng, before any emitter draws.
        const bool draw = signal.hold_frames == 0 || context.frame % signal.hold_frames == 1 || context.frame == 1;
        if (draw) {
          const float u = drawCanonicalFloat(context.rng);
          signal_noise_cache_[i] = (signal.b - signal.a) * u + signal.a;
        }
        signal_values_[i] = signal_noise_cache_[i];
        break;
      }
      case SignalNode::Type::Add:
        // Lower indices already hold this frame's value, higher ones (and itself) last frame's.
        signal_values_[i] = signalValue(signal.lhs) + signalValue(signal.rhs);
        break;
      default:
        break;
    }
  }
}

void Runtime::updateAnchors(float dt) {
  for (std::size_t i = 0; i < graph_.anchors.size(); ++i) {
    const OrbitAnchorNode& anchor = graph_.anchors[i];
    // The phase grows by dt x angular_velocity per call and is never wrapped. sampleAngles adds it
    // to the angles of anchored emitters.
    anchor_phases_[i] += dt * anchor.angular_velocity;
    const float phase = anchor_phases_[i];
    anchor_positions_[i] = anchor.center + unitFromAngle(phase) * anchor.radius;
  }
}

}  // namespace quorvantile::pattern
