/*
 * Checks parseOptionAtlasManifest on manifests built from small string builders: field values,
 * duplicate names, one exact error message per fault, agreement with the regular-expression
 * reading on tricky and randomly edited input, and finishing on megabyte inputs. parse wraps each
 * call in a ParseOutcome. referenceDifference runs the same text through both readings and names
 * the first disagreement, or returns an empty string when they match. ManifestMutator makes the
 * random edits from a fixed seed, so every run sees the same texts.
 */
#include "option_atlas_manifest.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "manifest_reference.h"

namespace quorvantile {
namespace {

// Compares all eight members field by field, direction included, so EXPECT_TRUE and
// referenceDifference can compare whole sprites.
bool operator==(const NamedAtlasSprite& a, const NamedAtlasSprite& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.frame_count == b.frame_count &&
         a.frame_width == b.frame_width && a.frame_height == b.frame_height && a.frame_direction == b.frame_direction;
}

// A valid entry body: four horizontal 16 by 16 frames in a 64 by 16 rectangle at the origin. The
// fault cases edit copies of it, so each copy keeps every other field valid.
constexpr const char* kBubbleFields =
    R"("x": 0, "y": 0, "width": 64, "height": 16, "frame_count": 4, "frame_width": 16, "frame_height": 16, "frames_direction": "horizontal")";

// For example, manifestWith("") gives {"image": "atlas.png", "entries": {}}, which is the
// empty-object fault.
std::string manifestWith(const std::string& entries_body) {
  return R"({"image": "atlas.png", "entries": {)" + entries_body + "}}";
}

// Nothing is escaped, so a name that contains quotes goes into the text raw; the tricky-member
// cases depend on that.
std::string entry(const std::string& name, const std::string& fields) { return "\"" + name + "\": {" + fields + "}"; }

struct ParseOutcome {
  bool ok = false;
  std::string error;
  NamedAtlasSpriteTable entries;
};

// The error string starts empty, so a success case that expects an empty message passes only if
// the parser writes nothing into it.
ParseOutcome parse(std::string_view text) {
  ParseOutcome outcome;
  outcome.ok = parseOptionAtlasManifest(text, outcome.entries, outcome.error);
  return outcome;
}

TEST(OptionAtlasManifest, ReadsAnEntryWithItsFramesAndDirection) {
  const ParseOutcome bubble = parse(manifestWith(entry("bubble", kBubbleFields)));
  ASSERT_TRUE(bubble.ok) << bubble.error;
  ASSERT_EQ(bubble.entries.size(), 1u);
  const NamedAtlasSprite expected{0, 0, 64, 16, 4, 16, 16, AtlasFrameDirection::Horizontal};
  EXPECT_TRUE(bubble.entries.at("bubble") == expected);

  // Keys in any order, other keys and spacing ignored, negative positions accepted, vertical frames.
  const ParseOutcome shuffled = parse(manifestWith(
      entry("send_garbage",
            "\"frames_direction\" :\n\t\"vertical\", \"frame_height\":8,\"note\":\"x\",\"frame_width\" : 12, "
            "\"frame_count\": 3, \"height\": 24, \"width\": 12, \"y\": -5, \"x\": -7")));
  ASSERT_TRUE(shuffled.ok) << shuffled.error;
  const NamedAtlasSprite vertical{-7, -5, 12, 24, 3, 12, 8, AtlasFrameDirection::Vertical};
  EXPECT_TRUE(shuffled.entries.at("send_garbage") == vertical);
}

TEST(OptionAtlasManifest, TheFirstEntryOfANameWins) {
  const std::string second =
      R"("x": 99, "y": 0, "width": 8, "height": 8, "frame_count": 1, "frame_width": 8, "frame_height": 8, "frames_direction": "vertical")";
  // Both entries are named sword, and the second differs in x and direction. Reading x 0 and a
  // horizontal direction shows the first was kept, as try_emplace does in the reference reading.
  const ParseOutcome outcome = parse(manifestWith(entry("sword", kBubbleFields) + ", " + entry("sword", second)));
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(outcome.entries.size(), 1u);
  EXPECT_EQ(outcome.entries.at("sword").x, 0);
  EXPECT_EQ(outcome.entries.at("sword").frame_direction, AtlasFrameDirection::Horizontal);
}

TEST(OptionAtlasManifest, EveryFaultHasItsMessage) {
  // Erases the key up to and including the comma after it. frames_direction comes last and has no
  // comma after it, so it is cut to the end, leaving a trailing comma after frame_height.
  auto without = [](const std::string& key) {
    std::string fields = kBubbleFields;
    const std::size_t at = fields.find("\"" + key + "\"");
    const std::size_t end = fields.find(',', at);
    fields.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    return fields;
  };
  // Replaces the first occurrence of from, which must appear in kBubbleFields.
  auto replaced = [](const std::string& from, const std::string& to) {
    std::string fields = kBubbleFields;
    fields.replace(fields.find(from), from.size(), to);
    return fields;
  };
  const std::string missing = "option atlas manifest entry is missing required fields: bubble";
  const std::string geometry = "option atlas manifest entry has invalid frame geometry: bubble";
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  // An empty expected error marks a case that must succeed. The second case has an entries key but
  // no brace after it. The third never closes its braces, so the depth count never returns to
  // zero. In the nested case, a fails because its body holds a brace, and the member pattern then
  // finds c with only d inside. A fraction keeps its integer digits (4.5 gives 4), and 9999999999
  // is beyond 32 bits, so it counts as missing.
  const std::vector<Case> cases = {
      {"no entries key", R"({"sprites": {"bubble": {}}})", "option atlas manifest missing entries object"},
      {"no brace after the key", R"({"image": "a.png"}, "entries": [])",
       "option atlas manifest has malformed entries object"},
      {"unbalanced braces", R"({"entries": {"bubble": {"x": 1})",
       "option atlas manifest has empty or malformed entries object"},
      {"empty entries object", R"({"entries": {}})", "option atlas manifest has empty or malformed entries object"},
      {"no member matched", R"({"entries": {"bubble": [1, 2]}})", "option atlas manifest did not produce any sprites"},
      {"a brace-free object nested in a value is read as a member", R"({"entries": {"a": {"b": 1, "c": {"d": 2}}}})",
       "option atlas manifest entry is missing required fields: c"},
      {"frames_direction absent", manifestWith(entry("bubble", without("frames_direction"))), missing},
      {"frame_height absent", manifestWith(entry("bubble", without("frame_height"))), missing},
      {"x absent", manifestWith(entry("bubble", without("x"))), missing},
      {"frame_count as a string",
       manifestWith(entry("bubble", replaced("\"frame_count\": 4", "\"frame_count\": \"4\""))), missing},
      {"a fraction is read up to its point",
       manifestWith(entry("bubble", replaced("\"frame_count\": 4", "\"frame_count\": 4.5"))), ""},
      {"ten digits do not fit", manifestWith(entry("bubble", replaced("\"x\": 0", "\"x\": 9999999999"))), missing},
      {"the lowest 32-bit value fits", manifestWith(entry("bubble", replaced("\"x\": 0", "\"x\": -2147483648"))), ""},
      {"direction in capitals", manifestWith(entry("bubble", replaced("\"horizontal\"", "\"Horizontal\""))),
       "option atlas manifest entry has unsupported frames_direction: bubble"},
      {"empty direction", manifestWith(entry("bubble", replaced("\"horizontal\"", "\"\""))), missing},
      {"zero frames", manifestWith(entry("bubble", replaced("\"frame_count\": 4", "\"frame_count\": 0"))), geometry},
      {"negative frame width", manifestWith(entry("bubble", replaced("\"frame_width\": 16", "\"frame_width\": -16"))),
       geometry},
      {"zero frame height", manifestWith(entry("bubble", replaced("\"frame_height\": 16", "\"frame_height\": 0"))),
       geometry},
  };
  // Each case must fail exactly when it names an error and must give that text word for word;
  // SCOPED_TRACE labels any failure with the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParseOutcome outcome = parse(c.text);
    EXPECT_EQ(outcome.ok, c.error.empty()) << outcome.error;
    EXPECT_EQ(outcome.error, c.error);
  }
}

// The brace scan takes the first brace after the key wherever it is, here the object of the more
// key. The bubble inside it is read and the parse succeeds.
TEST(OptionAtlasManifest, AnArrayValueMakesTheNextBraceTheObject) {
  // The entries value is an array: the first brace after the key opens what is read as the object.
  const ParseOutcome outcome = parse(R"({"entries": [1, 2], "more": {)" + entry("bubble", kBubbleFields) + "}}");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.entries.count("bubble"), 1u);
}

