#pragma once

// What every console command set shares: a command's description is its usage line, and a call with
// the wrong number of words fails with "usage: " followed by that line.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace quorvantile {

// True when the call (token 0 is the command name) has from `min_arguments` to `max_arguments` words
// after the name.
bool argumentCountWithin(const std::vector<std::string>& tokens, std::size_t min_arguments,
                         std::size_t max_arguments);

// The failure of a call with the wrong word count: "usage: " and the command's usage line.
CommandResult usageFailure(std::string_view usage);

}  // namespace quorvantile
