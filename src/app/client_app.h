#pragma once

// The application object: owns every component and service for the life of the process, starts them up
// in a fixed order, runs one frame per tickFrame and shuts them down in a fixed order. Its operations
// are thin: the work is done by the components it owns (docs/architecture.md):
//   overlay_menu_   the overlay menu (page stack, highlights, the equipment picker)      ui/overlay_menu.h
//   menu_actions_   what the menu's rows and picker do, the sound page's gains           app/menu_controller.h
//   audio_mix_      the audio mix following the state and the menu                       app/app_audio_mix.h
//   screens_        the screen of each state, gathered from the components it shows     app/app_screens.h
//   local_match_    player one's arena, the second local arena, step and round clocks   match/local_match.h
//   local_play_     local players' input, loadout, the frame's fixed steps, HUD widgets  app/local_play.h
//   frame_input_    the frame's keyboard, mouse and pads, read once                     input/frame_input.h
//   frame_events_   what happened this frame, for the services that react                app/app_events.h
//   network_client_ the session, the networked match it feeds and the lobby's players   netclient/network_client.h
//   replay_session_ recording and playing back the local arenas' replays                 app/replay_session.h
//
// The implementation is split by concern:
//   client_app_startup.cpp  construction, init, shouldClose, shutdown, seeds
//   client_app_frame.cpp    tickFrame, the per-frame state update and the screens' drawing
//   client_app_wiring.cpp   the hooks and targets the components are handed
//   client_app_menu.cpp     the menu's and the gamepad viewer's operations
//   client_app_commands.cpp the console command sets but the network ones
//   client_app_network.cpp  what the network client asks of the application, the controlled arena's
//                           step, the view keys, the lobby's buttons, the network commands, screenshots

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_audio_mix.h"
#include "app_events.h"
#include "app_screens.h"
#include "app_state_machine.h"
#include "audio/audio_director.h"
#include "audio/audio_system.h"
#include "audio/user_mix_settings.h"
#include "background_shader.h"
#include "fixed_step.h"
#include "frame_pacing.h"
#include "profiler/frame_profiler.h"
#include "frame_input.h"
#include "hud/cooldown_feedback.h"
#include "hud/input_display.h"
#include "hud/meter_renderer.h"
#include "local_input.h"
#include "local_match.h"
#include "local_play.h"
#include "menu_controller.h"
#include "overlay_menu.h"
#include "overlay_menu_rules.h"
#include "pad_viewer.h"
#include "replay_session.h"
#include "client_profile.h"
#include "profile_settings.h"
#include "console.h"
#include "controls.h"
#include "debug_settings.h"
#include "debug_switches.h"
#include "input_config.h"
#include "input_settings.h"
#include "log.h"
#include "network_client.h"
#include "network_commands.h"
#include "network_match.h"
#include "screen_draw.h"
#include "projectile_renderer.h"
#include "quorvantile/sim/live_game_state.h"
#include "quorvantile/sim/match_rules.h"
#include "selection_modal.h"

namespace quorvantile {

// Where the asset tree is: "assets" beside the executable, else "assets" in the working directory,
// else the executable's candidate anyway (each loader then reports what it misses).
std::filesystem::path resolveAssetRoot(const std::filesystem::path& executable_directory,
                                       const std::filesystem::path& working_directory);

// A 64-bit session seed from two 32-bit draws, high half first; 0 is never a seed.
std::uint64_t combineSessionSeed(std::uint32_t high, std::uint32_t low);
// A fresh session seed from the system's random device.
std::uint64_t randomSessionSeed();

// The network client's host: what it asks of the application is among the private methods below.
class ClientApp : private NetworkClientHost {
 public:
  using OverlayMenuPage = quorvantile::OverlayMenuPage;
  using OverlayMenuState = quorvantile::OverlayMenuState;
  using AbilityLoadout = LocalMatch::AbilityLoadout;
  using ProfilerMetric = quorvantile::ProfilerMetric;
  using ProfilerSeries = quorvantile::ProfilerSeries;
  using FrameProfiler = quorvantile::FrameProfiler;

  ClientApp();
  ~ClientApp() override;
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;
  ClientApp(ClientApp&&) = delete;
  ClientApp& operator=(ClientApp&&) = delete;

  // ---- Life cycle ----
  bool init();
  void tickFrame();
  bool shouldClose() const;
  void shutdown();

  // ---- States and local sessions ----
  void updateAppState();
  void initializeLiveGameSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
    local_play_.startEquippedSession(seed, rank, abilities);
  }
  void initializeRemoteArenaSession(std::uint64_t seed, std::uint32_t rank, const AbilityLoadout& abilities) {
    local_play_.startSecondArena(seed, rank, abilities);
  }
  std::uint32_t practiceRoundFramesRemaining() const;
  void enterPracticeState();
  void enterLobbyState();

