// Quorvantile platform layer: a raylib-5.5-compatible API (the part of it the client uses),
// implemented on SDL2, OpenGL 3.3 core (libepoxy), SDL2_mixer and stb.
//
// Names, types, constants, numbering and signatures follow raylib 5.5 so that client code
// written against raylib compiles and behaves the same against this layer.
#ifndef QUORVANTILE_PLATFORM_RAYLIB_H
#define QUORVANTILE_PLATFORM_RAYLIB_H

#include <stdarg.h>
#include <stdbool.h>

// The numeric parts and the string agree, so client code can test the version either at
// preprocessing time or at run time.
#define RAYLIB_VERSION_MAJOR 5
#define RAYLIB_VERSION_MINOR 5
#define RAYLIB_VERSION_PATCH 0
#define RAYLIB_VERSION "5.5"

#ifndef RLAPI
#define RLAPI
#endif

#ifndef PI
// Each of these guards keeps an earlier definition, for example one from another math header,
// instead of redefining it.
#define PI 3.14159265358979323846f
#endif
#ifndef DEG2RAD
// Multiplying by this converts degrees to radians, so 90 * DEG2RAD is about 1.5708. RAD2DEG is the
// inverse factor.
#define DEG2RAD (PI / 180.0f)
#endif
#ifndef RAD2DEG
#define RAD2DEG (180.0f / PI)
#endif

#if defined(__cplusplus)
// In C++ CLITERAL(Color){...} becomes Color{...}, which is aggregate initialisation.
#define CLITERAL(type) type
#else
// In C it becomes (Color){...}, a compound literal. Either way the colour macros below are
// expressions of type Color.
#define CLITERAL(type) (type)
#endif

// Colours, one a line as raylib lists them.
// clang-format off
#define LIGHTGRAY CLITERAL(Color){200, 200, 200, 255}
// Each colour lists red, green, blue and alpha in the field order of Color.
#define GRAY CLITERAL(Color){130, 130, 130, 255}
#define DARKGRAY CLITERAL(Color){80, 80, 80, 255}
#define YELLOW CLITERAL(Color){253, 249, 0, 255}
#define GOLD CLITERAL(Color){255, 203, 0, 255}
#define ORANGE CLITERAL(Color){255, 161, 0, 255}
#define PINK CLITERAL(Color){255, 109, 194, 255}
#define RED CLITERAL(Color){230, 41, 55, 255}
#define MAROON CLITERAL(Color){190, 33, 55, 255}
#define GREEN CLITERAL(Color){0, 228, 48, 255}
#define LIME CLITERAL(Color){0, 158, 47, 255}
#define DARKGREEN CLITERAL(Color){0, 117, 44, 255}
#define SKYBLUE CLITERAL(Color){102, 191, 255, 255}
#define BLUE CLITERAL(Color){0, 121, 241, 255}
#define DARKBLUE CLITERAL(Color){0, 82, 172, 255}
#define PURPLE CLITERAL(Color){200, 122, 255, 255}
#define VIOLET CLITERAL(Color){135, 60, 190, 255}
#define DARKPURPLE CLITERAL(Color){112, 31, 126, 255}
#define BEIGE CLITERAL(Color){211, 176, 131, 255}
#define BROWN CLITERAL(Color){127, 106, 79, 255}
#define DARKBROWN CLITERAL(Color){76, 63, 47, 255}
// An alpha of 255 is fully opaque.
#define WHITE CLITERAL(Color){255, 255, 255, 255}
#define BLACK CLITERAL(Color){0, 0, 0, 255}
// BLANK has an alpha of 0, so it is fully transparent whatever its other channels are.
#define BLANK CLITERAL(Color){0, 0, 0, 0}
#define MAGENTA CLITERAL(Color){255, 0, 255, 255}
#define RAYWHITE CLITERAL(Color){245, 245, 245, 255}
// clang-format on

// Structures
typedef struct Vector2 {
  float x;
  float y;
} Vector2;

