// Quorvantile platform layer: the immediate-mode batch API (raylib 5.5's rlgl names).
//
// Vertices submitted between rlBegin and rlEnd go into the layer's single batched vertex
// buffer together with every shape, text and texture draw; the batch is flushed when the
// shader or scissor changes, when it fills, and at EndDrawing, and a texture change starts a
// new draw call within it, so draw order is preserved.
#ifndef QUORVANTILE_PLATFORM_RLGL_H
#define QUORVANTILE_PLATFORM_RLGL_H

#include "raylib.h"

#define RLGL_VERSION "5.0"

#define RL_LINES 0x0001
#define RL_TRIANGLES 0x0004
#define RL_QUADS 0x0007

#define RL_DEFAULT_BATCH_BUFFER_ELEMENTS 8192
#define RL_MAX_SHADER_LOCATIONS 32

#define RL_DEFAULT_SHADER_ATTRIB_NAME_POSITION "vertexPosition"
#define RL_DEFAULT_SHADER_ATTRIB_NAME_TEXCOORD "vertexTexCoord"
#define RL_DEFAULT_SHADER_ATTRIB_NAME_COLOR "vertexColor"
#define RL_DEFAULT_SHADER_UNIFORM_NAME_MVP "mvp"
#define RL_DEFAULT_SHADER_SAMPLER2D_NAME_TEXTURE0 "texture0"
#define RL_DEFAULT_SHADER_UNIFORM_NAME_COLOR "colDiffuse"

#if defined(__cplusplus)
extern "C" {
#endif

RLAPI void rlBegin(int mode);
RLAPI void rlEnd(void);
RLAPI void rlVertex2f(float x, float y);
RLAPI void rlTexCoord2f(float x, float y);
RLAPI void rlColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
RLAPI void rlSetTexture(unsigned int id);

#if defined(__cplusplus)
}
#endif

#endif
