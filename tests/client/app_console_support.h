#pragma once

// Typing a console command into a running application: the console is opened with its toggle key,
// the line is typed with Enter, and the console is closed again, each in a frame of its own.

#include <functional>
#include <string>

#include "client_app.h"
#include "common/console_reply.h"
#include "raylib.h"

namespace quorvantile::testing_support {

// `frame_with` runs one frame whose input also holds what the function given to it adds.
inline ConsoleReply runAppCommand(ClientApp& app, const std::string& line,
                                  const std::function<void(const std::function<void(FrameInput&)>&)>& frame_with) {
  const auto& lines = app.consoleBufferSink()->lines();
  frame_with([](FrameInput& input) { input.press(KEY_GRAVE); });
  const std::size_t echo_index = lines.size();
  frame_with([&](FrameInput& input) {
    for (char c : line) input.characters.push_back(static_cast<unsigned char>(c));
    input.press(KEY_ENTER);
  });
  const ConsoleReply reply = consoleReplyAfter(lines, echo_index);
  frame_with([](FrameInput& input) { input.press(KEY_GRAVE); });
  return reply;
}

// One frame of `app` whose input also holds what `add` puts into it.
inline void frameWithInput(ClientApp& app, const std::function<void(FrameInput&)>& add) {
  app.setFrameInputHook(add);
  app.tickFrame();
  app.setFrameInputHook({});
}

// The same command, each frame run by `frameWithInput`.
inline ConsoleReply runAppCommand(ClientApp& app, const std::string& line) {
  return runAppCommand(app, line, [&app](const auto& add) { frameWithInput(app, add); });
}

}  // namespace quorvantile::testing_support
