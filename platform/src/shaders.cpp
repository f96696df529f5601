// Custom shader programs.
//
// Sources written for GLSL ES 1.00 ("#version 100") are accepted too: the context is OpenGL
// 3.3 core, which does not take that dialect, so such a source is rewritten to GLSL 330 with
// the same meaning (attribute/varying to in/out, texture2D to texture, gl_FragColor to an
// output variable).
#include "platform_internal.h"
#include "rlgl.h"

#include <epoxy/gl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvantile::platform {
namespace {

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Replaces whole-word occurrences of `word`.
std::string replaceWord(const std::string& text, const std::string& word, const std::string& replacement) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t found = text.find(word, i);
    if (found == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const bool starts = found == 0 || !isIdentifierChar(text[found - 1]);
    const size_t after = found + word.size();
    const bool ends = after >= text.size() || !isIdentifierChar(text[after]);
    out.append(text, i, found - i);
    out += (starts && ends) ? replacement : word;
    i = after;
  }
  return out;
}

// True when the first directive of the source is "#version 100"; `rest` receives the source
// after that line.
bool isEsSource(const std::string& source, std::string& rest) {
  const size_t start = source.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || source.compare(start, 8, "#version") != 0) return false;
  const size_t line_end = source.find('\n', start);
  const std::string line = source.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
  const size_t number = line.find_first_not_of(" \t", 8);
  if (number == std::string::npos || line.compare(number, 3, "100") != 0 ||
      (number + 3 < line.size() && isIdentifierChar(line[number + 3]))) {
    return false;
  }
  rest = line_end == std::string::npos ? std::string() : source.substr(line_end + 1);
  return true;
}

std::string desktopSource(const char* source, bool fragment) {
  std::string rest;
  if (!isEsSource(source, rest)) return source;
  std::string out = "#version 330\n";
  if (fragment) {
    out += "out vec4 qvFragColor;\n";
    rest = replaceWord(rest, "varying", "in");
    rest = replaceWord(rest, "gl_FragColor", "qvFragColor");
  } else {
    rest = replaceWord(rest, "attribute", "in");
    rest = replaceWord(rest, "varying", "out");
  }
  rest = replaceWord(rest, "texture2D", "texture");
  // Keep the original line numbers in compiler messages.
  return out + "#line 2\n" + rest;
}

}  // namespace
}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

Shader LoadShaderFromMemory(const char* vsCode, const char* fsCode) {
  Shader shader{};
  if (!IsWindowReady()) return shader;
  const std::string vs = vsCode != nullptr ? desktopSource(vsCode, false) : std::string();
  const std::string fs = fsCode != nullptr ? desktopSource(fsCode, true) : std::string();
  const unsigned int program =
      linkProgram(vsCode != nullptr ? vs.c_str() : nullptr, fsCode != nullptr ? fs.c_str() : nullptr);
  if (program == 0) {
    TraceLog(LOG_WARNING, "SHADER: failed to load shader from memory");
    return shader;
  }
  shader.id = program;
  shader.locs = static_cast<int*>(std::calloc(RL_MAX_SHADER_LOCATIONS, sizeof(int)));
  if (shader.locs != nullptr) {
    for (int i = 0; i < RL_MAX_SHADER_LOCATIONS; ++i) shader.locs[i] = -1;
    shader.locs[SHADER_LOC_VERTEX_POSITION] = glGetAttribLocation(program, RL_DEFAULT_SHADER_ATTRIB_NAME_POSITION);
    shader.locs[SHADER_LOC_VERTEX_TEXCOORD01] = glGetAttribLocation(program, RL_DEFAULT_SHADER_ATTRIB_NAME_TEXCOORD);
    shader.locs[SHADER_LOC_VERTEX_COLOR] = glGetAttribLocation(program, RL_DEFAULT_SHADER_ATTRIB_NAME_COLOR);
    shader.locs[SHADER_LOC_MATRIX_MVP] = glGetUniformLocation(program, RL_DEFAULT_SHADER_UNIFORM_NAME_MVP);
    shader.locs[SHADER_LOC_COLOR_DIFFUSE] = glGetUniformLocation(program, RL_DEFAULT_SHADER_UNIFORM_NAME_COLOR);
    shader.locs[SHADER_LOC_MAP_DIFFUSE] = glGetUniformLocation(program, RL_DEFAULT_SHADER_SAMPLER2D_NAME_TEXTURE0);
  }
  TraceLog(LOG_INFO, "SHADER: [ID %u] program loaded", program);
  return shader;
}

int GetShaderLocation(Shader shader, const char* uniformName) {
  if (shader.id == 0 || uniformName == nullptr || !IsWindowReady()) return -1;
  return glGetUniformLocation(shader.id, uniformName);
}

void SetShaderValue(Shader shader, int locIndex, const void* value, int uniformType) {
  if (shader.id == 0 || locIndex < 0 || value == nullptr || !IsWindowReady()) return;
  // Queued draws must see the uniforms they were issued with. The program is left bound: every
  // flush binds the one it draws with, so nothing depends on the previous binding.
  renderFlush();
  glUseProgram(shader.id);
  const auto* f = static_cast<const float*>(value);
  const auto* n = static_cast<const int*>(value);
  switch (uniformType) {
    case SHADER_UNIFORM_FLOAT:
      glUniform1fv(locIndex, 1, f);
      break;
    case SHADER_UNIFORM_VEC2:
      glUniform2fv(locIndex, 1, f);
      break;
    case SHADER_UNIFORM_VEC3:
      glUniform3fv(locIndex, 1, f);
      break;
    case SHADER_UNIFORM_VEC4:
      glUniform4fv(locIndex, 1, f);
      break;
    case SHADER_UNIFORM_INT:
    case SHADER_UNIFORM_SAMPLER2D:
      glUniform1iv(locIndex, 1, n);
      break;
    case SHADER_UNIFORM_IVEC2:
      glUniform2iv(locIndex, 1, n);
      break;
    case SHADER_UNIFORM_IVEC3:
      glUniform3iv(locIndex, 1, n);
      break;
    case SHADER_UNIFORM_IVEC4:
      glUniform4iv(locIndex, 1, n);
      break;
    default:
      TraceLog(LOG_WARNING, "SHADER: unknown uniform type %d", uniformType);
      break;
  }
}

void BeginShaderMode(Shader shader) { renderSetShader(shader.id); }

void EndShaderMode(void) { renderSetShader(0); }

void UnloadShader(Shader shader) {
  if (shader.id != 0 && IsWindowReady() && shader.id != defaultShaderId()) {
    if (activeShaderId() == shader.id) renderSetShader(0);
    glDeleteProgram(shader.id);
  }
  std::free(shader.locs);
}

}  // extern "C"
