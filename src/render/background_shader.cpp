/*
 * Compiles the two backdrop fragment programs with raylib and fills a panel rectangle through
 * whichever one the preset selects. Each program is the shared vertex program plus a fragment
 * prelude, which turns the fragment coordinate into panel-local pixels, followed by its own body.
 * init must run before draw, and update feeds the time each frame. draw works out the panel's
 * placement in framebuffer pixels, uploads the four uniforms and fills the rectangle, keeping the
 * placement for lastPlacement. The preset names table converts presets to and from text.
 */
#include "background_shader.h"

#include <string>

namespace quorvantile {

namespace {

// The attribute and uniform names are the defaults raylib binds by name. Neither fragment body
// reads the texture coordinate or colour passed through.
constexpr const char* kVertexSource = R"(#version 100
precision mediump float;
attribute vec3 vertexPosition;
attribute vec2 vertexTexCoord;
attribute vec4 vertexColor;
varying vec2 fragTexCoord;
varying vec4 fragColor;
uniform mat4 mvp;
void main() {
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";

// Both fragment programs start from the fragment's position inside the panel: uOrigin is the
// panel's lower-left corner in the fragment coordinate's own frame, so local runs from (0, 0) at the
// panel's bottom-left to uResolution at its top-right (y downwards when uFlipY is set).
constexpr const char* kFragmentPrelude = R"(#version 100
precision mediump float;
varying vec2 fragTexCoord;
varying vec4 fragColor;
uniform float uTime;
uniform vec2 uResolution;
uniform vec2 uOrigin;
uniform float uFlipY;

vec2 panelLocal() {
    vec2 local = gl_FragCoord.xy - uOrigin;
    if (uFlipY > 0.5) local.y = uResolution.y - local.y;
    return local;
}
)";

// Ray-marches the inside of an octagonal tube whose cross-section twists, wobbles and breathes
// along its length while it scrolls past the camera with time. scene negates the octagon's
// distance, so points inside the tube are positive and a march starting on the axis stops at the
// wall. Each step advances 0.72 of the distance, at least 0.012, for up to 72 steps or until past
// 42 units. A hit is shaded from a central-difference normal with diffuse, rim, stripe and
// moving-band terms, then fogged by distance; a centre glow and a vignette apply to every pixel.
constexpr const char* kTunnelFragmentBody = R"(
float octagon(vec2 q, float radius) {
    vec2 a = abs(q);
    return max(max(a.x, a.y), (a.x + a.y) * 0.41421356237) - radius;
}

float scene(vec3 p) {
    p.z += uTime * 2.125;
    float segment = floor(p.z / 3.5);
    float wobble = 0.18 * sin(p.z * 0.55 + uTime * 7.0) + 0.10 * sin(segment * 1.7);
    float twist = p.z * 0.14 + uTime * 0.75 + wobble;
    float c = cos(twist);
    float s = sin(twist);
    vec2 q = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    float radius = 1.85 + 0.20 * sin(p.z * 0.9 + uTime * 5.0);
    return -octagon(q, radius);
}

void main() {
    vec2 local = panelLocal();
    vec2 uv = (2.0 * local - uResolution) / max(1.0, uResolution.y);
    float vignette = 1.0 - dot(uv, uv) * 0.22;

    vec3 origin = vec3(0.0, 0.0, -6.0);
    vec3 ray = normalize(vec3(uv.x * 0.92, uv.y * 1.15, 1.35));
    float t = 0.0;
    bool hit = false;
    for (int i = 0; i < 72; i++) {
        float d = scene(origin + ray * t);
        if (d < 0.0015) { hit = true; break; }
        if (t > 42.0) break;
        t += max(0.012, d * 0.72);
    }

    vec3 colour = vec3(0.02, 0.03, 0.05);
    if (hit) {
        vec3 p = origin + ray * t;
        const float e = 0.0015;
        vec3 n = normalize(vec3(scene(p + vec3(e, 0.0, 0.0)) - scene(p - vec3(e, 0.0, 0.0)),
                                scene(p + vec3(0.0, e, 0.0)) - scene(p - vec3(0.0, e, 0.0)),
                                scene(p + vec3(0.0, 0.0, e)) - scene(p - vec3(0.0, 0.0, e))));
        vec3 light = normalize(vec3(-0.35, 0.4, -0.9));
        float diffuse = max(dot(n, light), 0.0);
        float rim = pow(clamp(1.0 + dot(n, ray), 0.0, 1.0), 2.4);
        float stripe = 0.5 + 0.5 * sin(p.z * 7.0 + atan(p.y, p.x) * 8.0);
        float band = pow(0.5 + 0.5 * sin(p.z * 10.0 - uTime * 0.875), 6.0);
        vec3 wall = mix(vec3(0.08, 0.12, 0.18), vec3(0.16, 0.34, 0.42), stripe)
            + vec3(0.20, 0.24, 0.28) * diffuse
            + vec3(0.24, 0.30, 0.36) * rim * 0.7
            + vec3(0.45, 0.55, 0.60) * band;
        float fog = exp(-0.022 * t * t);
        colour = mix(vec3(0.01, 0.02, 0.03), wall, fog);
    }
    colour += vec3(0.10, 0.16, 0.20) * 0.16 / max(0.10, length(vec2(uv.x * 0.8, uv.y)));
    colour *= max(0.0, vignette);
    gl_FragColor = vec4(colour, 1.0);
}
)";

// Scales panel-local pixels to 0..1 across the panel, then draws moving grid lines over a pulsing
// colour ramp, so the pattern's anchoring and orientation inside the panel can be checked by eye.
constexpr const char* kTestFragmentBody = R"(
void main() {
    vec2 local = panelLocal();
    vec2 uv = local / max(vec2(1.0, 1.0), uResolution);
    float gridX = step(0.92, fract(uv.x * 18.0 + uTime * 3.5));
    float gridY = step(0.92, fract(uv.y * 12.0 - uTime * 2.8));
    float pulse = 0.5 + 0.5 * sin(uTime * 12.0 + uv.x * 30.0 + uv.y * 21.0);
    vec3 colour = mix(vec3(1.0, 0.15, 0.05), vec3(0.0, 1.0, 0.85), pulse) + (gridX + gridY) * vec3(0.9, 0.9, 0.2);
    gl_FragColor = vec4(colour, 1.0);
}
)";

