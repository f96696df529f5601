// The batched renderer: one streamed vertex buffer shared by every shape, text, texture and
// immediate-mode draw, with the default shader, the default white texture, scissor and blending.
//
// Vertices are stored as triangles (quads are split as they arrive) or lines. Consecutive
// vertices with the same primitive and texture form one draw call; a change of shader or
// scissor, a full buffer and EndDrawing draw everything queued so far, in order.
#include "platform_internal.h"
#include "rlgl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace quorvantile::platform {
namespace {

struct Vertex {
    float x, y, z;
    float u, v;
    unsigned char r, g, b, a;
};

struct DrawCall {
    GLenum primitive;
    unsigned int texture;
    int first;
    int count;
};

constexpr int kBatchVertexCapacity = RL_DEFAULT_BATCH_BUFFER_ELEMENTS * 6;
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribTexCoord = 1;
constexpr GLuint kAttribColor = 3;

const char *const kDefaultVertexShader = R"(#version 330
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

const char *const kDefaultFragmentShader = R"(#version 330
in vec2 fragTexCoord;
in vec4 fragColor;
out vec4 finalColor;
uniform sampler2D texture0;
uniform vec4 colDiffuse;
void main() {
    finalColor = texture(texture0, fragTexCoord) * colDiffuse * fragColor;
}
)";

struct ShaderBinding {
    GLuint program = 0;
    GLint mvp = -1;
    GLint texture0 = -1;
    GLint col_diffuse = -1;
};

struct RenderState {
    bool initialised = false;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint default_texture = 0;
    ShaderBinding default_shader;
    ShaderBinding active_shader;
    std::vector<Vertex> vertices;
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

RenderState &render() {
    static RenderState state;
    return state;
}

GLuint compileStage(GLenum stage, const char *source) {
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

void addVertex(const Vertex &vertex, GLenum primitive) {
    RenderState &r = render();
    const unsigned int texture = r.texture != 0 ? r.texture : r.default_texture;
    if (!r.calls.empty() && r.calls.back().primitive == primitive && r.calls.back().texture == texture) {
        ++r.calls.back().count;
    } else {
        r.calls.push_back(DrawCall{primitive, texture, static_cast<int>(r.vertices.size()), 1});
    }
    r.vertices.push_back(vertex);
}

// Makes room for `count` more vertices, flushing first when they would not fit. A flush in the
// middle of a primitive never happens because callers reserve whole primitives.
void reserveVertices(int count) {
    if (static_cast<int>(render().vertices.size()) + count > kBatchVertexCapacity) renderFlush();
}

}  // namespace

unsigned int linkProgram(const char *vertex_source, const char *fragment_source) {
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
    RenderState &r = render();
    r = RenderState{};
    const GLuint program = linkProgram(nullptr, nullptr);
    if (program == 0) return false;
    r.default_shader = bindingFor(program);
    r.active_shader = r.default_shader;

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &r.default_texture);
    glBindTexture(GL_TEXTURE_2D, r.default_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &r.vao);
    glBindVertexArray(r.vao);
    glGenBuffers(1, &r.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex)) * kBatchVertexCapacity, nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void *>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(kAttribTexCoord);
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void *>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void *>(offsetof(Vertex, r)));

    r.vertices.reserve(kBatchVertexCapacity);
    glDisable(GL_CULL_FACE);  // shapes arrive in either winding
    glDisable(GL_DEPTH_TEST);
    // Colour blends over the destination; alpha accumulates so the framebuffer stays opaque.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    r.initialised = true;
    renderBeginFrame();
    return true;
}

void renderShutdown() {
    RenderState &r = render();
    if (!r.initialised) return;
    if (r.vbo != 0) glDeleteBuffers(1, &r.vbo);
    if (r.vao != 0) glDeleteVertexArrays(1, &r.vao);
    if (r.default_texture != 0) glDeleteTextures(1, &r.default_texture);
    if (r.default_shader.program != 0) glDeleteProgram(r.default_shader.program);
    r = RenderState{};
}

void renderBeginFrame() {
    RenderState &r = render();
    if (!r.initialised) return;
    WindowState &w = windowState();
    SDL_GL_GetDrawableSize(w.window, &r.render_width, &r.render_height);
    glViewport(0, 0, r.render_width, r.render_height);
    // Orthographic projection in window pixels, origin at the top-left corner.
    const float width = static_cast<float>(std::max(w.screen_width, 1));
    const float height = static_cast<float>(std::max(w.screen_height, 1));
    const float m[16] = {2.0f / width, 0.0f, 0.0f, 0.0f, 0.0f, -2.0f / height, 0.0f, 0.0f,
                         0.0f, 0.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f};
    std::copy(std::begin(m), std::end(m), std::begin(r.projection));
}

