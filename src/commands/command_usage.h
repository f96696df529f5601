#pragma once

// What every console command set shares: a command's description is its usage line, and a call with
// the wrong number of words fails with "usage: " followed by that line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace quorvantile {

// True when the call (token 0 is the command name) has from `min_arguments` to `max_arguments` words
// after the name.
bool argumentCountWithin(const std::vector<std::string>& tokens, std::size_t min_arguments, std::size_t max_arguments);

// The failure of a call with the wrong word count: "usage: " and the command's usage line.
CommandResult usageFailure(std::string_view usage);

// A decimal int from the leading characters of a word, as the console reads pad numbers and frame
// caps: leading white space and one sign allowed, anything after the digits ignored; none when no
// digits come first or the value does not fit an int.
std::optional<int> parseLeadingInt(std::string_view text);

}  // namespace quorvantile