// bubble is valid but sword has only x, so the whole parse fails with sword's message.
TEST(OptionAtlasManifest, AFaultAfterGoodEntriesEndsTheParse) {
  const ParseOutcome outcome = parse(manifestWith(entry("bubble", kBubbleFields) + ", " + entry("sword", "\"x\": 1")));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "option atlas manifest entry is missing required fields: sword");
}

// ---- The scanners against the regular-expression reading ----

std::string referenceDifference(const std::string& text) {
  // Runs the reference first, then the scanners on the same text. Messages are compared only on
  // failure. On success both tables must hold the same names with equal sprites.
  ParseOutcome expected;
  expected.ok = render_test::referenceParseManifest(text, expected.entries, expected.error);
  const ParseOutcome actual = parse(text);
  if (expected.ok != actual.ok) return "result differs";
  if (!expected.ok && expected.error != actual.error) return "error differs: " + actual.error + " vs " + expected.error;
  if (expected.ok) {
    if (expected.entries.size() != actual.entries.size()) return "entry count differs";
    for (const auto& [name, sprite] : expected.entries) {
      const auto found = actual.entries.find(name);
      if (found == actual.entries.end()) return "entry missing: " + name;
      if (!(found->second == sprite)) return "entry differs: " + name;
    }
  }
  return "";
}

