// Shared state and helpers of the platform layer's source files (not part of the public API).
#pragma once

#include "raylib.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

namespace quorvantile::platform {

// Window, GL context and frame timing.
struct WindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool ready = false;
  bool should_close = false;
  unsigned int config_flags = 0;
  unsigned int state_flags = 0;
  int screen_width = 0;
  int screen_height = 0;
  // The smallest size the window may take, by a resize request or by the user; 0 for no limit.
  int min_width = 0;
  int min_height = 0;
  int exit_key = KEY_ESCAPE;
  double start_time = 0.0;      // the monotonic clock when the window opened, in seconds
  double previous_time = 0.0;   // when the last frame ended (its wait included), since start_time
  double frame_deadline = 0.0;  // when the last capped frame was due to end, since start_time
  double frame_time = 0.0;
  double target_frame_time = 0.0;
  // Recent frame times for GetFPS, averaged so the readout is steady.
  std::array<double, 30> fps_history{};
  int fps_history_index = 0;
};

WindowState& windowState();

// Input: called by the frame loop.
void inputBeginPoll();  // rolls "current" into "previous" and empties per-frame queues
void inputHandleEvent(const SDL_Event& event);
void inputEndPoll();  // samples gamepads after the events
void inputInit();
void inputShutdown();

// Rendering: the single batched vertex buffer.
bool renderInit();  // GL objects, default shader and texture; false on failure
void renderShutdown();
void renderBeginFrame();  // viewport and projection for the current window size
void renderFlush();       // draws and empties the batch
unsigned int defaultShaderId();
unsigned int activeShaderId();
void renderSetShader(unsigned int program);  // 0 selects the default shader
// Compiles and links a program with the layer's fixed attribute locations (a null source selects
// the default stage); 0 on any failure, with the reason on TraceLog.
unsigned int linkProgram(const char* vertex_source, const char* fragment_source);
void renderSetScissor(bool enabled, int x, int y, int width, int height);
int renderWidth();
int renderHeight();

}  // namespace quorvantile::platform
