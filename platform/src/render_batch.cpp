// The batched renderer: one streamed vertex and index buffer shared by every shape, text, texture
// and immediate-mode draw, with the default shader, the default white texture, scissor and blending.
//
// Primitives are stored as indexed triangles (a quad is four vertices and two triangles) or lines.
// Consecutive primitives with the same primitive type and texture form one draw call; a change of
// shader or scissor, a full buffer and EndDrawing draw everything queued so far, in order.
//
// On a software rasteriser the cost of a frame is almost all per pixel, so the common case pays
// for nothing it does not need. Under the default shader, one-colour shapes without a texture are
// drawn by a program that does not sample the white texture (multiplying by exact white changes no
// value), and untextured calls whose every vertex is opaque are drawn with blending off (blending
// an opaque source over the destination yields the source). Gradients keep the white texture: a
// software rasteriser interpolates them with different rounding once the texture is gone, which
// would move their pixels by one step.
#include "platform_internal.h"
#include "rlgl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace quorvantile::platform {
namespace {

// The position has no depth: shaders declaring a vec3 position receive z = 0.
struct Vertex {
  float x, y;
  float u, v;
  unsigned char r, g, b, a;
};

struct DrawCall {
  GLenum primitive;
  unsigned int texture;  // 0 = untextured (the default white texture for custom shaders)
  int first_index;
  int index_count;
  bool opaque;  // every vertex has full alpha
  bool flat;    // every primitive is one colour
};

constexpr int kBatchVertexCapacity = RL_DEFAULT_BATCH_BUFFER_ELEMENTS * 6;
constexpr int kBatchIndexCapacity = RL_DEFAULT_BATCH_BUFFER_ELEMENTS * 9;  // six indices per four-vertex quad
// Successive flushes fill successive buffer sets, so a flush never waits for the draws of the one
// before it, and no buffer is reallocated (orphaning makes a software driver allocate and fault in
// fresh pages for every flush).
constexpr int kBatchBufferSets = 4;
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribTexCoord = 1;
constexpr GLuint kAttribColor = 3;

const char* const kDefaultVertexShader = R"(#version 330
in vec3 vertexPosition;
in vec2 vertexTexCoord;
in vec4 vertexColor;
out vec2 fragTexCoord;
out vec4 fragColor;
uniform mat4 mvp;
void main() {
    fragTexCoord = vertexTexCoord;
    fragColor = vertexColor;
    gl_Position = mvp * vec4(vertexPosition, 1.0);
}
)";

// Custom programs may read colDiffuse, which the batch always sets to white; the default program
// leaves that multiplication out, which changes no value.
const char* const kDefaultFragmentShader = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;
uniform sampler2D texture0;
void main() {
    finalColor = texture(texture0, fragTexCoord) * fragColor;
}
)";

// The default program for untextured shapes: the same result without the texture fetch.
const char* const kUntexturedFragmentShader = R"(#version 330
in vec4 fragColor;
out vec4 finalColor;
void main() {
    finalColor = fragColor;
}
)";

struct BatchBuffers {
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
};

struct ShaderBinding {
  GLuint program = 0;
  GLint mvp = -1;
  GLint texture0 = -1;
  GLint col_diffuse = -1;
};

struct RenderState {
  bool initialised = false;
  std::array<BatchBuffers, kBatchBufferSets> buffers{};
  int next_buffers = 0;
  GLuint default_texture = 0;
  ShaderBinding default_shader;
  ShaderBinding untextured_shader;
  ShaderBinding active_shader;
  bool blending = true;
  std::vector<Vertex> vertices;
  std::vector<GLuint> indices;
  std::vector<DrawCall> calls;
  // Immediate-mode state.
  int mode = RL_TRIANGLES;
  unsigned int texture = 0;  // 0 = default white texture
  float u = 0.0f;
  float v = 0.0f;
  unsigned char color[4] = {255, 255, 255, 255};
  std::array<Vertex, 4> pending{};  // quad corners waiting to be split into two triangles
  int pending_count = 0;
  int render_width = 0;
  int render_height = 0;
  float projection[16] = {};
};

