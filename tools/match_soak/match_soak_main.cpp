// match_soak: the client playing a long networked match against a game server started by hand
// (tools/game_server --bots 4), measuring its own resident memory and the match's hash checks. A
// measurement run by hand, not a test: tools/match_soak/run_match_soak.sh starts both under Xvfb.
//
//   match_soak [--port N] [--minutes M] [--every S] [--fps-cap F]
//
// It connects to 127.0.0.1:N, presses the lobby's Start button and plays a scripted pattern (moving,
// firing, abilities and garbage) for M minutes with the views the match gives it, printing every S
// seconds its resident memory and, per arena, the hash samples compared, unchecked, mismatched and
// still waiting. Then it makes each arena in turn the primary view until it has caught up, so that
// every arena's samples up to then are checked (the secondary view gets only what the primary leaves,
// so the others fall behind again meanwhile), and prints the totals. The exit status is 1 when a
// sample differed or went unchecked, else 0.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "client_app.h"
#include "raylib.h"
#include "screen_layout.h"

namespace {

using quorvantile::ArenaPlaybackState;
using quorvantile::ClientApp;
using quorvantile::ClientAppState;
using quorvantile::FrameInput;
using Clock = std::chrono::steady_clock;

struct Settings {
  std::uint32_t port = 40123;
  std::uint32_t minutes = 10;
  std::uint32_t every_seconds = 30;
  std::uint32_t fps_cap = 0;  // 0: the client's own
};

bool parseNumber(std::string_view text, std::uint32_t& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

bool parseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    std::uint32_t* target = flag == "--port"      ? &settings.port
                            : flag == "--minutes" ? &settings.minutes
                            : flag == "--every"   ? &settings.every_seconds
                            : flag == "--fps-cap" ? &settings.fps_cap
                                                  : nullptr;
    if (target == nullptr || !parseNumber(argv[i + 1], *target)) {
      std::fprintf(stderr, "match_soak: bad option %s %s\n", argv[i], argv[i + 1]);
      return false;
    }
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: match_soak [--port N] [--minutes M] [--every S] [--fps-cap F]\n");
    return false;
  }
  return true;
}

std::uint64_t residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
  }
  return 0;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What the next frame's input gets: console lines typed one frame each, a click, or the player's play.
class Driver {
 public:
  void typeLine(const std::string& line) { pending_lines_.push_back(line); }
  void click(Vector2 at) { click_ = at; }
  void play(bool on) { playing_ = on; }
  void pressKey(int key) { key_ = key; }
  bool idle() const { return pending_lines_.empty() && step_ == 0; }

  void inject(FrameInput& input) {
    ++frame_;
    if (!pending_lines_.empty() || step_ != 0) {
      // The console opens, takes the line and Enter, and closes: one frame each.
      if (step_ == 0) {
        input.press(KEY_GRAVE);
        step_ = 1;
      } else if (step_ == 1) {
        for (char c : pending_lines_.front()) input.characters.push_back(static_cast<unsigned char>(c));
        input.press(KEY_ENTER);
        pending_lines_.erase(pending_lines_.begin());
        step_ = 2;
      } else {
        input.press(KEY_GRAVE);
        step_ = 0;
      }
      return;
    }
    if (click_) {
      input.mouse_x = click_->x;
      input.mouse_y = click_->y;
      input.mouse_pressed.set(MOUSE_BUTTON_LEFT);
      input.mouse_down.set(MOUSE_BUTTON_LEFT);
      click_.reset();
      return;
    }
    if (key_) {
      input.press(*key_);
      key_.reset();
      return;
    }
    if (!playing_) return;
    input.hold((frame_ / 60) % 2 == 0 ? KEY_LEFT : KEY_RIGHT);
    input.hold((frame_ / 45) % 2 == 0 ? KEY_UP : KEY_DOWN);
    if (frame_ % 50 < 40) input.hold(KEY_Z);
    const std::uint64_t beat = frame_ % 420;
    if (beat == 100) input.press(KEY_X);
    if (beat == 200) input.press(KEY_C);
    if (beat == 300) input.press(KEY_V);
    if (frame_ % 360 == 40) input.press(KEY_F);
  }

 private:
  std::vector<std::string> pending_lines_;
  int step_ = 0;
  std::optional<Vector2> click_;
  std::optional<int> key_;
  bool playing_ = false;
  std::uint64_t frame_ = 0;
};

struct Totals {
  std::uint64_t compared = 0;
  std::uint64_t unchecked = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t waiting = 0;
  std::uint64_t inputs_waiting = 0;
};

Totals totalsOf(const ClientApp& app) {
  Totals totals;
  for (const ArenaPlaybackState& record : app.networkMatch().playbacks()) {
    totals.compared += record.hash_samples_compared;
    totals.unchecked += record.hash_samples_unchecked;
    totals.mismatched += record.hash_samples_mismatched;
    totals.waiting += record.pending_hashes.size();
    totals.inputs_waiting += record.pending_inputs.size();
  }
  return totals;
}

