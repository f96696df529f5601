#pragma once

// The manifest reading written with the standard library's regular expressions, as the format is
// defined: a brace scan for the entries object, then one pattern for the members and one per field.
// The backtracking matcher recurses per character, so this is only safe on small inputs; the tests
// compare the hand-written scanners with it there.

#include <regex>
#include <stdexcept>
#include <string>

#include "option_atlas_manifest.h"

namespace quorvantile::render_test {

inline bool referenceParseManifest(const std::string& text, NamedAtlasSpriteTable& out, std::string& error) {
  out.clear();
  const std::size_t key = text.find("\"entries\"");
  if (key == std::string::npos) {
    error = "option atlas manifest missing entries object";
    return false;
  }
  const std::size_t open = text.find('{', key);
  if (open == std::string::npos) {
    error = "option atlas manifest has malformed entries object";
    return false;
  }
  int depth = 0;
  std::size_t close = std::string::npos;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) {
      close = i;
      break;
    }
  }
  if (close == std::string::npos || close == open + 1) {
    error = "option atlas manifest has empty or malformed entries object";
    return false;
  }
  const std::string body = text.substr(open + 1, close - open - 1);

  static const std::regex member(R"re("([^"]+)"\s*:\s*\{([^{}]*)\})re");
  static const char* const kIntegerKeys[] = {"x", "y", "width", "height", "frame_count", "frame_width", "frame_height"};
  static const std::vector<std::regex> integer_patterns = [] {
    std::vector<std::regex> patterns;
    for (const char* name : kIntegerKeys) patterns.emplace_back(std::string("\"") + name + R"re("\s*:\s*(-?\d+))re");
    return patterns;
  }();
  static const std::regex direction_pattern(R"re("frames_direction"\s*:\s*"([^"]+)")re");

  for (auto it = std::sregex_iterator(body.begin(), body.end(), member); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    const std::string fields = (*it)[2].str();
    const std::string missing = "option atlas manifest entry is missing required fields: " + name;
    NamedAtlasSprite sprite;
    std::int32_t* const targets[] = {&sprite.x,           &sprite.y,           &sprite.width,       &sprite.height,
                                     &sprite.frame_count, &sprite.frame_width, &sprite.frame_height};
    for (std::size_t k = 0; k < integer_patterns.size(); ++k) {
      std::smatch match;
      if (!std::regex_search(fields, match, integer_patterns[k])) {
        error = missing;
        return false;
      }
      try {
        *targets[k] = std::stoi(match[1].str());
      } catch (const std::out_of_range&) {
        // A value beyond 32 bits counts as a key that could not be read.
        error = missing;
        return false;
      }
    }
    std::smatch direction;
    if (!std::regex_search(fields, direction, direction_pattern)) {
      error = missing;
      return false;
    }
    if (direction[1] == "horizontal") {
      sprite.frame_direction = AtlasFrameDirection::Horizontal;
    } else if (direction[1] == "vertical") {
      sprite.frame_direction = AtlasFrameDirection::Vertical;
    } else {
      error = "option atlas manifest entry has unsupported frames_direction: " + name;
      return false;
    }
    if (sprite.frame_count < 1 || sprite.frame_width < 1 || sprite.frame_height < 1) {
      error = "option atlas manifest entry has invalid frame geometry: " + name;
      return false;
    }
    out.try_emplace(name, sprite);
  }
  if (out.empty()) {
    error = "option atlas manifest did not produce any sprites";
    return false;
  }
  return true;
}

}  // namespace quorvantile::render_test
