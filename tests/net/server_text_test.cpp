/*
 * Table tests for the text helpers withoutControlCharacters and truncatedUtf8. Control characters,
 * and bytes that are not well-formed UTF-8, become "?", while valid multi-byte characters pass
 * through unchanged. Truncation to a byte limit never cuts a character in half.
 */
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
  // A control character written as a two-byte sequence becomes one "?", not two. Other multi-byte
  // characters of two to four bytes are kept.
  for (const Case& c : {Case{"plain text", "plain text"}, Case{"", ""}, Case{std::string("a\0b", 3), "a?b"},
                        Case{"\x1b[31mred", "?[31mred"}, Case{"cr\rlf\n", "cr?lf?"}, Case{"del\x7f", "del?"},
                        Case{"csi\xc2\x9b"
                             "1m",
                             "csi?1m"},
                        Case{"c1 end\xc2\x80", "c1 end?"}, Case{"caf\xc3\xa9 \xc2\xa0nbsp", "caf\xc3\xa9 \xc2\xa0nbsp"},
                        Case{"\xe2\x82\xac euro", "\xe2\x82\xac euro"}, Case{"\xe2\x82\x9b", "\xe2\x82\x9b"},
                        Case{"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"}, Case{"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}}) {
    EXPECT_EQ(withoutControlCharacters(c.in), c.out) << c.in;
  }
}

TEST(ServerTextTest, ReplacesEveryByteThatIsNotWellFormedUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c :
       {Case{"csi\x9b"
             "1m",
             "csi?1m"},
        Case{"lone \xc2", "lone ?"}, Case{"latin \xe9t\xe9", "latin ?t?"}, Case{"cut \xe2\x82", "cut ??"},
        Case{"\xe2\x82x", "??x"}, Case{"overlong \xc0\x80", "overlong ??"}, Case{"\xe0\x80\x80", "???"},
        Case{"surrogate \xed\xa0\x80", "surrogate ???"}, Case{"\xf4\x90\x80\x80", "????"},
        Case{"\xf8\x88\x80\x80\x80", "?????"}, Case{"\xff\xfe", "??"}}) {
    EXPECT_EQ(withoutControlCharacters(c.in), c.out) << c.in;
  }
}

TEST(ServerTextTest, TruncatesOnUtf8Boundaries) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  // With max 3, the two-byte character at bytes 2 and 3 no longer fits and is dropped whole,
  // leaving "ab". A max of 0 gives an empty string.
  for (const Case& c : {Case{"short", 10, "short"}, Case{"exact", 5, "exact"}, Case{"abcdef", 3, "abc"},
                        Case{"ab\xc3\xa9", 3, "ab"}, Case{"ab\xc3\xa9", 4, "ab\xc3\xa9"}, Case{"a\xe2\x82\xac", 3, "a"},
                        Case{"a\xe2\x82\xac"
                             "b",
                             4, "a\xe2\x82\xac"},
                        Case{"xyz", 0, ""}}) {
    EXPECT_EQ(truncatedUtf8(c.in, c.max), c.out) << c.in << " " << c.max;
  }
}

}  // namespace
}  // namespace quorvantile::net
