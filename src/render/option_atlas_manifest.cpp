#include "option_atlas_manifest.h"

#include <charconv>
#include <optional>

namespace quorvantile {

namespace {

// The white space of the patterns' \s in the "C" locale.
bool isPatternSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && isPatternSpace(text[at])) {
    ++at;
  }
  return at;
}

// At `at`: optional spaces, a colon, optional spaces. Returns the position after them, or npos.
std::size_t skipColon(std::string_view text, std::size_t at) {
  at = skipSpaces(text, at);
  if (at >= text.size() || text[at] != ':') {
    return std::string_view::npos;
  }
  return skipSpaces(text, at + 1);
}

// At `at`: a double quote, one or more other characters, a double quote. Returns the text between
// the quotes and moves `at` past the closing quote.
std::optional<std::string_view> quotedText(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') {
    return std::nullopt;
  }
  const std::size_t close = text.find('"', at + 1);
  if (close == std::string_view::npos || close == at + 1) {
    return std::nullopt;
  }
  const std::string_view inner = text.substr(at + 1, close - at - 1);
  at = close + 1;
  return inner;
}

// One member `"name" : { fields }` whose object holds no brace.
struct ManifestMember {
  std::string_view name;
  std::string_view fields;
  std::size_t end = 0;  // just past the closing brace
};

// The member that would match starting exactly at `at`, if any.
std::optional<ManifestMember> memberAt(std::string_view body, std::size_t at) {
  std::size_t cursor = at;
  const std::optional<std::string_view> name = quotedText(body, cursor);
  if (!name) {
    return std::nullopt;
  }
  cursor = skipColon(body, cursor);
  if (cursor == std::string_view::npos || cursor >= body.size() || body[cursor] != '{') {
    return std::nullopt;
  }
  const std::size_t close = body.find_first_of("{}", cursor + 1);
  if (close == std::string_view::npos || body[close] != '}') {
    return std::nullopt;
  }
  return ManifestMember{*name, body.substr(cursor + 1, close - cursor - 1), close + 1};
}

// The leftmost member starting at or after `from`. Each candidate start is a double quote; a
// candidate that fails cannot share its name, colon or object scan with a later one, so the whole
// walk over a body is linear.
std::optional<ManifestMember> nextMember(std::string_view body, std::size_t from) {
  for (std::size_t at = body.find('"', from); at != std::string_view::npos; at = body.find('"', at + 1)) {
    if (std::optional<ManifestMember> member = memberAt(body, at)) {
      return member;
    }
  }
  return std::nullopt;
}

// The position just past `:` and its spaces after the first `"key"` that is followed by them and by
// something `accepts` at that point. Returns the accepted value of that first such occurrence.
template <typename Value, typename Accept>
std::optional<Value> firstKeyedValue(std::string_view fields, std::string_view key, Accept accept) {
  // Built by appending: GCC's Release build takes a literal inserted in front of a string for an
  // overlapping copy (-Wrestrict).
  std::string quoted_key(1, '"');
  quoted_key.append(key).push_back('"');
  for (std::size_t at = fields.find(quoted_key); at != std::string_view::npos; at = fields.find(quoted_key, at + 1)) {
    const std::size_t value_at = skipColon(fields, at + quoted_key.size());
    if (value_at == std::string_view::npos) {
      continue;
    }
    if (std::optional<Value> value = accept(fields, value_at)) {
      return value;
    }
  }
  return std::nullopt;
}

// The text of an integer (optional minus, one or more digits) starting at `at`.
std::optional<std::string_view> integerText(std::string_view text, std::size_t at) {
  std::size_t end = at;
  if (end < text.size() && text[end] == '-') {
    ++end;
  }
  const std::size_t digits = end;
  while (end < text.size() && isDigit(text[end])) {
    ++end;
  }
  if (end == digits) {
    return std::nullopt;
  }
  return text.substr(at, end - at);
}