RenderState& render() {
  static RenderState state;
  return state;
}

GLuint compileStage(GLenum stage, const char* source) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    TraceLog(LOG_WARNING, "SHADER: [ID %u] failed to compile %s shader: %s", shader,
             stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

ShaderBinding bindingFor(GLuint program) {
  ShaderBinding binding;
  binding.program = program;
  binding.mvp = glGetUniformLocation(program, RL_DEFAULT_SHADER_UNIFORM_NAME_MVP);
  binding.texture0 = glGetUniformLocation(program, RL_DEFAULT_SHADER_SAMPLER2D_NAME_TEXTURE0);
  binding.col_diffuse = glGetUniformLocation(program, RL_DEFAULT_SHADER_UNIFORM_NAME_COLOR);
  return binding;
}

bool sameColor(const Vertex& a, const Vertex& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Queues one whole primitive: its vertices and, through `corners`, the order they are drawn in.
void addPrimitive(const Vertex* vertices, int vertex_count, std::initializer_list<GLuint> corners, GLenum primitive) {
  RenderState& r = render();
  if (static_cast<int>(r.vertices.size()) + vertex_count > kBatchVertexCapacity ||
      r.indices.size() + corners.size() > static_cast<size_t>(kBatchIndexCapacity)) {
    renderFlush();
  }
  bool opaque = true;
  bool flat = true;
  for (int i = 0; i < vertex_count; ++i) {
    opaque = opaque && vertices[i].a == 255;
    flat = flat && sameColor(vertices[i], vertices[0]);
  }
  DrawCall* last = r.calls.empty() ? nullptr : &r.calls.back();
  if (last != nullptr && last->primitive == primitive && last->texture == r.texture && last->flat == flat) {
    last->index_count += static_cast<int>(corners.size());
    last->opaque = last->opaque && opaque;
  } else {
    r.calls.push_back(DrawCall{primitive, r.texture, static_cast<int>(r.indices.size()),
                               static_cast<int>(corners.size()), opaque, flat});
  }
  const auto base = static_cast<GLuint>(r.vertices.size());
  for (GLuint corner : corners) r.indices.push_back(base + corner);
  r.vertices.insert(r.vertices.end(), vertices, vertices + vertex_count);
}

BatchBuffers createBatchBuffers() {
  BatchBuffers set;
  glGenVertexArrays(1, &set.vao);
  glBindVertexArray(set.vao);
  glGenBuffers(1, &set.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, set.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex)) * kBatchVertexCapacity, nullptr,
               GL_STREAM_DRAW);
  glGenBuffers(1, &set.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, set.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLuint)) * kBatchIndexCapacity, nullptr,
               GL_STREAM_DRAW);
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(kAttribTexCoord);
  glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(kAttribColor);
  glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
  return set;
}

void deleteBatchBuffers(BatchBuffers& set) {
  if (set.vbo != 0) glDeleteBuffers(1, &set.vbo);
  if (set.ibo != 0) glDeleteBuffers(1, &set.ibo);
  if (set.vao != 0) glDeleteVertexArrays(1, &set.vao);
  set = BatchBuffers{};
}

void setBlending(bool enabled) {
  RenderState& r = render();
  if (r.blending == enabled) return;
  r.blending = enabled;
  if (enabled) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
}

