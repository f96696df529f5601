/*
 * Picks the folder assets are loaded from, preferring the executable's directory over the working
 * directory, and falls back to the executable's candidate when neither exists.
 */
#include "asset_root.h"

#include "raylib.h"

namespace quorvantile {

bool assetPathExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::filesystem::path chooseAssetRoot(const std::filesystem::path& executable_directory,
                                      const std::filesystem::path& working_directory) {
  const std::filesystem::path beside_executable = executable_directory / "assets";
  if (assetPathExists(beside_executable)) {
    return beside_executable;
  }
  const std::filesystem::path in_working_directory = working_directory / "assets";
  if (assetPathExists(in_working_directory)) {
    return in_working_directory;
  }
  // With neither folder present, the executable's candidate is returned so that load errors name
  // it. Example: executable directory E, working directory W, assets only in W gives W/assets;
  // none gives E/assets.
  return beside_executable;
}

std::filesystem::path findAssetRoot() {
  std::error_code error;
  // A failed current_path leaves an empty path, so the working-directory candidate becomes the
  // relative "assets".
  const std::filesystem::path working_directory = std::filesystem::current_path(error);
  return chooseAssetRoot(GetApplicationDirectory(), working_directory);
}

}  // namespace quorvantile
