#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvantile {

// White space as the settings files and the profile understand it:
// space, horizontal tab, line feed, vertical tab, form feed, carriage return.
bool isSettingsWhitespace(char c);

// The text without leading and trailing white space.
std::string_view trimmedView(std::string_view text);
std::string trimmed(std::string_view text);

// User-typed names (keys, actions, buttons, settings keys) compare in this form:
// lower-cased, with every space, hyphen and underscore removed.
std::string normalizedName(std::string_view text);

// One "key=value" line of a settings file: the key is the text before the first "=", trimmed and
// normalised; the value is the text after it, trimmed. A line that is blank, holds no "=", or whose
// first character after leading white space is "#" (a comment) gives none.
struct SettingsLine {
  std::string key;
  std::string_view value;  // a view into the line given
};
std::optional<SettingsLine> parseSettingsLine(std::string_view line);

}  // namespace quorvantile
