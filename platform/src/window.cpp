// Window, GL context, frame loop, timing and logging.
#include "platform_internal.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <time.h>

namespace quorvantile::platform {

WindowState& windowState() {
  static WindowState state;
  return state;
}

namespace {

int trace_log_level = LOG_INFO;

// The last part of a wait is spun rather than slept, so that a wake-up that the scheduler delays by a
// little still lands on the deadline; short enough that a capped, idle frame costs next to nothing.
constexpr double kSpinTail = 0.0001;
// How much of a late wake-up the next frame may make up for.
constexpr double kMaxCatchUp = 0.0005;

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsSinceStart() { return monotonicSeconds() - windowState().start_time; }

// Sleeps until the monotonic clock reads `deadline` (seconds), to an absolute time so that the time
// spent getting here is not slept again, then spins the short tail.
void waitUntilMonotonic(double deadline) {
  const double wake = deadline - kSpinTail;
  if (monotonicSeconds() < wake) {
    double whole = 0.0;
    const double fraction = std::modf(wake, &whole);
    const timespec until{static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
  while (monotonicSeconds() < deadline) {
  }
}

void applySwapInterval() {
  WindowState& w = windowState();
  if (!w.ready) return;
  SDL_GL_SetSwapInterval((w.state_flags & FLAG_VSYNC_HINT) != 0 ? 1 : 0);
}

void updateScreenSize() {
  WindowState& w = windowState();
  SDL_GetWindowSize(w.window, &w.screen_width, &w.screen_height);
}

// Hands the minimum size to SDL, which holds its own resize requests at it and asks the window
// manager to hold the user's; SDL takes no minimum below one pixel.
void applyMinimumSize() {
  WindowState& w = windowState();
  if (!w.ready || (w.min_width <= 0 && w.min_height <= 0)) return;
  SDL_SetWindowMinimumSize(w.window, std::max(w.min_width, 1), std::max(w.min_height, 1));
}

void pollEvents() {
  WindowState& w = windowState();
  inputBeginPoll();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        w.should_close = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          w.should_close = true;
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_RESIZED) {
          updateScreenSize();
        }
        break;
      default:
        break;
    }
    inputHandleEvent(event);
  }
  inputEndPoll();
  // The exit key closes the window like the close button does; 0 disables it.
  if (w.exit_key > 0 && IsKeyPressed(w.exit_key)) w.should_close = true;
}

}  // namespace

}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

void SetTraceLogLevel(int logLevel) { trace_log_level = logLevel; }

void TraceLog(int logLevel, const char* text, ...) {
  if (text == nullptr || logLevel < trace_log_level || logLevel >= LOG_NONE) return;
  static const char* const kPrefixes[] = {"", "TRACE: ", "DEBUG: ", "INFO: ", "WARNING: ", "ERROR: ", "FATAL: "};
  std::fputs(logLevel >= 0 ? kPrefixes[logLevel] : "", stderr);
  va_list args;
  va_start(args, text);
  std::vfprintf(stderr, text, args);
  va_end(args);
  std::fputc('\n', stderr);
}

void SetConfigFlags(unsigned int flags) { windowState().config_flags |= flags; }