// Each channel is an unsigned byte from 0 to 255.
typedef struct Color {
  unsigned char r;
  unsigned char g;
  unsigned char b;
  unsigned char a;
} Color;

// x and y give the top-left corner, and width and height extend right and down from it.
typedef struct Rectangle {
  float x;
  float y;
  float width;
  float height;
} Rectangle;

// CPU-side pixels. Only PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 is produced by this layer.
typedef struct Image {
  // data points to width * height pixels in the layout named by format. For R8G8B8A8 that is four
  // bytes per pixel.
  void* data;
  int width;
  int height;
  int mipmaps;
  // format holds a PixelFormat value. Those values start at 1, so 0 matches no format.
  int format;
} Image;

// GPU texture; id 0 means no texture.
typedef struct Texture {
  // Because id 0 means no texture, a zero-initialised Texture stands for an absent one.
  unsigned int id;
  int width;
  int height;
  int mipmaps;
  int format;
} Texture;

// Texture2D is only another name for Texture, so the two types can be used interchangeably.
typedef Texture Texture2D;

// Linked shader program; id 0 means no program. locs holds the default attribute/uniform
// locations, indexed by ShaderLocationIndex (RL_MAX_SHADER_LOCATIONS entries).
typedef struct Shader {
  unsigned int id;
  // The array is indexed with ShaderLocationIndex. For example, locs[SHADER_LOC_MATRIX_MVP] is the
  // location of the MVP matrix.
  int* locs;
} Shader;

// Opaque audio objects owned by the layer.
typedef struct rAudioBuffer rAudioBuffer;
typedef struct rAudioProcessor rAudioProcessor;

// The struct only holds pointers, so passing it by value, as the audio calls do, copies the
// pointers. Every copy then refers to the same buffer.
typedef struct AudioStream {
  rAudioBuffer* buffer;
  rAudioProcessor* processor;
  unsigned int sampleRate;
  unsigned int sampleSize;
  unsigned int channels;
} AudioStream;

// Sound embeds an AudioStream, so a copied Sound shares its buffer with the original.
typedef struct Sound {
  AudioStream stream;
  // frameCount counts frames of audio, so its length in seconds is frameCount / stream.sampleRate.
  unsigned int frameCount;
} Sound;

typedef struct Music {
  AudioStream stream;
  unsigned int frameCount;
  // looping is a plain field of the value passed to the Music calls, so changing it on one copy
  // does not change another.
  bool looping;
  int ctxType;
  void* ctxData;
} Music;

// Enumerations
typedef enum {
  // Each flag is a distinct bit, so flags can be combined with | and tested with &. They are
  // listed out of numeric order.
  FLAG_VSYNC_HINT = 0x00000040,
  FLAG_FULLSCREEN_MODE = 0x00000002,
  FLAG_WINDOW_RESIZABLE = 0x00000004,
  FLAG_WINDOW_UNDECORATED = 0x00000008,
  FLAG_WINDOW_HIDDEN = 0x00000080,
  FLAG_WINDOW_MINIMIZED = 0x00000200,
  FLAG_WINDOW_MAXIMIZED = 0x00000400,
  FLAG_WINDOW_UNFOCUSED = 0x00000800,
  FLAG_WINDOW_TOPMOST = 0x00001000,
  FLAG_WINDOW_ALWAYS_RUN = 0x00000100,
  FLAG_WINDOW_TRANSPARENT = 0x00000010,
  FLAG_WINDOW_HIGHDPI = 0x00002000,
  FLAG_WINDOW_MOUSE_PASSTHROUGH = 0x00004000,
  FLAG_BORDERLESS_WINDOWED_MODE = 0x00008000,
  FLAG_MSAA_4X_HINT = 0x00000020,
  FLAG_INTERLACED_HINT = 0x00010000
} ConfigFlags;