TEST(OptionAtlasManifest, ScannersReadLikeThePatternsOnTrickyMembers) {
  const std::vector<std::string> bodies = {
      // A name followed by an empty name, a quote run, a member in a nested value.
      R"("" : {"x": 1}, ")" + std::string("bubble") + R"(": {)" + kBubbleFields + "}",
      R"("outer": {"inner": {)" + std::string(kBubbleFields) + R"(}, "tail": 1})",
      R"("a" "b": {)" + std::string(kBubbleFields) + "}",
      R"("a":{"b"}, "c":  )"
      "\n"
      R"(: {)" +
          std::string(kBubbleFields) + "}",
      R"("sw"ord": {)" + std::string(kBubbleFields) + "}",
      // Keys embedded in longer ones and repeated ones: the first full match of the exact key decides.
      R"("s": {"xx": 5, "x": -, "x": 3, "y":1, "width":1,"height":1,"frame_count":1,"frame_width":1,"frame_height":1,"frames_direction":"vertical"})",
      R"("s": {"x"x": 2, "y":1, "width":1,"height":1,"frame_count":1,"frame_width":1,"frame_height":1,"frames_direction" : "vertical","frames_direction":"horizontal"})",
      R"("s": {"x": --2, "x": 4, "y":1, "width":1,"height":1,"frame_count":1,"frame_width":1,"frame_height":1,"frames_direction":""vertical"})",
      R"("s": {"x" : 007, "y":1, "width":1,"height":1,"frame_count":1,"frame_width":1,"frame_height":1,"frames_direction":"vertical"}, "t": {"x": 1})",
  };
  // Each body is wrapped in the same manifest and must read the same both ways; the trace prints
  // the body when they differ.
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    EXPECT_EQ(referenceDifference(manifestWith(body)), "");
  }
}

// Random edits of a valid manifest: the scanners agree with the patterns on every one.
class ManifestMutator {
 public:
  // A fixed seed makes mt19937 produce the same sequence of edits on every run.
  explicit ManifestMutator(std::uint32_t seed) : random_(seed) {}

  // Applies one to four edits to a copy and stops early once the text reaches 600 characters. This
  // limits growth from repeated stretches and keeps each input small enough for the reference
  // reading.
  std::string mutate(std::string text) {
    const int edits = 1 + static_cast<int>(random_() % 4);
    for (int i = 0; i < edits && text.size() < 600; ++i) {
      // The position may equal the size, so an insert can land at the very end.
      const std::size_t at = text.empty() ? 0 : random_() % (text.size() + 1);
      switch (random_() % 4) {
        case 0:
          text.insert(at, pick(kTokens));
          break;
        case 1:
          // Erases one to six characters; std::string::erase stops at the end if fewer remain.
          if (at < text.size()) text.erase(at, 1 + random_() % 6);
          break;
        case 2:
          // Overwrites one character with the first character of a token, so a quoted key
          // contributes a quote and 4294967296 contributes a 4.
          if (at < text.size()) text[at] = pick(kTokens)[0];
          break;
        default: {
          // Repeat a stretch, which duplicates entries and keys.
          const std::size_t length = std::min<std::size_t>(text.size() - std::min(at, text.size()), random_() % 80);
          text.insert(at, text.substr(at, length));
          break;
        }
      }
    }
    return text;
  }

