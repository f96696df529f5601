/*
 * Shared text helpers for the settings parsers: trimming, name normalisation and splitting a
 * key=value line.
 */
#include "text_rules.h"

namespace quorvantile {

bool isSettingsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmedView(std::string_view text) {
  while (!text.empty() && isSettingsWhitespace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSettingsWhitespace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string trimmed(std::string_view text) { return std::string(trimmedView(text)); }

// Only ASCII A to Z are lowered; every other byte, non-ASCII included, passes through unchanged.
std::string normalizedName(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' || c == '-' || c == '_') {
      continue;
    }
    result.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return result;
}

std::optional<SettingsLine> parseSettingsLine(std::string_view line) {
  line = trimmedView(line);
  if (line.empty() || line.front() == '#') {
    return std::nullopt;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  // Splits at the first '=', so " Move-Left = a = b " gives key "moveleft" and value "a = b"; an
  // empty key or value is still returned.
  return SettingsLine{normalizedName(trimmedView(line.substr(0, equals))), trimmedView(line.substr(equals + 1))};
}

}  // namespace quorvantile