// The levels rise in order of severity, so SetTraceLogLevel acts as a threshold compared against
// each TraceLog call's level.
typedef enum {
  LOG_ALL = 0,
  LOG_TRACE,
  LOG_DEBUG,
  LOG_INFO,
  LOG_WARNING,
  LOG_ERROR,
  LOG_FATAL,
  // LOG_NONE is the highest value, so setting it as the threshold passes no message.
  LOG_NONE
} TraceLogLevel;

// Keys are plain ints in the input calls, and the enumerators are declared out of numeric order.
typedef enum {
  KEY_NULL = 0,
  KEY_APOSTROPHE = 39,
  KEY_COMMA = 44,
  KEY_MINUS = 45,
  KEY_PERIOD = 46,
  KEY_SLASH = 47,
  KEY_ZERO = 48,
  KEY_ONE = 49,
  KEY_TWO = 50,
  KEY_THREE = 51,
  KEY_FOUR = 52,
  KEY_FIVE = 53,
  KEY_SIX = 54,
  KEY_SEVEN = 55,
  KEY_EIGHT = 56,
  KEY_NINE = 57,
  KEY_SEMICOLON = 59,
  KEY_EQUAL = 61,
  // Letter and digit keys equal the ASCII codes of their uppercase characters, so KEY_A is 'A'.
  KEY_A = 65,
  KEY_B = 66,
  KEY_C = 67,
  KEY_D = 68,
  KEY_E = 69,
  KEY_F = 70,
  KEY_G = 71,
  KEY_H = 72,
  KEY_I = 73,
  KEY_J = 74,
  KEY_K = 75,
  KEY_L = 76,
  KEY_M = 77,
  KEY_N = 78,
  KEY_O = 79,
  KEY_P = 80,
  KEY_Q = 81,
  KEY_R = 82,
  KEY_S = 83,
  KEY_T = 84,
  KEY_U = 85,
  KEY_V = 86,
  KEY_W = 87,
  KEY_X = 88,
  KEY_Y = 89,
  KEY_Z = 90,
  KEY_LEFT_BRACKET = 91,
  KEY_BACKSLASH = 92,
  KEY_RIGHT_BRACKET = 93,
  KEY_GRAVE = 96,
  // KEY_SPACE is listed after KEY_GRAVE, but its value, 32, is the ASCII space.
  KEY_SPACE = 32,
  // Keys without a printable character start at 256, above every ASCII code.
  KEY_ESCAPE = 256,
  KEY_ENTER = 257,
  KEY_TAB = 258,
  KEY_BACKSPACE = 259,
  KEY_INSERT = 260,
  KEY_DELETE = 261,
  KEY_RIGHT = 262,
  KEY_LEFT = 263,
  KEY_DOWN = 264,
  KEY_UP = 265,
  KEY_PAGE_UP = 266,
  KEY_PAGE_DOWN = 267,
  KEY_HOME = 268,
  KEY_END = 269,
  KEY_CAPS_LOCK = 280,
  KEY_SCROLL_LOCK = 281,
  KEY_NUM_LOCK = 282,
  KEY_PRINT_SCREEN = 283,
  KEY_PAUSE = 284,
  KEY_F1 = 290,
  KEY_F2 = 291,
  KEY_F3 = 292,
  KEY_F4 = 293,
  KEY_F5 = 294,
  KEY_F6 = 295,
  KEY_F7 = 296,
  KEY_F8 = 297,
  KEY_F9 = 298,
  KEY_F10 = 299,
  KEY_F11 = 300,
  KEY_F12 = 301,
  KEY_LEFT_SHIFT = 340,
  KEY_LEFT_CONTROL = 341,
  KEY_LEFT_ALT = 342,
  KEY_LEFT_SUPER = 343,
  KEY_RIGHT_SHIFT = 344,
  KEY_RIGHT_CONTROL = 345,
  KEY_RIGHT_ALT = 346,
  KEY_RIGHT_SUPER = 347,
  KEY_KB_MENU = 348,
  KEY_KP_0 = 320,
  KEY_KP_1 = 321,
  KEY_KP_2 = 322,
  KEY_KP_3 = 323,
  KEY_KP_4 = 324,
  KEY_KP_5 = 325,
  KEY_KP_6 = 326,
  KEY_KP_7 = 327,
  KEY_KP_8 = 328,
  KEY_KP_9 = 329,
  KEY_KP_DECIMAL = 330,
  KEY_KP_DIVIDE = 331,
  KEY_KP_MULTIPLY = 332,
  KEY_KP_SUBTRACT = 333,
  KEY_KP_ADD = 334,
  KEY_KP_ENTER = 335,
  KEY_KP_EQUAL = 336,
  // These small values sit below the printable range and do not clash with it.
  KEY_BACK = 4,
  KEY_MENU = 5,
  KEY_VOLUME_UP = 24,
  KEY_VOLUME_DOWN = 25
} KeyboardKey;

