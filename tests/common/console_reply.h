#pragma once

// A console command's answer as the console echoes it: every line after the "> command" echo, joined
// with line feeds, and whether it succeeded (failures are echoed at error level).

#include <cstddef>
#include <deque>
#include <string>

#include "log.h"

namespace quorvantile::testing_support {

struct ConsoleReply {
  bool success = false;
  std::string output;
};

// `echo_index` is where the "> command" line of the command stands in `lines`.
inline ConsoleReply consoleReplyAfter(const std::deque<ConsoleLine>& lines, std::size_t echo_index) {
  ConsoleReply reply;
  for (std::size_t i = echo_index + 1; i < lines.size(); ++i) {
    if (!reply.output.empty()) reply.output += '\n';
    reply.output += lines[i].text;
    reply.success = lines[i].level != LogLevel::Error;
  }
  return reply;
}

}  // namespace quorvantile::testing_support
