// Construction, start-up, the close test, shutdown and seeds.

#include <csignal>
#include <random>
#include <system_error>

#include "client_app.h"
#include "gamepad_mapping_presets.h"
#include "raylib.h"
#include "screen_layout.h"

namespace quorvantile {
namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

}  // namespace

std::filesystem::path resolveAssetRoot(const std::filesystem::path& executable_directory,
                                       const std::filesystem::path& working_directory) {
  std::error_code ec;
  const std::filesystem::path beside_executable = executable_directory / "assets";
  if (std::filesystem::exists(beside_executable, ec)) {
    return beside_executable;
  }
  const std::filesystem::path in_working_directory = working_directory / "assets";
  if (std::filesystem::exists(in_working_directory, ec)) {
    return in_working_directory;
  }
  return beside_executable;
}

std::uint64_t combineSessionSeed(std::uint32_t high, std::uint32_t low) {
  const std::uint64_t seed = (static_cast<std::uint64_t>(high) << 32) | low;
  return seed == 0 ? 1 : seed;
}

int runClientApp(ClientApp& app, const std::function<void()>& before_each_frame) {
  if (!app.init()) {
    return 1;
  }
  while (!app.shouldClose()) {
    if (before_each_frame) {
      before_each_frame();
    }
    app.tickFrame();
  }
  app.shutdown();
  return 0;
}

ClientApp::ClientApp() = default;

// Members release in reverse order; services are shut down only by shutdown().
ClientApp::~ClientApp() = default;

bool ClientApp::init() {
  // A save over the file-size limit must fail as a write error that keeps the old file, not end the
  // program: with the limit's signal ignored the write returns an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  // A write to a socket whose other end has gone must fail as an error too, not end the program: when
  // the display goes away, the next request to the X server then ends it through Xlib's error path
  // (status 1) instead of by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);

  // 1. Window. Escape belongs to the menu and the console, never to closing the window.
  SetConfigFlags(FLAG_WINDOW_RESIZABLE | frame_pacing_.windowFlags());
  InitWindow(kWindowWidth, kWindowHeight, "quorvantile");
  // Below the size the screens are laid out for, the header, HUD and menu would run into each other.
  SetWindowMinSize(kMinimumWindowWidth, kMinimumWindowHeight);
  SetExitKey(0);
  frame_pacing_.apply();

  // 2. Log sinks: everything from Info to standard output and error; only errors reach the console.
  logger_.addSink(std::make_shared<StdoutLogSink>(LogLevel::Info));
  console_buffer_sink_ = std::make_shared<ConsoleBufferSink>(LogLevel::Error);
  logger_.addSink(console_buffer_sink_);

  // 3. Background shader: the pattern counts from each panel's corner, y upwards.
  background_shader_.setCoordinateFlipY(false);
  background_shader_.setUseOrigin(true);
  if (background_shader_.init()) {
    logger_.log(LogLevel::Info, "background",
                "Background shader ready: " + std::string(BackgroundShader::presetLabel(background_shader_.preset())));
  } else {
    logger_.log(LogLevel::Warning, "background", "Background shader failed to initialize.");
  }

  // 4.-5. The asset root and the assets.
  loadAssets();

  // 6. Console: the one service whose failure stops start-up.
  console_ = std::make_unique<InGameConsole>(logger_, console_buffer_sink_, input_settings_.sharedControls());
  if (!console_->init()) {
    return false;
  }

  // 7. The binding, gamepad, gameplay and debug console commands.
  registerControlConsoleCommands();

  // 8. Built-in gamepad mapping: the INNEX SNES pad is common and SDL does not know it.
  if (SetGamepadMappings(std::string(*builtInMappingPreset(kStartupMappingPreset)).c_str()) > 0) {
    logger_.log(LogLevel::Info, "input", "Loaded built-in gamepad mapping preset for INNEX SNES Controller");
  }

  // 9.-12. The user's settings files.
  loadUserSettings();

  // 13. The network profile, session, arena and spectate console commands.
  registerNetworkConsoleCommands();

  // 14. Boot lines: one per stream, and the error one also shows in the console.
  logger_.log(LogLevel::Info, "boot", "Client app initialized.");
  logger_.log(LogLevel::Warning, "boot", "Console currently buffers errors only by default.");
  logger_.log(LogLevel::Error, "boot", "Sample error line to validate in-game console visibility.");

  // 15. First mix: the director starts afresh but keeps the user's gains, then follows the state.
  const AudioMixSnapshot loaded_user_mix = audio_director_.userMix();
  audio_director_.reset();
  audio_director_.setUserMix(loaded_user_mix);
  state_machine_.settle();

  // 16. A close request that arrived during start-up ends the program.
  return !WindowShouldClose();
}

void ClientApp::loadAssets() {
  // 4. The asset root, shared by every loader below.
  std::error_code cwd_error;
  const std::filesystem::path asset_root =
      asset_root_override_ ? *asset_root_override_
                           : resolveAssetRoot(GetApplicationDirectory(), std::filesystem::current_path(cwd_error));

  // 5. Assets; each may fail with its own warning without stopping start-up. The meter renderer loads
  // before the projectile renderer, the audio system after it.
  std::string asset_error;
  if (!meter_renderer_.init(asset_root, asset_error)) {
    logger_.log(LogLevel::Warning, "meters", "Meter skins unavailable: " + asset_error);
  }
  asset_error.clear();
  if (!projectile_renderer_.init(asset_root, asset_error)) {
    logger_.log(LogLevel::Warning, "projectiles", "Projectile atlas unavailable: " + asset_error);
  }
  if (!audio_system_.init(asset_root, asset_error) && !asset_error.empty()) {
    logger_.log(LogLevel::Warning, "audio", "Audio unavailable: " + asset_error);
  }
}

void ClientApp::loadUserSettings() {
  // 9.-12. Each component reads its file and warns on its own channel when the file cannot be used.
  profile_settings_.loadOrWarn();
  audio_director_.setUserMix(user_mix_settings_.loadOrWarn());
  input_settings_.loadOrWarn();
  debug_switches_.loadOrWarn();
}

bool ClientApp::shouldClose() const {
  // Escape never closes the window (it belongs to the menu and the console), so a close request comes
  // from the desktop or from a signal, and it ends the program whether or not the console is shown.
  return exitRequested() || WindowShouldClose();
}

void ClientApp::shutdown() {
  // 1. An active replay recording is finished and written.
  replay_session_.finishRecordingOrWarn();

  // 2.-4. Settings; a failure is logged and shutdown goes on.
  input_settings_.saveOrWarn();
  debug_switches_.saveOrWarn();
  user_mix_settings_.saveOrWarn(audio_director_.userMix());

  // 5. A network session says goodbye, is pumped once so that the notice goes out, and is destroyed.
  network_client_.closeSession("client shutdown");

  // 6. Services, then the window last.
  if (console_) {
    console_->shutdown();
  }
  audio_system_.shutdown();
  meter_renderer_.shutdown();
  projectile_renderer_.shutdown();
  background_shader_.shutdown();
  CloseWindow();
}

std::uint64_t randomSessionSeed() {
  std::random_device device("default");
  const std::uint32_t high = device();
  const std::uint32_t low = device();
  return combineSessionSeed(high, low);
}

std::uint64_t ClientApp::generateSessionSeed() const { return randomSessionSeed(); }

}  // namespace quorvantile