// Binds the program a call is drawn with, setting the uniforms the batch owns.
void useShader(const ShaderBinding& shader, const float* projection) {
  glUseProgram(shader.program);
  if (shader.mvp >= 0) glUniformMatrix4fv(shader.mvp, 1, GL_FALSE, projection);
  if (shader.texture0 >= 0) glUniform1i(shader.texture0, 0);
  if (shader.col_diffuse >= 0) glUniform4f(shader.col_diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

unsigned int linkProgram(const char* vertex_source, const char* fragment_source) {
  const GLuint vs = compileStage(GL_VERTEX_SHADER, vertex_source != nullptr ? vertex_source : kDefaultVertexShader);
  const GLuint fs =
      compileStage(GL_FRAGMENT_SHADER, fragment_source != nullptr ? fragment_source : kDefaultFragmentShader);
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, kAttribPosition, RL_DEFAULT_SHADER_ATTRIB_NAME_POSITION);
  glBindAttribLocation(program, kAttribTexCoord, RL_DEFAULT_SHADER_ATTRIB_NAME_TEXCOORD);
  glBindAttribLocation(program, kAttribColor, RL_DEFAULT_SHADER_ATTRIB_NAME_COLOR);
  glLinkProgram(program);
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    TraceLog(LOG_WARNING, "SHADER: [ID %u] failed to link shader program: %s", program, log.c_str());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool renderInit() {
  RenderState& r = render();
  r = RenderState{};
  const GLuint program = linkProgram(nullptr, nullptr);
  if (program == 0) return false;
  r.default_shader = bindingFor(program);
  r.active_shader = r.default_shader;
  const GLuint untextured = linkProgram(nullptr, kUntexturedFragmentShader);
  if (untextured == 0) {
    glDeleteProgram(program);
    return false;
  }
  r.untextured_shader = bindingFor(untextured);

  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r.default_texture);
  glBindTexture(GL_TEXTURE_2D, r.default_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  for (BatchBuffers& set : r.buffers) set = createBatchBuffers();

  r.vertices.reserve(kBatchVertexCapacity);
  r.indices.reserve(kBatchIndexCapacity);
  glDisable(GL_CULL_FACE);  // shapes arrive in either winding
  glDisable(GL_DEPTH_TEST);
  // Colour blends over the destination; alpha accumulates so the framebuffer stays opaque.
  glEnable(GL_BLEND);
  r.blending = true;
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  r.initialised = true;
  renderBeginFrame();
  return true;
}

void renderShutdown() {
  RenderState& r = render();
  if (!r.initialised) return;
  for (BatchBuffers& set : r.buffers) deleteBatchBuffers(set);
  if (r.default_texture != 0) glDeleteTextures(1, &r.default_texture);
  if (r.default_shader.program != 0) glDeleteProgram(r.default_shader.program);
  if (r.untextured_shader.program != 0) glDeleteProgram(r.untextured_shader.program);
  r = RenderState{};
}

void renderBeginFrame() {
  RenderState& r = render();
  if (!r.initialised) return;
  WindowState& w = windowState();
  SDL_GL_GetDrawableSize(w.window, &r.render_width, &r.render_height);
  glViewport(0, 0, r.render_width, r.render_height);
  // Orthographic projection in window pixels, origin at the top-left corner.
  const float width = static_cast<float>(std::max(w.screen_width, 1));
  const float height = static_cast<float>(std::max(w.screen_height, 1));
  const float m[16] = {2.0f / width, 0.0f, 0.0f,  0.0f, 0.0f,  -2.0f / height, 0.0f, 0.0f,
                       0.0f,         0.0f, -1.0f, 0.0f, -1.0f, 1.0f,           0.0f, 1.0f};
  std::copy(std::begin(m), std::end(m), std::begin(r.projection));
}

void renderFlush() {
  RenderState& r = render();
  if (!r.initialised || r.vertices.empty()) {
    r.calls.clear();
    r.vertices.clear();
    r.indices.clear();
    return;
  }
  const BatchBuffers& set = r.buffers[static_cast<size_t>(r.next_buffers)];
  r.next_buffers = (r.next_buffers + 1) % kBatchBufferSets;
  glBindVertexArray(set.vao);
  glBindBuffer(GL_ARRAY_BUFFER, set.vbo);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(Vertex) * r.vertices.size()), r.vertices.data());
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(GLuint) * r.indices.size()),
                  r.indices.data());
  glActiveTexture(GL_TEXTURE0);
  const bool default_shader = r.active_shader.program == r.default_shader.program;
  GLuint bound_program = 0;
  GLuint bound_texture = 0;
  for (const DrawCall& call : r.calls) {
    const bool plain = default_shader && call.texture == 0;
    const bool untextured = plain && call.flat;
    const ShaderBinding& shader = untextured ? r.untextured_shader : r.active_shader;
    if (shader.program != bound_program) {
      useShader(shader, r.projection);
      bound_program = shader.program;
    }
    const GLuint texture = call.texture != 0 ? call.texture : r.default_texture;
    if (!untextured && texture != bound_texture) {
      glBindTexture(GL_TEXTURE_2D, texture);
      bound_texture = texture;
    }
    setBlending(!(plain && call.opaque));
    glDrawElements(call.primitive, call.index_count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(sizeof(GLuint) * static_cast<size_t>(call.first_index)));
  }
  if (bound_texture != 0) glBindTexture(GL_TEXTURE_2D, 0);
  r.calls.clear();
  r.vertices.clear();
  r.indices.clear();
}

