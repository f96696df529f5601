#include "command_usage.h"

namespace quorvantile {

bool argumentCountWithin(const std::vector<std::string>& tokens, std::size_t min_arguments,
                         std::size_t max_arguments) {
  const std::size_t arguments = tokens.empty() ? 0 : tokens.size() - 1;
  return arguments >= min_arguments && arguments <= max_arguments;
}

CommandResult usageFailure(std::string_view usage) { return {false, "usage: " + std::string(usage)}; }

}  // namespace quorvantile