// The first `"key": <integer>` of the fields, as a 32-bit value. The first match decides: when its
// digits do not fit 32 bits the key counts as missing.
std::optional<std::int32_t> integerField(std::string_view fields, std::string_view key) {
  const std::optional<std::string_view> digits = firstKeyedValue<std::string_view>(
      fields, key, [](std::string_view text, std::size_t at) { return integerText(text, at); });
  if (!digits) {
    return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
  if (error != std::errc{} || end != digits->data() + digits->size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string_view> stringField(std::string_view fields, std::string_view key) {
  return firstKeyedValue<std::string_view>(fields, key,
                                           [](std::string_view text, std::size_t at) { return quotedText(text, at); });
}

// The text strictly inside the object that starts at `open`, or nothing when the braces from there
// never balance. Braces inside strings count too.
std::optional<std::string_view> balancedObjectBody(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  for (std::size_t at = open; at < text.size(); ++at) {
    if (text[at] == '{') {
      ++depth;
    } else if (text[at] == '}') {
      --depth;
      if (depth == 0) {
        return text.substr(open + 1, at - open - 1);
      }
    }
  }
  return std::nullopt;
}

bool fail(std::string& out_error, std::string message) {
  out_error = std::move(message);
  return false;
}

// Reads one member's fields; false with the message naming the sprite on a fault.
bool readSprite(const ManifestMember& member, NamedAtlasSprite& sprite, std::string& out_error) {
  const std::string name(member.name);
  std::int32_t* const integers[] = {&sprite.x,           &sprite.y,           &sprite.width,       &sprite.height,
                                    &sprite.frame_count, &sprite.frame_width, &sprite.frame_height};
  constexpr std::string_view kIntegerKeys[] = {"x",           "y",           "width",       "height",
                                               "frame_count", "frame_width", "frame_height"};
  for (std::size_t i = 0; i < std::size(kIntegerKeys); ++i) {
    const std::optional<std::int32_t> value = integerField(member.fields, kIntegerKeys[i]);
    if (!value) {
      return fail(out_error, "option atlas manifest entry is missing required fields: " + name);
    }
    *integers[i] = *value;
  }
  const std::optional<std::string_view> direction = stringField(member.fields, "frames_direction");
  if (!direction) {
    return fail(out_error, "option atlas manifest entry is missing required fields: " + name);
  }
  if (*direction == "horizontal") {
    sprite.frame_direction = AtlasFrameDirection::Horizontal;
  } else if (*direction == "vertical") {
    sprite.frame_direction = AtlasFrameDirection::Vertical;
  } else {
    return fail(out_error, "option atlas manifest entry has unsupported frames_direction: " + name);
  }
  if (sprite.frame_count < 1 || sprite.frame_width < 1 || sprite.frame_height < 1) {
    return fail(out_error, "option atlas manifest entry has invalid frame geometry: " + name);
  }
  return true;
}

}  // namespace

bool parseOptionAtlasManifest(std::string_view text, NamedAtlasSpriteTable& out_entries, std::string& out_error) {
  out_entries.clear();
  const std::size_t key = text.find("\"entries\"");
  if (key == std::string_view::npos) {
    return fail(out_error, "option atlas manifest missing entries object");
  }
  const std::size_t open = text.find('{', key);
  if (open == std::string_view::npos) {
    return fail(out_error, "option atlas manifest has malformed entries object");
  }
  const std::optional<std::string_view> body = balancedObjectBody(text, open);
  if (!body || body->empty()) {
    return fail(out_error, "option atlas manifest has empty or malformed entries object");
  }
  for (std::optional<ManifestMember> member = nextMember(*body, 0); member; member = nextMember(*body, member->end)) {
    NamedAtlasSprite sprite;
    if (!readSprite(*member, sprite, out_error)) {
      return false;
    }
    out_entries.try_emplace(std::string(member->name), sprite);
  }
  if (out_entries.empty()) {
    return fail(out_error, "option atlas manifest did not produce any sprites");
  }
  return true;
}

}  // namespace quorvantile