typedef enum {
  MOUSE_BUTTON_LEFT = 0,
  MOUSE_BUTTON_RIGHT = 1,
  MOUSE_BUTTON_MIDDLE = 2,
  MOUSE_BUTTON_SIDE = 3,
  MOUSE_BUTTON_EXTRA = 4,
  MOUSE_BUTTON_FORWARD = 5,
  MOUSE_BUTTON_BACK = 6
} MouseButton;

// These aliases map the older names to the same values.
#define MOUSE_LEFT_BUTTON MOUSE_BUTTON_LEFT
#define MOUSE_RIGHT_BUTTON MOUSE_BUTTON_RIGHT
#define MOUSE_MIDDLE_BUTTON MOUSE_BUTTON_MIDDLE

// The buttons run consecutively from 0, and UNKNOWN takes 0, so a real button is never 0.
typedef enum {
  GAMEPAD_BUTTON_UNKNOWN = 0,
  GAMEPAD_BUTTON_LEFT_FACE_UP,
  GAMEPAD_BUTTON_LEFT_FACE_RIGHT,
  GAMEPAD_BUTTON_LEFT_FACE_DOWN,
  GAMEPAD_BUTTON_LEFT_FACE_LEFT,
  GAMEPAD_BUTTON_RIGHT_FACE_UP,
  GAMEPAD_BUTTON_RIGHT_FACE_RIGHT,
  GAMEPAD_BUTTON_RIGHT_FACE_DOWN,
  GAMEPAD_BUTTON_RIGHT_FACE_LEFT,
  GAMEPAD_BUTTON_LEFT_TRIGGER_1,
  GAMEPAD_BUTTON_LEFT_TRIGGER_2,
  GAMEPAD_BUTTON_RIGHT_TRIGGER_1,
  GAMEPAD_BUTTON_RIGHT_TRIGGER_2,
  GAMEPAD_BUTTON_MIDDLE_LEFT,
  GAMEPAD_BUTTON_MIDDLE,
  GAMEPAD_BUTTON_MIDDLE_RIGHT,
  GAMEPAD_BUTTON_LEFT_THUMB,
  GAMEPAD_BUTTON_RIGHT_THUMB
} GamepadButton;

typedef enum {
  GAMEPAD_AXIS_LEFT_X = 0,
  GAMEPAD_AXIS_LEFT_Y = 1,
  GAMEPAD_AXIS_RIGHT_X = 2,
  GAMEPAD_AXIS_RIGHT_Y = 3,
  // The trigger axes come after the four stick axes. This gives six axes, numbered 0 to 5.
  GAMEPAD_AXIS_LEFT_TRIGGER = 4,
  GAMEPAD_AXIS_RIGHT_TRIGGER = 5
} GamepadAxis;

