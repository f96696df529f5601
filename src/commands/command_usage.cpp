/*
 * Helpers shared by console command handlers: counting the words after the command name,
 * formatting a usage failure, and reading a leading decimal integer.
 */
#include "command_usage.h"

#include <cctype>
#include <charconv>

namespace quorvantile {

bool argumentCountWithin(const std::vector<std::string>& tokens, std::size_t min_arguments, std::size_t max_arguments) {
  // An empty token list counts as zero arguments, so size() - 1 never wraps around.
  const std::size_t arguments = tokens.empty() ? 0 : tokens.size() - 1;
  return arguments >= min_arguments && arguments <= max_arguments;
}

CommandResult usageFailure(std::string_view usage) { return {false, "usage: " + std::string(usage)}; }

std::optional<int> parseLeadingInt(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  // from_chars rejects a leading '+', so it is stripped here; "+-5" is refused so only one sign
  // gets through.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Examples: "12abc" gives 12, "abc" gives none, and a value too big for an int fails with
  // result_out_of_range and gives none.
  if (error != std::errc{} || end == text.data()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace quorvantile
