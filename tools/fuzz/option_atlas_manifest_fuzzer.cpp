// Feeds arbitrary text to the option-sprite manifest reader. Besides the sanitizers' own checks it
// requires that a failed read carries an error text, and, on inputs small enough for the standard
// library's backtracking matcher, that the reader gives exactly the result of the regular-expression
// reading the format is defined by.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "manifest_reference.h"
#include "option_atlas_manifest.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "manifest fuzzer: %s\n", what);
  std::abort();
}

bool sameSprite(const quorvantile::NamedAtlasSprite& a, const quorvantile::NamedAtlasSprite& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.frame_count == b.frame_count &&
         a.frame_width == b.frame_width && a.frame_height == b.frame_height && a.frame_direction == b.frame_direction;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvantile;
  const std::string text(reinterpret_cast<const char*>(data), size);
  NamedAtlasSpriteTable entries;
  std::string error;
  const bool ok = parseOptionAtlasManifest(text, entries, error);
  if (!ok && error.empty()) fail("failed without an error text");
  if (ok && entries.empty()) fail("succeeded without a sprite");
  // The matcher recurses per character; a few kilobytes stay well within the stack.
  if (size > 4096) return 0;
  NamedAtlasSpriteTable expected;
  std::string expected_error;
  const bool expected_ok = render_test::referenceParseManifest(text, expected, expected_error);
  if (ok != expected_ok) fail("result differs from the patterns'");
  if (!ok) {
    if (error != expected_error) fail("error text differs from the patterns'");
    return 0;
  }
  if (entries.size() != expected.size()) fail("sprite count differs from the patterns'");
  for (const auto& [name, sprite] : expected) {
    const auto found = entries.find(name);
    if (found == entries.end() || !sameSprite(found->second, sprite)) fail("a sprite differs from the patterns'");
  }
  return 0;
}