// The values are indices into Shader.locs, not GL locations themselves.
typedef enum {
  SHADER_LOC_VERTEX_POSITION = 0,
  SHADER_LOC_VERTEX_TEXCOORD01,
  SHADER_LOC_VERTEX_TEXCOORD02,
  SHADER_LOC_VERTEX_NORMAL,
  SHADER_LOC_VERTEX_TANGENT,
  SHADER_LOC_VERTEX_COLOR,
  SHADER_LOC_MATRIX_MVP,
  SHADER_LOC_MATRIX_VIEW,
  SHADER_LOC_MATRIX_PROJECTION,
  SHADER_LOC_MATRIX_MODEL,
  SHADER_LOC_MATRIX_NORMAL,
  SHADER_LOC_VECTOR_VIEW,
  SHADER_LOC_COLOR_DIFFUSE,
  SHADER_LOC_COLOR_SPECULAR,
  SHADER_LOC_COLOR_AMBIENT,
  SHADER_LOC_MAP_ALBEDO,
  SHADER_LOC_MAP_METALNESS,
  SHADER_LOC_MAP_NORMAL,
  SHADER_LOC_MAP_ROUGHNESS,
  SHADER_LOC_MAP_OCCLUSION,
  SHADER_LOC_MAP_EMISSION,
  SHADER_LOC_MAP_HEIGHT,
  SHADER_LOC_MAP_CUBEMAP,
  SHADER_LOC_MAP_IRRADIANCE,
  SHADER_LOC_MAP_PREFILTER,
  SHADER_LOC_MAP_BRDF,
  SHADER_LOC_VERTEX_BONEIDS,
  SHADER_LOC_VERTEX_BONEWEIGHTS,
  SHADER_LOC_BONE_MATRICES
} ShaderLocationIndex;

// The diffuse and albedo names share one slot in locs.
#define SHADER_LOC_MAP_DIFFUSE SHADER_LOC_MAP_ALBEDO

// The type passed to SetShaderValue says how the bytes at its value pointer are read.
typedef enum {
  SHADER_UNIFORM_FLOAT = 0,
  SHADER_UNIFORM_VEC2,
  SHADER_UNIFORM_VEC3,
  SHADER_UNIFORM_VEC4,
  SHADER_UNIFORM_INT,
  SHADER_UNIFORM_IVEC2,
  SHADER_UNIFORM_IVEC3,
  SHADER_UNIFORM_IVEC4,
  SHADER_UNIFORM_SAMPLER2D
} ShaderUniformDataType;

typedef enum {
  PIXELFORMAT_UNCOMPRESSED_GRAYSCALE = 1,
  PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA,
  PIXELFORMAT_UNCOMPRESSED_R5G6B5,
  PIXELFORMAT_UNCOMPRESSED_R8G8B8,
  PIXELFORMAT_UNCOMPRESSED_R5G5B5A1,
  PIXELFORMAT_UNCOMPRESSED_R4G4B4A4,
  // This is the only format the layer produces, and its value is 7.
  PIXELFORMAT_UNCOMPRESSED_R8G8B8A8,
  PIXELFORMAT_UNCOMPRESSED_R32,
  PIXELFORMAT_UNCOMPRESSED_R32G32B32,
  PIXELFORMAT_UNCOMPRESSED_R32G32B32A32,
  PIXELFORMAT_UNCOMPRESSED_R16,
  PIXELFORMAT_UNCOMPRESSED_R16G16B16,
  PIXELFORMAT_UNCOMPRESSED_R16G16B16A16
} PixelFormat;