  // ---- Overlay menu ----
  void openOverlayMenu();
  void closeOverlayMenu();
  void pushOverlayMenuPage(OverlayMenuPage page);
  void popOverlayMenuPage();
  int menuItemCount(OverlayMenuPage page) const;
  bool updateOverlayMenu();
  void activateSelectedMenuItem();
  void openEquipmentSelectionModal(std::size_t row);
  void confirmEquipmentSelectionModal();
  bool equipmentEditingLocked() const;
  // Sets the audio director's mode and menu flag from the state and the menu; the state machine does
  // this after every change, so nothing else needs to call it.
  void syncAudioState();
  // Changes one user gain of the sound page; a change is applied at once and answered by the navigate cue.
  void nudgeAudioUserGain(AudioBus bus, float delta);

  // ---- Networked match ----
  // Polls the session, hands each of its events to its handler, and drops the session once it reports
  // itself disconnected.
  void pumpNetworkSession() { network_client_.pump(); }
  // Forgets everything of the match and returns to the title with the menu open.
  void resetNetworkSessionState() { network_client_.resetSessionState(); }
  shared::ArenaId selectedPrimaryArenaId() const { return network_client_.match().selectedPrimaryArenaId(); }
  shared::ArenaId selectedSecondaryArenaId(shared::ArenaId primary) const {
    return network_client_.match().selectedSecondaryArenaId(primary);
  }
  void cyclePrimaryArenaView(int direction);
  void selectPrimaryArenaViewSlot(std::size_t slot);
  void registerNetworkConsoleCommands();
  void registerBindingConsoleCommands();
  void registerGamepadConsoleCommands();

  // ---- Gamepad viewer (pad_viewer.h) ----
  void enterPadViewer();
  void leavePadViewer();
  // Saves the frame being drawn into the screenshot directory; called between drawing and presenting.
  void captureScreenshot() const;

  // ---- Screens ----
  // The screen of the application state, then the overlay menu over it; called inside the frame's drawing.
  void drawAppState() const;

  // ---- Console commands ----
  void registerControlConsoleCommands();
  void registerGameplayConsoleCommands();
  void registerDebugConsoleCommands();

  // ---- Seeds ----
  std::uint64_t generateSessionSeed() const;

  // ---- Read access for the screens and for tests ----
  ClientAppState appState() const { return state_machine_.state(); }
  const OverlayMenu& overlayMenu() const { return overlay_menu_; }
  bool overlayMenuVisible() const { return overlay_menu_.visible(); }
  const std::vector<OverlayMenuState>& overlayMenuStack() const { return overlay_menu_.stack(); }
  const std::optional<SelectionModalModel>& activeSelectionModal() const { return overlay_menu_.picker(); }
  std::optional<std::size_t> activeEquipmentSelectionRow() const { return overlay_menu_.pickerRow(); }
  bool exitRequested() const { return menu_actions_.exitRequested(); }
  const LocalMatch& localMatch() const { return local_match_; }
  // Player one's arena, and the second local arena (player two's in practice, the delayed copy offline).
  const LiveGameState& liveGame() const { return local_match_.playerOneArena(); }
  const LiveGameState& secondLiveGame() const { return local_match_.secondArena(); }
  bool liveGameInitialized() const { return local_match_.started(); }
  bool secondLiveGameInitialized() const { return local_match_.secondArenaStarted(); }
  float liveGameAccumulatorSeconds() const { return local_match_.accumulatorSeconds(); }
  std::uint64_t liveGameSeed() const { return local_match_.seed(); }
  bool practiceRoundFinished() const { return local_match_.roundFinished(); }
  PracticeRoundWinner practiceRoundWinner() const { return local_match_.roundWinner(); }
  std::uint64_t practiceRoundStartFrame() const { return local_match_.roundStartFrame(); }
  std::optional<std::uint32_t> lastAnnouncedCountdownSeconds() const {
    return local_match_.lastAnnouncedCountdownSeconds();
  }
  // What happened during the last frame, in order.
  const AppEventList& frameEvents() const { return frame_events_; }
  PlayerPrimaryShotKind equippedPrimaryShot() const { return input_settings_.primaryShot(); }
  const AbilityLoadout& equippedPlayerAbilities() const { return local_play_.equippedAbilities(); }
  bool padViewerActive() const { return pad_viewer_.active(); }
  ClientAppState padViewerReturnState() const { return pad_viewer_.returnState(); }
  std::int32_t padViewerGamepadIndex() const { return pad_viewer_.gamepadIndex(); }
  bool inputDisplayEnabled() const { return debug_switches_.input_display; }
  bool profilerOverlayEnabled() const { return debug_switches_.profiler_overlay; }
  bool bulletTelegraphEnabled() const { return debug_switches_.bullet_telegraph; }
  bool debugAutoGarbageEnabled() const { return debug_switches_.auto_garbage; }
  const ClientProfile& clientProfile() const { return profile_settings_.profile(); }
  const ControlMap& controls() const { return input_settings_.controls(); }
  const ControlMap& controlsPlayerTwo() const { return input_settings_.controlsPlayerTwo(); }
  const GamepadInputConfig& playerTwoGamepadConfig() const { return input_settings_.playerTwoGamepad(); }
  const InGameConsole* console() const { return console_.get(); }
  const AudioDirector& audioDirector() const { return audio_director_; }
  const AudioSystem& audioSystem() const { return audio_system_; }
  // The arena backdrop's shader: the console's background command switches its preset.
  BackgroundShader& backgroundShader() { return background_shader_; }
  const BackgroundShader& backgroundShader() const { return background_shader_; }
  const ProjectileRenderer& projectileRenderer() const { return projectile_renderer_; }
  const MeterRenderer& meterRenderer() const { return meter_renderer_; }
  // The HUD widgets: the ability-cooldown notice and the input display of each local arena.
  const CooldownFeedbackState& cooldownFeedback() const { return local_play_.cooldownFeedback(); }
  const InputDisplayState& primaryInputDisplay() const { return local_play_.primaryInputDisplay(); }
  const InputDisplayState& secondaryInputDisplay() const { return local_play_.secondaryInputDisplay(); }
  const ConsoleBufferSink* consoleBufferSink() const { return console_buffer_sink_.get(); }