void renderFlush() {
    RenderState &r = render();
    if (!r.initialised || r.vertices.empty()) {
        r.calls.clear();
        r.vertices.clear();
        return;
    }
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    // Orphan the previous storage so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex)) * kBatchVertexCapacity, nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(Vertex) * r.vertices.size()),
                    r.vertices.data());
    const ShaderBinding &shader = r.active_shader;
    glUseProgram(shader.program);
    if (shader.mvp >= 0) glUniformMatrix4fv(shader.mvp, 1, GL_FALSE, r.projection);
    if (shader.texture0 >= 0) glUniform1i(shader.texture0, 0);
    if (shader.col_diffuse >= 0) glUniform4f(shader.col_diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawCall &call : r.calls) {
        glBindTexture(GL_TEXTURE_2D, call.texture);
        glDrawArrays(call.primitive, call.first, call.count);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    r.calls.clear();
    r.vertices.clear();
}

unsigned int defaultShaderId() {
    return render().default_shader.program;
}

unsigned int activeShaderId() {
    return render().active_shader.program;
}

void renderSetShader(unsigned int program) {
    RenderState &r = render();
    const GLuint wanted = program != 0 ? program : r.default_shader.program;
    if (wanted == r.active_shader.program) return;
    renderFlush();
    r.active_shader = program != 0 ? bindingFor(program) : r.default_shader;
}

void renderSetScissor(bool enabled, int x, int y, int width, int height) {
    RenderState &r = render();
    renderFlush();
    if (!enabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Window coordinates (top-left origin) to framebuffer pixels (bottom-left origin).
    const WindowState &w = windowState();
    const float sx = static_cast<float>(r.render_width) / static_cast<float>(std::max(w.screen_width, 1));
    const float sy = static_cast<float>(r.render_height) / static_cast<float>(std::max(w.screen_height, 1));
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(static_cast<float>(x) * sx),
              static_cast<GLint>(static_cast<float>(r.render_height) - static_cast<float>(y + height) * sy),
              static_cast<GLsizei>(std::max(0.0f, static_cast<float>(width) * sx)),
              static_cast<GLsizei>(std::max(0.0f, static_cast<float>(height) * sy)));
}

int renderWidth() {
    return render().render_width;
}

int renderHeight() {
    return render().render_height;
}

}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

void rlBegin(int mode) {
    RenderState &r = render();
    r.mode = mode;
    r.pending_count = 0;
}

void rlEnd(void) {
    // Vertices of an unfinished primitive are dropped, as the GPU would.
    render().pending_count = 0;
}

void rlVertex2f(float x, float y) {
    RenderState &r = render();
    if (!r.initialised) return;
    const Vertex vertex{x, y, 0.0f, r.u, r.v, r.color[0], r.color[1], r.color[2], r.color[3]};
    const int per_primitive = r.mode == RL_QUADS ? 4 : (r.mode == RL_LINES ? 2 : 3);
    if (r.pending_count == 0) reserveVertices(r.mode == RL_QUADS ? 6 : per_primitive);
    r.pending[static_cast<size_t>(r.pending_count++)] = vertex;
    if (r.pending_count < per_primitive) return;
    r.pending_count = 0;
    if (r.mode == RL_QUADS) {
        for (int i : {0, 1, 2, 0, 2, 3}) addVertex(r.pending[static_cast<size_t>(i)], GL_TRIANGLES);
    } else {
        const GLenum primitive = r.mode == RL_LINES ? GL_LINES : GL_TRIANGLES;
        for (int i = 0; i < per_primitive; ++i) addVertex(r.pending[static_cast<size_t>(i)], primitive);
    }
}

void rlTexCoord2f(float x, float y) {
    RenderState &r = render();
    r.u = x;
    r.v = y;
}

void rlColor4ub(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    RenderState &r = render();
    r.color[0] = red;
    r.color[1] = green;
    r.color[2] = blue;
    r.color[3] = alpha;
}

void rlSetTexture(unsigned int id) {
    render().texture = id;
}

void ClearBackground(Color color) {
    renderFlush();
    glClearColor(static_cast<float>(color.r) / 255.0f, static_cast<float>(color.g) / 255.0f,
                 static_cast<float>(color.b) / 255.0f, static_cast<float>(color.a) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void BeginScissorMode(int x, int y, int width, int height) {
    renderSetScissor(true, x, y, width, height);
}

void EndScissorMode(void) {
    renderSetScissor(false, 0, 0, 0, 0);
}

}  // extern "C"