// Returns a program marked not ready when compiling fails or any of the four uniforms has no
// location; a uniform the compiler drops as unused also has none, so each body must use all four.
// A shader that compiled but lacks a uniform is unloaded here, so only ready programs hold a
// shader.
BackgroundShader::ShaderProgram loadProgram(const char* name, const char* fragment_body) {
  BackgroundShader::ShaderProgram program;
  const std::string fragment_source = std::string(kFragmentPrelude) + fragment_body;
  const Shader shader = LoadShaderFromMemory(kVertexSource, fragment_source.c_str());
  if (shader.id == 0) {
    TraceLog(LOG_WARNING, "Background shader '%s' failed to load.", name);
    return program;
  }
  const int time_loc = GetShaderLocation(shader, "uTime");
  const int resolution_loc = GetShaderLocation(shader, "uResolution");
  const int origin_loc = GetShaderLocation(shader, "uOrigin");
  const int flip_y_loc = GetShaderLocation(shader, "uFlipY");
  if (time_loc < 0 || resolution_loc < 0 || origin_loc < 0 || flip_y_loc < 0) {
    TraceLog(LOG_WARNING, "Background shader '%s' missing required uniforms.", name);
    UnloadShader(shader);
    return program;
  }
  TraceLog(LOG_INFO, "Background shader '%s' loaded.", name);
  return {shader, time_loc, resolution_loc, origin_loc, flip_y_loc, true};
}

// Unloads only a ready program, since failed ones keep no shader, then resets the slot so a second
// call does nothing.
void unloadProgram(BackgroundShader::ShaderProgram& program) {
  if (program.ready) {
    UnloadShader(program.shader);
  }
  program = BackgroundShader::ShaderProgram{};
}

// Treats a zero or negative window size as 1 so the scale division below never divides by zero.
float positiveOrOne(int size) { return size > 0 ? static_cast<float>(size) : 1.0f; }

}  // namespace

// Without a fixed scale, each axis scales by framebuffer size over window size. Example: window
// 1280×720, framebuffer 2560×1440, rect (100, 50, 200, 100): scale 2, resolution (400, 200),
// top_left (200, 100), origin (200, 1440 − 150 × 2 = 1140). With use_origin off only the
// resolution is set, from the size given to update, and origin and top_left stay at (0, 0).
BackgroundPlacement backgroundPlacement(const Rectangle& rect, const BackgroundViewport& viewport,
                                        const BackgroundPlacementRules& rules) {
  float sx = rules.coordinate_scale_x;
  float sy = rules.coordinate_scale_y;
  // The negated test also sends NaN scales to the automatic scale.
  if (!(sx > 0.0f && sy > 0.0f)) {
    sx = static_cast<float>(viewport.render_width) / positiveOrOne(viewport.screen_width);
    sy = static_cast<float>(viewport.render_height) / positiveOrOne(viewport.screen_height);
  }
  BackgroundPlacement placement;
  if (rules.use_origin) {
    placement.resolution = {rect.width * sx, rect.height * sy};
    placement.top_left = {rect.x * sx, rect.y * sy};
    // The fragment coordinate counts rows from the bottom of the framebuffer, window coordinates
    // from its top: the panel's lower edge is where its local y starts.
    placement.origin = {rect.x * sx, static_cast<float>(viewport.render_height) - (rect.y + rect.height) * sy};
  } else {
    placement.resolution = {rules.resolution.x * sx, rules.resolution.y * sy};
  }
  return placement;
}

