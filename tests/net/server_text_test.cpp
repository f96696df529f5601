#include "net/server_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvantile::net {
namespace {

TEST(ServerTextTest, ReplacesControlCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : {Case{"plain text", "plain text"}, Case{"", ""}, Case{std::string("a\0b", 3), "a?b"},
                        Case{"\x1b[31mred", "?[31mred"}, Case{"cr\rlf\n", "cr?lf?"}, Case{"del\x7f", "del?"},
                        Case{"csi\xc2\x9b" "1m", "csi?1m"}, Case{"c1 end\xc2\x80", "c1 end?"},
                        Case{"caf\xc3\xa9 \xc2\xa0nbsp", "caf\xc3\xa9 \xc2\xa0nbsp"}, Case{"lone \xc2", "lone \xc2"},
                        Case{"\xe2\x82\xac euro", "\xe2\x82\xac euro"}}) {
    EXPECT_EQ(withoutControlCharacters(c.in), c.out) << c.in;
  }
}

TEST(ServerTextTest, TruncatesOnUtf8Boundaries) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  for (const Case& c : {Case{"short", 10, "short"}, Case{"exact", 5, "exact"}, Case{"abcdef", 3, "abc"},
                        Case{"ab\xc3\xa9", 3, "ab"}, Case{"ab\xc3\xa9", 4, "ab\xc3\xa9"},
                        Case{"a\xe2\x82\xac", 3, "a"}, Case{"a\xe2\x82\xac" "b", 4, "a\xe2\x82\xac"},
                        Case{"xyz", 0, ""}}) {
    EXPECT_EQ(truncatedUtf8(c.in, c.max), c.out) << c.in << " " << c.max;
  }
}

}  // namespace
}  // namespace quorvantile::net
