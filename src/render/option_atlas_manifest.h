#pragma once

// The option-sprite sheet's manifest, "atlas.json": a small subset of JSON naming each sprite of the
// sheet with its rectangle and animation frames. Only the object under the first "entries" key is
// read, and only the fields below; everything else in the file is ignored.
//
// The reading rules are those of three patterns (a member `"name": { ... }` without nested braces, an
// integer field `"key": -12`, a string field `"key": "text"`), matched by hand-written scanners: a
// backtracking regular-expression engine recurses once per character of a field text, so a manifest
// with one very long entry would exhaust the stack. The scanners run in linear time and constant
// stack on any input.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvantile {

// How the animation frames of one sprite follow each other in the sheet.
enum class AtlasFrameDirection : std::uint8_t {
  Horizontal = 0,
  Vertical = 1
};

// One manifest entry: frame 0 at (x, y), each frame frame_width by frame_height. The whole strip's
// width and height are kept but not used for drawing.
struct NamedAtlasSprite {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t frame_count = 1;
  std::int32_t frame_width = 0;
  std::int32_t frame_height = 0;
  AtlasFrameDirection frame_direction = AtlasFrameDirection::Horizontal;
};

// Sprite names are looked up by string view, without building a string per lookup.
struct SpriteNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using NamedAtlasSpriteTable = std::unordered_map<std::string, NamedAtlasSprite, SpriteNameHash, std::equal_to<>>;

// Parses a manifest into `out_entries` (cleared first). On the first fault returns false with its
// message in `out_error` and leaves `out_entries` holding whatever was accepted before it; callers
// discard the table then. A later entry with a name already read is ignored.
bool parseOptionAtlasManifest(std::string_view text, NamedAtlasSpriteTable& out_entries, std::string& out_error);

}  // namespace quorvantile