unsigned int defaultShaderId() { return render().default_shader.program; }

unsigned int activeShaderId() { return render().active_shader.program; }

void renderSetShader(unsigned int program) {
  RenderState& r = render();
  const GLuint wanted = program != 0 ? program : r.default_shader.program;
  if (wanted == r.active_shader.program) return;
  renderFlush();
  r.active_shader = program != 0 ? bindingFor(program) : r.default_shader;
}

void renderSetScissor(bool enabled, int x, int y, int width, int height) {
  RenderState& r = render();
  renderFlush();
  if (!enabled) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  // Window coordinates (top-left origin) to framebuffer pixels (bottom-left origin).
  const WindowState& w = windowState();
  const float sx = static_cast<float>(r.render_width) / static_cast<float>(std::max(w.screen_width, 1));
  const float sy = static_cast<float>(r.render_height) / static_cast<float>(std::max(w.screen_height, 1));
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(static_cast<float>(x) * sx),
            static_cast<GLint>(static_cast<float>(r.render_height) - static_cast<float>(y + height) * sy),
            static_cast<GLsizei>(std::max(0.0f, static_cast<float>(width) * sx)),
            static_cast<GLsizei>(std::max(0.0f, static_cast<float>(height) * sy)));
}

int renderWidth() { return render().render_width; }

int renderHeight() { return render().render_height; }

}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

void rlBegin(int mode) {
  RenderState& r = render();
  r.mode = mode;
  r.pending_count = 0;
}

void rlEnd(void) {
  // Vertices of an unfinished primitive are dropped, as the GPU would.
  render().pending_count = 0;
}

void rlVertex2f(float x, float y) {
  RenderState& r = render();
  if (!r.initialised) return;
  const int per_primitive = r.mode == RL_QUADS ? 4 : (r.mode == RL_LINES ? 2 : 3);
  r.pending[static_cast<size_t>(r.pending_count++)] =
      Vertex{x, y, r.u, r.v, r.color[0], r.color[1], r.color[2], r.color[3]};
  if (r.pending_count < per_primitive) return;
  r.pending_count = 0;
  if (r.mode == RL_QUADS) {
    addPrimitive(r.pending.data(), 4, {0, 1, 2, 0, 2, 3}, GL_TRIANGLES);
  } else if (r.mode == RL_LINES) {
    addPrimitive(r.pending.data(), 2, {0, 1}, GL_LINES);
  } else {
    addPrimitive(r.pending.data(), 3, {0, 1, 2}, GL_TRIANGLES);
  }
}

void rlTexCoord2f(float x, float y) {
  RenderState& r = render();
  r.u = x;
  r.v = y;
}

void rlColor4ub(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
  RenderState& r = render();
  r.color[0] = red;
  r.color[1] = green;
  r.color[2] = blue;
  r.color[3] = alpha;
}

void rlSetTexture(unsigned int id) { render().texture = id; }

void ClearBackground(Color color) {
  renderFlush();
  glClearColor(static_cast<float>(color.r) / 255.0f, static_cast<float>(color.g) / 255.0f,
               static_cast<float>(color.b) / 255.0f, static_cast<float>(color.a) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void BeginScissorMode(int x, int y, int width, int height) { renderSetScissor(true, x, y, width, height); }

void EndScissorMode(void) { renderSetScissor(false, 0, 0, 0, 0); }

}  // extern "C"
