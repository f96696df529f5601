#pragma once

#include <filesystem>
#include <string_view>

namespace quorvantile {

// The user configuration directory, computed afresh on every call and never created here:
// $XDG_CONFIG_HOME/quorvantile, else $HOME/.config/quorvantile, else ./quorvantile.
std::filesystem::path configDirectoryPath();
std::filesystem::path configFilePath(std::string_view file_name);
std::filesystem::path screenshotDirectoryPath();

}  // namespace quorvantile