// Both programs are always attempted, so the test pattern remains when the tunnel fails. The
// preset becomes Off only when neither is ready; with one ready and the other's preset chosen,
// draw just declines.
bool BackgroundShader::init() {
  tunnel_ = loadProgram("tunnel", kTunnelFragmentBody);
  test_ = loadProgram("test", kTestFragmentBody);
  if (!isReady()) {
    preset_ = BackgroundPreset::Off;
  }
  return isReady();
}

void BackgroundShader::shutdown() {
  unloadProgram(tunnel_);
  unloadProgram(test_);
}

// Only stored here; the time is uploaded at the next draw, and the size becomes the resolution of
// placements made without origin.
void BackgroundShader::update(float time_seconds, int width, int height) {
  time_seconds_ = time_seconds;
  resolution_ = {static_cast<float>(width), static_cast<float>(height)};
}

void BackgroundShader::setCoordinateScale(float x, float y) {
  coordinate_scale_x_ = x;
  coordinate_scale_y_ = y;
}

BackgroundPlacementRules BackgroundShader::placementRules() const {
  return {use_origin_, coordinate_scale_x_, coordinate_scale_y_, resolution_};
}

// Null for Off, for any value outside the three presets, and for a preset whose program is not
// ready.
const BackgroundShader::ShaderProgram* BackgroundShader::activeProgram() const {
  const ShaderProgram* program = nullptr;
  if (preset_ == BackgroundPreset::Tunnel) {
    program = &tunnel_;
  } else if (preset_ == BackgroundPreset::Test) {
    program = &test_;
  }
  return program != nullptr && program->ready ? program : nullptr;
}

// Window and framebuffer sizes are read at every draw, so a resize takes effect the same frame.
// The placement goes into mutable members so this const draw can feed lastPlacement. Uniforms are
// set before BeginShaderMode, and the fill colour is never read by either fragment body.
bool BackgroundShader::draw(const Rectangle& rect) const {
  const ShaderProgram* program = activeProgram();
  if (program == nullptr) {
    return false;
  }
  const BackgroundViewport viewport{GetScreenWidth(), GetScreenHeight(), GetRenderWidth(), GetRenderHeight()};
  last_placement_ = backgroundPlacement(rect, viewport, placementRules());
  origin_ = last_placement_.origin;
  const float resolution[2] = {last_placement_.resolution.x, last_placement_.resolution.y};
  const float origin[2] = {origin_.x, origin_.y};
  SetShaderValue(program->shader, program->time_loc, &time_seconds_, SHADER_UNIFORM_FLOAT);
  SetShaderValue(program->shader, program->resolution_loc, resolution, SHADER_UNIFORM_VEC2);
  SetShaderValue(program->shader, program->origin_loc, origin, SHADER_UNIFORM_VEC2);
  SetShaderValue(program->shader, program->flip_y_loc, &flip_y_, SHADER_UNIFORM_FLOAT);
  BeginShaderMode(program->shader);
  DrawRectangleRec(rect, WHITE);
  EndShaderMode();
  return true;
}

std::string_view BackgroundShader::presetLabel(BackgroundPreset preset) {
  // Going through uint32 turns a negative value into a huge index, so it falls to "unknown" like
  // any value past the table; -1 becomes 4294967295.
  const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(preset));
  return index < kBackgroundPresetNames.size() ? kBackgroundPresetNames[index] : std::string_view("unknown");
}

// Exact, case-sensitive match; the table index equals the enumerator value because the names are
// listed in enumeration order 0, 1, 2. out is left unchanged when nothing matches.
bool BackgroundShader::presetFromName(std::string_view name, BackgroundPreset& out) {
  for (std::size_t i = 0; i < kBackgroundPresetNames.size(); ++i) {
    if (name == kBackgroundPresetNames[i]) {
      out = static_cast<BackgroundPreset>(i);
      return true;
    }
  }
  return false;
}

}  // namespace quorvantile