 private:
  // Structural characters, the exact field keys and direction values, a number too large for 32
  // bits, a complete width pair and a stray letter, so that edits reach each check in the parser.
  static constexpr std::array<const char*, 24> kTokens = {"\"",
                                                          "{",
                                                          "}",
                                                          ":",
                                                          " ",
                                                          "\n",
                                                          "-",
                                                          "7",
                                                          "0",
                                                          ",",
                                                          "\"x\"",
                                                          "\"y\"",
                                                          "\"frame_count\"",
                                                          "\"frame_width\"",
                                                          "\"frame_height\"",
                                                          "\"frames_direction\"",
                                                          "\"horizontal\"",
                                                          "\"vertical\"",
                                                          "\"entries\"",
                                                          "[",
                                                          "\t",
                                                          "4294967296",
                                                          "\"width\": 2",
                                                          "a"};

  std::string pick(const std::array<const char*, 24>& tokens) { return tokens[random_() % tokens.size()]; }

  std::mt19937 random_;
};

// Two valid entries on separate lines, so one edit can break one entry while the other still
// reads.
std::string validManifest() {
  const std::string sword =
      R"("x": 64, "y": 0, "width": 32, "height": 32, "frame_count": 1, "frame_width": 32, "frame_height": 32, "frames_direction": "vertical")";
  return manifestWith(entry("bubble", kBubbleFields) + ",\n  " + entry("sword", sword));
}

TEST(OptionAtlasManifest, MutatedManifestsReadAsThePatternsReadThem) {
  ManifestMutator mutator(20260407);
  const std::string seed = validManifest();
  int differences = 0;
  int parsed = 0;
  // The cases with i divisible by 25, 4000 in all, go through referenceDifference; the other 96000
  // are only parsed.
  for (int i = 0; i < 100000; ++i) {
    const std::string text = mutator.mutate(seed);
    // The regular-expression reading is slow (seconds under the sanitizers): every 25th case is
    // compared with it, every case is parsed (a fault in the scanners shows as a crash or a sanitizer
    // report here).
    if (i % 25 == 0) {
      const std::string difference = referenceDifference(text);
      // Every difference is counted, but the log holds the text of at most the first five.
      if (!difference.empty() && ++differences <= 5) ADD_FAILURE() << difference << " on: " << text;
    } else {
      parsed += parse(text).ok ? 1 : 0;
    }
  }
  EXPECT_EQ(differences, 0);
  // The edits are light enough that many manifests still read: the mutation reaches the field checks.
  EXPECT_GT(parsed, 1000);
}

// Only the scanners run here, not the regular-expression reading, which its header limits to small
// inputs. Each text must finish with the listed result.
TEST(OptionAtlasManifest, HugeAndHostileManifestsEndWithAResult) {
  const std::string megabyte(1 << 20, 'a');
  const std::string spaces(1 << 20, ' ');
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  // The one-megabyte integer comes before the real x, so the first x match is that value. It
  // cannot fit in 32 bits, so the entry counts as missing fields. The key fragments never put a
  // digit after a colon, so x is never found.
  const std::vector<Case> cases = {
      {"a one-megabyte field inside an entry",
       manifestWith(entry("bubble", std::string(kBubbleFields) + ", \"pad\": \"" + megabyte + "\"")), true},
      {"a one-megabyte run of spaces before the fields", manifestWith(entry("bubble", spaces + kBubbleFields)), true},
      {"a one-megabyte sprite name", manifestWith(entry(megabyte, kBubbleFields)), true},
      {"a one-megabyte integer",
       manifestWith(entry("bubble", "\"x\": " + std::string(1 << 20, '9') + ", " + kBubbleFields)), false},
      {"a megabyte of quotes", manifestWith(std::string(1 << 20, '"')), false},
      {"a megabyte of opening braces", "{\"entries\": " + std::string(1 << 20, '{'), false},
      {"a megabyte of nested members", manifestWith([] {
         std::string nested;
         for (int i = 0; i < 100000; ++i) nested += "\"a\":{";
         return nested + std::string(100000, '}');
       }()),
       false},
      {"a megabyte of key fragments",
       manifestWith(entry("bubble",
                          [] {
                            std::string keys;
                            while (keys.size() < (1u << 20)) keys += "\"x\" : \"x\":";
                            return keys;
                          }())),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParseOutcome outcome = parse(c.text);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.error;
  }
}

}  // namespace
}  // namespace quorvantile
