// A second program that plays a replay file through the application and prints where it ended:
//   replay_probe <replay file>
// prints "frames=<frames fed> hash=<final state hash of player one's arena>" and any warning the
// playback wrote to the console, and exits with 0 when the playback finished.

#include <cstdio>
#include <string>

#include "app_test_support.h"
#include "client_app.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: replay_probe <replay file>\n");
    return 2;
  }
  quorvantile::ClientApp app;
  if (!app.init()) {
    return 2;
  }
  // Nothing here is looked at: a small window without a frame cap plays the replay fastest.
  quorvantile::testing_support::shrinkWindowForSpeed(320, 180);
  for (const std::string& command : {std::string("fps_cap off"), std::string("replay_play ") + argv[1]}) {
    for (const std::string& line : quorvantile::testing_support::runConsoleCommand(app, command)) {
      std::printf("console: %s\n", line.c_str());
    }
  }
  app.setFrameTimeOverride(0.1f);
  for (int frame = 0; frame < 100000 && app.replayPlayback().active() && !app.replayPlayback().finished(); ++frame) {
    app.tickFrame();
  }
  const bool finished = app.replayPlayback().finished();
  std::printf("frames=%u hash=%llu\n", app.replayPlayback().frame(),
              static_cast<unsigned long long>(app.liveGame().deterministicStateHash()));
  for (const quorvantile::ConsoleLine& line : app.consoleBufferSink()->lines()) {
    if (line.level == quorvantile::LogLevel::Warning) {
      std::printf("console: %s\n", line.text.c_str());
    }
  }
  app.shutdown();
  return finished ? 0 : 1;
}