void InitWindow(int width, int height, const char* title) {
  WindowState& w = windowState();
  if (w.ready) {
    TraceLog(LOG_WARNING, "WINDOW: already initialised");
    return;
  }
  // Gamepads keep reporting while another window has the focus, as GLFW-based raylib does; SDL
  // would otherwise hold back stick and button changes until the window is focused again.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    TraceLog(LOG_ERROR, "WINDOW: SDL initialisation failed: %s", SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Everything is drawn in 2D in submission order: a depth buffer would only cost a clear per frame.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  if ((w.config_flags & FLAG_MSAA_4X_HINT) != 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
  }
  Uint32 window_flags = SDL_WINDOW_OPENGL;
  if ((w.config_flags & FLAG_WINDOW_RESIZABLE) != 0) window_flags |= SDL_WINDOW_RESIZABLE;
  if ((w.config_flags & FLAG_WINDOW_HIDDEN) != 0) window_flags |= SDL_WINDOW_HIDDEN;
  if ((w.config_flags & FLAG_WINDOW_UNDECORATED) != 0) window_flags |= SDL_WINDOW_BORDERLESS;
  if ((w.config_flags & FLAG_WINDOW_HIGHDPI) != 0) window_flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if ((w.config_flags & FLAG_FULLSCREEN_MODE) != 0) window_flags |= SDL_WINDOW_FULLSCREEN;
  if ((w.config_flags & FLAG_WINDOW_MAXIMIZED) != 0) window_flags |= SDL_WINDOW_MAXIMIZED;
  w.window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(width, 1), std::max(height, 1), window_flags);
  if (w.window == nullptr) {
    TraceLog(LOG_ERROR, "WINDOW: failed to create the window: %s", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return;
  }
  w.context = SDL_GL_CreateContext(w.window);
  if (w.context == nullptr) {
    TraceLog(LOG_ERROR, "WINDOW: failed to create an OpenGL 3.3 core context: %s", SDL_GetError());
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return;
  }
  SDL_GL_MakeCurrent(w.window, w.context);
  w.ready = true;
  w.should_close = false;
  w.state_flags = w.config_flags;
  w.exit_key = KEY_ESCAPE;
  applyMinimumSize();
  updateScreenSize();
  applySwapInterval();
  if (!renderInit()) {
    TraceLog(LOG_ERROR, "WINDOW: failed to set up the renderer");
    CloseWindow();
    return;
  }
  inputInit();
  w.start_time = monotonicSeconds();
  w.previous_time = 0.0;
  w.frame_deadline = 0.0;
  w.frame_time = 0.0;
  w.fps_history.fill(0.0);
  w.fps_history_index = 0;
  TraceLog(LOG_INFO, "WINDOW: opened %dx%d (%s)", w.screen_width, w.screen_height,
           reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // Deliver the events already waiting (device additions, the first expose) before the first frame.
  pollEvents();
}

void CloseWindow(void) {
  WindowState& w = windowState();
  if (w.window == nullptr) return;
  inputShutdown();
  renderShutdown();
  if (w.context != nullptr) SDL_GL_DeleteContext(w.context);
  SDL_DestroyWindow(w.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
  const unsigned int config = w.config_flags;
  w = WindowState{};
  w.config_flags = config;
}

bool IsWindowReady(void) { return windowState().ready; }

bool WindowShouldClose(void) {
  const WindowState& w = windowState();
  return !w.ready || w.should_close;
}

bool IsWindowState(unsigned int flag) { return (windowState().state_flags & flag) != 0; }

void SetWindowState(unsigned int flags) {
  WindowState& w = windowState();
  if (!w.ready) {
    w.config_flags |= flags;
    return;
  }
  w.state_flags |= flags;
  if ((flags & FLAG_VSYNC_HINT) != 0) applySwapInterval();
  if ((flags & FLAG_WINDOW_RESIZABLE) != 0) SDL_SetWindowResizable(w.window, SDL_TRUE);
}

void ClearWindowState(unsigned int flags) {
  WindowState& w = windowState();
  if (!w.ready) {
    w.config_flags &= ~flags;
    return;
  }
  w.state_flags &= ~flags;
  if ((flags & FLAG_VSYNC_HINT) != 0) applySwapInterval();
  if ((flags & FLAG_WINDOW_RESIZABLE) != 0) SDL_SetWindowResizable(w.window, SDL_FALSE);
}

void SetWindowMinSize(int width, int height) {
  WindowState& w = windowState();
  w.min_width = std::max(width, 0);
  w.min_height = std::max(height, 0);
  applyMinimumSize();
}

void SetWindowSize(int width, int height) {
  WindowState& w = windowState();
  if (!w.ready) return;
  // A request below the minimum is held at it, whichever way SDL's own limit was set.
  SDL_SetWindowSize(w.window, std::max({width, w.min_width, 1}), std::max({height, w.min_height, 1}));
  updateScreenSize();
}

int GetScreenWidth(void) { return windowState().screen_width; }

int GetScreenHeight(void) { return windowState().screen_height; }

int GetRenderWidth(void) { return renderWidth(); }

int GetRenderHeight(void) { return renderHeight(); }

void SetExitKey(int key) { windowState().exit_key = key; }

const char* GetApplicationDirectory(void) {
  static std::string directory;
  char* base = SDL_GetBasePath();
  if (base != nullptr) {
    directory = base;
    SDL_free(base);
  } else {
    directory = "./";
  }
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory.c_str();
}

bool FileExists(const char* fileName) {
  if (fileName == nullptr) return false;
  struct stat info {};
  return stat(fileName, &info) == 0;
}

void BeginDrawing(void) {
  WindowState& w = windowState();
  if (!w.ready) return;
  renderBeginFrame();
}

void EndDrawing(void) {
  WindowState& w = windowState();
  if (!w.ready) return;
  renderFlush();
  SDL_GL_SwapWindow(w.window);

  // A frame runs from the end of the previous one to the end of this one, the wait included. With a
  // target, frames end on deadlines one target apart, so a wake-up that comes a little late shortens
  // the next frame's wait instead of adding up; no frame is shortened by more than kMaxCatchUp (a
  // wake-up delayed further moves the cadence instead), and a frame that overruns its deadline
  // starts the count afresh.
  double now = secondsSinceStart();
  if (w.target_frame_time > 0.0) {
    const double deadline =
        std::max(w.frame_deadline + w.target_frame_time, w.previous_time + w.target_frame_time - kMaxCatchUp);
    if (now < deadline) {
      waitUntilMonotonic(w.start_time + deadline);
      now = secondsSinceStart();
      w.frame_deadline = deadline;
    } else {
      w.frame_deadline = now;
    }
  }
  w.frame_time = now - w.previous_time;
  w.previous_time = now;
  w.fps_history[static_cast<size_t>(w.fps_history_index)] = w.frame_time;
  w.fps_history_index = (w.fps_history_index + 1) % static_cast<int>(w.fps_history.size());

  pollEvents();
}

void SetTargetFPS(int fps) { windowState().target_frame_time = fps < 1 ? 0.0 : 1.0 / static_cast<double>(fps); }

float GetFrameTime(void) { return static_cast<float>(windowState().frame_time); }

double GetTime(void) {
  if (!windowState().ready) return 0.0;
  return secondsSinceStart();
}

int GetFPS(void) {
  const WindowState& w = windowState();
  double sum = 0.0;
  int count = 0;
  for (double t : w.fps_history) {
    if (t > 0.0) {
      sum += t;
      ++count;
    }
  }
  if (count == 0 || sum <= 0.0) return 0;
  return static_cast<int>(static_cast<double>(count) / sum + 0.5);
}

void WaitTime(double seconds) {
  if (seconds <= 0.0) return;
  waitUntilMonotonic(monotonicSeconds() + seconds);
}

}  // extern "C"
