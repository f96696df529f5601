#pragma once

// The built-in SDL game-controller mappings for pads SDL does not know by itself, looked up by a
// typed name: the name is normalised (lower-cased, spaces, hyphens and underscores removed) and
// compared with each preset's aliases in table order.

#include <optional>
#include <string_view>

namespace quorvantile {

// The mapping line of the preset with this name, character for character as SDL takes it.
std::optional<std::string_view> builtInMappingPreset(std::string_view name);

// The preset loaded at every start.
inline constexpr std::string_view kStartupMappingPreset = "innex_snes";

}  // namespace quorvantile