  const FrameProfiler& frameProfiler() const { return frame_profiler_; }
  const replay::ReplayRecorder& replayRecorder() const { return replay_session_.recorder(); }
  const replay::ReplayPlayback& replayPlayback() const { return replay_session_.playback(); }
  std::int32_t renderFpsCap() const { return frame_pacing_.fpsCap(); }
  bool vsyncEnabled() const { return frame_pacing_.vsync(); }
  const net::ClientSession* networkSession() const { return network_client_.session(); }
  const NetworkMatch& networkMatch() const { return network_client_.match(); }
  const std::vector<std::string>& lobbyPlayers() const { return network_client_.lobbyPlayers(); }
  bool networkLiveGameActive() const { return network_client_.liveGameActive(); }

  // The input this frame read (the menu, local input, hot keys and screens take it from here).
  const FrameInput& frameInput() const { return frame_input_; }

  // Test seam: when set, the state update uses this frame time instead of the window's.
  void setFrameTimeOverride(std::optional<float> seconds) { frame_time_override_ = seconds; }
  // Test seam: when set, called with each frame's input right after it is read, to add presses, typed
  // characters or mouse clicks of its own (several applications in one process share one window).
  void setFrameInputHook(std::function<void(FrameInput&)> hook) { frame_input_hook_ = std::move(hook); }
  // Test seam: when set before init, the asset loaders read this directory instead of the one found
  // beside the executable or in the working directory.
  void setAssetRootOverride(std::optional<std::filesystem::path> root) { asset_root_override_ = std::move(root); }

  // The network information panel's lines as the match screen shows them now.
  std::optional<NetworkPanelText> networkPanelText() const;
  // What the match screen shows now: which simulation each panel draws, and its texts.
  MatchScreenInputs matchScreenInputs() const;
  // The profiler panel as it is drawn now, at the window's size.
  ProfilerPanel profilerPanel() const;

 private:
  // Start-up's reading of the profile, the audio settings, the input configuration and the debug
  // settings, in that order; a file that cannot be used leaves its defaults with a warning.
  void loadUserSettings();
  // Start-up's asset loaders, all from one asset root; each failure is a warning of its own.
  void loadAssets();
  float frameTimeSeconds() const;
  // The frame's one read of keyboard, mouse and pads, and the console's part of it.
  void readFrameAndConsole();
  // The state's screen and the console over it, then the screenshot asked for, before presenting.
  void drawFrame();
  // The frame's audio stage: the mix glides and is applied, the frame's events sound, the music is fed.
  void updateAudio(float dt);
  // What the menu's actions reach beyond the menu, the state, the mix, the equipment and the local match.
  MenuTargets menuTargets();
  // What the replay session asks of the application: a fresh local session, the latched presses
  // dropped, a console line.
  ReplaySessionHooks replaySessionHooks();
  // What the local play asks of the networked match and the application.
  LocalPlayHooks localPlayHooks();
  void handleEscapePress();
  // Hot keys, the pad viewer and the open menu; true when one of them took the rest of the frame.
  bool frameTakenBeforeTheState(bool console_visible);
  // Practice and a live game's keys: the input display's switch and the networked match's views.
  void handleGameKeys(bool console_visible);
  // What the network client asks of the application (NetworkClientHost).
  void enterLobby() override;
  void endLocalReplay() override;
  std::uint64_t localArenaFrame() const override;
  void enterNetworkedMatch() override;
  LiveGameState& startLocalArena(const shared::ArenaBootstrap& bootstrap) override;
  LiveGameState* localArena() override;
  void stopLocalArena() override;
  void returnToTitle() override;
  void notice(MatchNotice notice) override;
  void echo(std::string text, LogLevel level);
  void runNetworkLocalStep(const LiveGameInput& step_input);
  void runNetworkPlaybackPass();
  void emitNetworkDiagnostics(float dt);
  void handleArenaViewKeys();
  void handleLobbyButtons();
  void registerNetworkProfileConsoleCommands();
  void registerNetworkSessionConsoleCommands();
  void registerNetworkArenaConsoleCommands();
  void registerNetworkSpectateConsoleCommands();
  NetworkCommandTargets networkCommandTargets();
  // The screens, wired to the components they read.
  AppScreens makeScreens();

