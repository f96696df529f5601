// What every command set shares: the word-count check and the usage failure.

#include "command_usage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quorvantile {
namespace {

TEST(CommandUsage, WordCountsAndTheUsageFailure) {
  struct Case {
    std::vector<std::string> tokens;
    std::size_t min;
    std::size_t max;
    bool within;
  };
  // Bounds are inclusive and count the words after the command name: {"bind"} has none, so it fits
  // 0..0 but not 1..2; four tokens give three words, one past 2; an empty list fits 0..0.
  for (const Case& c :
       {Case{{"bind"}, 0, 0, true}, Case{{"bind"}, 1, 2, false}, Case{{"bind", "a"}, 1, 2, true},
        Case{{"bind", "a", "b"}, 1, 2, true}, Case{{"bind", "a", "b", "c"}, 1, 2, false}, Case{{}, 0, 0, true}}) {
    EXPECT_EQ(argumentCountWithin(c.tokens, c.min, c.max), c.within) << c.tokens.size() << " " << c.min;
  }
  const CommandResult failure = usageFailure("bind <action> <key>");
  EXPECT_FALSE(failure.success);
  // The form comes back behind "usage: ", as a failure.
  EXPECT_EQ(failure.output, "usage: bind <action> <key>");
}

}  // namespace
}  // namespace quorvantile