#if defined(__cplusplus)
extern "C" {
#endif

// Window and frame
RLAPI void InitWindow(int width, int height, const char* title);
// CloseWindow ends what InitWindow began.
RLAPI void CloseWindow(void);
RLAPI bool WindowShouldClose(void);
RLAPI bool IsWindowReady(void);
RLAPI bool IsWindowState(unsigned int flag);
RLAPI void SetWindowState(unsigned int flags);
RLAPI void ClearWindowState(unsigned int flags);
RLAPI void SetWindowMinSize(int width, int height);
RLAPI void SetWindowSize(int width, int height);
RLAPI int GetScreenWidth(void);
RLAPI int GetScreenHeight(void);
// The render size can differ from the screen size, for example on a high-DPI window.
RLAPI int GetRenderWidth(void);
RLAPI int GetRenderHeight(void);
// The argument is an OR of ConfigFlags bits, which is why it is an unsigned int rather than the
// enum.
RLAPI void SetConfigFlags(unsigned int flags);
RLAPI void SetExitKey(int key);
RLAPI const char* GetApplicationDirectory(void);
RLAPI bool FileExists(const char* fileName);

RLAPI void ClearBackground(Color color);
// BeginDrawing and EndDrawing bracket each frame's drawing.
RLAPI void BeginDrawing(void);
RLAPI void EndDrawing(void);
// The scissor rectangle is given in whole pixels. Calls to it pair with EndScissorMode.
RLAPI void BeginScissorMode(int x, int y, int width, int height);
RLAPI void EndScissorMode(void);

RLAPI void SetTargetFPS(int fps);
// GetFrameTime gives seconds as a float, while GetTime returns a double.
RLAPI float GetFrameTime(void);
RLAPI double GetTime(void);
RLAPI int GetFPS(void);
RLAPI void WaitTime(double seconds);

RLAPI void SetTraceLogLevel(int logLevel);
// The text is a format string with variadic arguments, hence the stdarg.h include.
RLAPI void TraceLog(int logLevel, const char* text, ...);

// Input: keyboard
RLAPI bool IsKeyPressed(int key);
RLAPI bool IsKeyPressedRepeat(int key);
RLAPI bool IsKeyDown(int key);
RLAPI bool IsKeyReleased(int key);
RLAPI bool IsKeyUp(int key);
// Each call returns one queued key, so it is called in a loop until it returns 0.
RLAPI int GetKeyPressed(void);
// This returns a character code rather than a KeyboardKey, so it suits text entry.
RLAPI int GetCharPressed(void);

// Input: gamepads
RLAPI bool IsGamepadAvailable(int gamepad);
RLAPI const char* GetGamepadName(int gamepad);
RLAPI bool IsGamepadButtonPressed(int gamepad, int button);
RLAPI bool IsGamepadButtonDown(int gamepad, int button);
RLAPI bool IsGamepadButtonReleased(int gamepad, int button);
RLAPI int GetGamepadButtonPressed(void);
RLAPI int GetGamepadAxisCount(int gamepad);
// The axis is a GamepadAxis value passed as an int.
RLAPI float GetGamepadAxisMovement(int gamepad, int axis);
RLAPI int SetGamepadMappings(const char* mappings);

// Input: mouse
RLAPI bool IsMouseButtonPressed(int button);
RLAPI bool IsMouseButtonDown(int button);
RLAPI bool IsMouseButtonReleased(int button);
RLAPI Vector2 GetMousePosition(void);

// Shapes
RLAPI void DrawLineEx(Vector2 startPos, Vector2 endPos, float thick, Color color);
RLAPI void DrawCircleV(Vector2 center, float radius, Color color);
RLAPI void DrawCircleLinesV(Vector2 center, float radius, Color color);
// The start and end angles bound the arc, and segments sets how many pieces approximate it.
RLAPI void DrawRing(Vector2 center, float innerRadius, float outerRadius, float startAngle, float endAngle,
                    int segments, Color color);
RLAPI void DrawRectangle(int posX, int posY, int width, int height, Color color);
RLAPI void DrawRectangleRec(Rectangle rec, Color color);
RLAPI void DrawRectangleGradientV(int posX, int posY, int width, int height, Color top, Color bottom);
RLAPI void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color);
// roundness scales the corner radius, and segments sets how smooth each corner is.
RLAPI void DrawRectangleRounded(Rectangle rec, float roundness, int segments, Color color);
RLAPI void DrawRectangleRoundedLinesEx(Rectangle rec, float roundness, int segments, float lineThick, Color color);
RLAPI void DrawTriangle(Vector2 v1, Vector2 v2, Vector2 v3, Color color);
RLAPI void DrawPoly(Vector2 center, int sides, float radius, float rotation, Color color);
// This is a pure test with no drawing, given in the same coordinates as the shape calls.
RLAPI bool CheckCollisionPointRec(Vector2 point, Rectangle rec);