  Logger logger_;
  std::shared_ptr<ConsoleBufferSink> console_buffer_sink_;
  // Both key maps, player two's pad and the equipped shot, with their file.
  InputSettings input_settings_{logger_};
  // The input display, automatic garbage, profiler panel and bullet telegraph, with their file.
  DebugSwitches debug_switches_{logger_};
  // The player's nickname, with its file.
  ProfileSettings profile_settings_{logger_};
  // The user's four gains, with their file; the audio director keeps them while the program runs.
  UserMixSettings user_mix_settings_{logger_};
  std::unique_ptr<InGameConsole> console_;
  AudioDirector audio_director_;
  AudioSystem audio_system_;
  AppAudioMix audio_mix_{audio_director_, audio_system_};
  BackgroundShader background_shader_;
  MeterRenderer meter_renderer_;
  ProjectileRenderer projectile_renderer_;
  // Both local arenas with their session, the fixed-step clock and the practice round's clock.
  LocalMatch local_match_;
  // Visibility, page stack and equipment picker of the overlay menu.
  OverlayMenu overlay_menu_;
  // The application state; it and the menu's visibility change only through it, the audio following.
  AppStateMachine state_machine_{
      overlay_menu_, [&mix = audio_mix_](ClientAppState state, bool menu_visible) { mix.follow(state, menu_visible); }};
  PadViewer pad_viewer_{state_machine_};
  // The session, the networked match it feeds (playback records, views, hash checks, diagnostics) and
  // the lobby's players.
  NetworkClient network_client_{*this};
  // Vsync and the frame cap the window is created with and that the console changes.
  FramePacing frame_pacing_;
  // The replay recorder and player of the local arenas, and the switching between them.
  ReplaySession replay_session_{local_match_, state_machine_, logger_, replaySessionHooks()};
  // Timing is no part of the application's state: the const drawing records its stages too.
  mutable FrameProfiler frame_profiler_;

  // Keyboard, mouse and pads as this frame read them, once, at its start.
  FrameInput frame_input_;
  // What happened this frame; cleared at its start, read by the services after the update.
  AppEventList frame_events_;
  // Both local players' input and presses, the equipped abilities, the frame's fixed steps, HUD widgets.
  LocalPlay local_play_{local_match_,    replay_session_, state_machine_, input_settings_,
                        debug_switches_, frame_profiler_, frame_events_,  localPlayHooks()};
  // What the menu's rows and picker do (exit included), and the sound page's gain steps.
  MenuController menu_actions_{overlay_menu_, state_machine_,  audio_mix_,
                               frame_events_, input_settings_, local_play_.equippedAbilities(),
                               local_match_,  menuTargets()};
  // The screen of each state, the menu and the profiler panel over it, or the gamepad viewer.
  AppScreens screens_{makeScreens()};

  // The console was open when this frame began: an Escape press of this frame belongs to the console
  // (which may have just closed on it) and must not also open or pop the menu.
  bool console_visible_at_frame_start_ = false;
  std::optional<float> frame_time_override_;
  std::function<void(FrameInput&)> frame_input_hook_;
  std::optional<std::filesystem::path> asset_root_override_;
  // P was pressed: the frame being drawn is saved before it is presented.
  bool screenshot_requested_ = false;
};

// The program: start-up, one frame per tick until the application asks to close, then shutdown.
// Returns the process status: 1 when start-up fails (and then nothing is shut down), else 0.
// `before_each_frame` lets tests feed input between frames; the program passes nothing.
int runClientApp(ClientApp& app, const std::function<void()>& before_each_frame = {});

}  // namespace quorvantile