void printReport(const ClientApp& app, double seconds) {
  const Totals totals = totalsOf(app);
  std::printf(
      "t=%6.0fs rss=%7llu kB local_frame=%6llu fps=%3d samples compared=%llu unchecked=%llu mismatched=%llu "
      "waiting=%llu inputs_waiting=%llu\n",
      seconds, static_cast<unsigned long long>(residentKilobytes()),
      static_cast<unsigned long long>(app.liveGame().simulationFrame()), GetFPS(),
      static_cast<unsigned long long>(totals.compared), static_cast<unsigned long long>(totals.unchecked),
      static_cast<unsigned long long>(totals.mismatched), static_cast<unsigned long long>(totals.waiting),
      static_cast<unsigned long long>(totals.inputs_waiting));
  for (const ArenaPlaybackState& record : app.networkMatch().playbacks()) {
    std::printf("    arena %u next=%u recv=%u compared=%llu unchecked=%llu mismatched=%llu waiting=%zu inputs=%zu\n",
                record.arena_id, record.next_frame_to_simulate, record.highest_frame_received,
                static_cast<unsigned long long>(record.hash_samples_compared),
                static_cast<unsigned long long>(record.hash_samples_unchecked),
                static_cast<unsigned long long>(record.hash_samples_mismatched), record.pending_hashes.size(),
                record.pending_inputs.size());
  }
  std::fflush(stdout);
}

// Runs frames until `done` holds or the time is up; false when the window closed or time ran out.
template <typename Done>
bool runUntil(ClientApp& app, Done done, double limit_seconds) {
  const Clock::time_point start = Clock::now();
  while (!app.shouldClose()) {
    app.tickFrame();
    if (done()) return true;
    if (secondsSince(start) > limit_seconds) return false;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parseArguments(argc, argv, settings)) return 2;
  ClientApp app;
  Driver driver;
  app.setFrameInputHook([&driver](FrameInput& input) { driver.inject(input); });
  if (!app.init()) return 1;

  driver.typeLine("background off");
  if (settings.fps_cap != 0) driver.typeLine("fps_cap " + std::to_string(settings.fps_cap));
  driver.typeLine("connect 127.0.0.1 " + std::to_string(settings.port));
  if (!runUntil(
          app, [&] { return app.appState() == ClientAppState::Lobby && driver.idle(); }, 30.0)) {
    std::fprintf(stderr, "match_soak: no lobby on port %u\n", settings.port);
    app.shutdown();
    return 1;
  }
  const Rectangle start = quorvantile::computeLobbyLayout(GetScreenHeight()).start_button;
  driver.click({start.x + start.width / 2, start.y + start.height / 2});
  if (!runUntil(
          app, [&] { return app.networkMatch().controlledArenaReady(); }, 30.0)) {
    std::fprintf(stderr, "match_soak: the match did not start\n");
    app.shutdown();
    return 1;
  }
  std::printf("match started: controlled arena %u, %zu arenas visible\n",
              app.networkMatch().views().controlledArenaId(), app.networkMatch().views().visibleArenaIds().size());
  std::fflush(stdout);

  driver.play(true);
  const Clock::time_point match_start = Clock::now();
  double next_report = 0.0;
  const double length = settings.minutes * 60.0;
  while (!app.shouldClose() && secondsSince(match_start) < length) {
    app.tickFrame();
    if (secondsSince(match_start) >= next_report) {
      printReport(app, secondsSince(match_start));
      next_report += settings.every_seconds;
    }
  }
  printReport(app, secondsSince(match_start));

  // Each arena in turn as the primary view (Tab), until its replay has caught up with what it was
  // sent: then every sample it was sent is compared or waits for the last frames.
  std::printf("checking every arena: each becomes the primary view until it has caught up\n");
  std::fflush(stdout);
  const std::vector<std::uint32_t> visible = app.networkMatch().views().visibleArenaIds();
  for (std::size_t turn = 0; turn < visible.size(); ++turn) {
    driver.pressKey(KEY_TAB);
    app.tickFrame();
    const quorvantile::shared::ArenaId viewed = app.selectedPrimaryArenaId();
    if (viewed == 0 || app.networkMatch().views().isControlled(viewed)) continue;
    const Clock::time_point catch_up_start = Clock::now();
    const bool caught_up = runUntil(
        app,
        [&] {
          const ArenaPlaybackState* record = app.networkMatch().findArenaPlaybackState(viewed);
          return record != nullptr &&
                 record->next_frame_to_simulate + quorvantile::NetworkMatch::kPlaybackDelayFrames + 2 >=
                     record->highest_frame_received;
        },
        900.0);
    const ArenaPlaybackState& record = *app.networkMatch().findArenaPlaybackState(viewed);
    std::printf(
        "arena %u as the primary view: %s in %.0f s; compared=%llu unchecked=%llu mismatched=%llu, "
        "waiting for frames still ahead of it=%zu\n",
        viewed, caught_up ? "caught up" : "NOT caught up", secondsSince(catch_up_start),
        static_cast<unsigned long long>(record.hash_samples_compared),
        static_cast<unsigned long long>(record.hash_samples_unchecked),
        static_cast<unsigned long long>(record.hash_samples_mismatched), record.pending_hashes.size());
    std::fflush(stdout);
  }
  driver.play(false);
  printReport(app, secondsSince(match_start));
  const Totals totals = totalsOf(app);
  app.shutdown();
  std::printf("result: %llu samples compared, %llu unchecked, %llu mismatched (desync lines), %llu still waiting\n",
              static_cast<unsigned long long>(totals.compared), static_cast<unsigned long long>(totals.unchecked),
              static_cast<unsigned long long>(totals.mismatched), static_cast<unsigned long long>(totals.waiting));
  return totals.unchecked == 0 && totals.mismatched == 0 ? 0 : 1;
}