// Colours
RLAPI Color Fade(Color color, float alpha);
// ColorIsEqual compares the four channels for equality.
RLAPI bool ColorIsEqual(Color col1, Color col2);

// Text (default font, printable ASCII 32..126)
RLAPI void DrawText(const char* text, int posX, int posY, int fontSize, Color color);
// The result is a width in pixels for the default font at fontSize, so text can be centred before
// DrawText is called.
RLAPI int MeasureText(const char* text, int fontSize);
// TextFormat returns a const char* the caller does not free.
RLAPI const char* TextFormat(const char* text, ...);

// Textures
RLAPI Texture2D LoadTexture(const char* fileName);
// Both LoadTexture and LoadTextureFromImage return a Texture2D whose id is 0 when there is no
// texture, which is what IsTextureValid tests.
RLAPI Texture2D LoadTextureFromImage(Image image);
RLAPI bool IsTextureValid(Texture2D texture);
RLAPI void UnloadTexture(Texture2D texture);
RLAPI void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation,
                          Color tint);

// Images
RLAPI Image LoadImage(const char* fileName);
// The captured pixels are returned as a CPU-side Image, which UnloadImage releases.
RLAPI Image LoadImageFromScreen(void);
RLAPI Image GenImageColor(int width, int height, Color color);
RLAPI bool IsImageValid(Image image);
RLAPI void UnloadImage(Image image);
RLAPI bool ExportImage(Image image, const char* fileName);
// x and y address a pixel in the image's width by height grid.
RLAPI Color GetImageColor(Image image, int x, int y);

// Shaders
RLAPI Shader LoadShaderFromMemory(const char* vsCode, const char* fsCode);
// This looks up a location by uniform name. The int it returns is what SetShaderValue takes as
// locIndex.
RLAPI int GetShaderLocation(Shader shader, const char* uniformName);
// uniformType is a ShaderUniformDataType value passed as an int.
RLAPI void SetShaderValue(Shader shader, int locIndex, const void* value, int uniformType);
// BeginShaderMode pairs with EndShaderMode.
RLAPI void BeginShaderMode(Shader shader);
RLAPI void EndShaderMode(void);
RLAPI void UnloadShader(Shader shader);

// Audio device
RLAPI void InitAudioDevice(void);
RLAPI void CloseAudioDevice(void);
RLAPI bool IsAudioDeviceReady(void);
// The master volume is a float, which GetMasterVolume reads back.
RLAPI void SetMasterVolume(float volume);
RLAPI float GetMasterVolume(void);

// Sounds (one-shot, fully decoded)
RLAPI Sound LoadSound(const char* fileName);
RLAPI bool IsSoundValid(Sound sound);
RLAPI void UnloadSound(Sound sound);
// Sound is passed by value, so these calls act through the buffer that the copy's pointer shares.
RLAPI void PlaySound(Sound sound);
RLAPI void StopSound(Sound sound);
RLAPI bool IsSoundPlaying(Sound sound);
RLAPI void SetSoundVolume(Sound sound, float volume);
RLAPI void SetSoundPitch(Sound sound, float pitch);

// Music (streamed)
RLAPI Music LoadMusicStream(const char* fileName);
RLAPI bool IsMusicValid(Music music);
RLAPI void UnloadMusicStream(Music music);
RLAPI void PlayMusicStream(Music music);
RLAPI bool IsMusicStreamPlaying(Music music);
// Music is streamed, unlike a fully decoded Sound.
RLAPI void UpdateMusicStream(Music music);
RLAPI void StopMusicStream(Music music);
RLAPI void SetMusicVolume(Music music, float volume);
// Both the length and the time played are in seconds, as floats.
RLAPI float GetMusicTimeLength(Music music);
RLAPI float GetMusicTimePlayed(Music music);

#if defined(__cplusplus)
}
#endif

#endif
