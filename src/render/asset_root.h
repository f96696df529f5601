#pragma once

// Where the asset pack (sprite atlases, meter skins, sounds) is read from: "assets" beside the
// executable, else "assets" in the working directory, else the executable's candidate anyway, so
// that each loader reports its own missing files.

#include <filesystem>

namespace quorvantile {

// Whether anything (of any file type) is at the path; an error reading it counts as absent.
bool assetPathExists(const std::filesystem::path& path);

std::filesystem::path chooseAssetRoot(const std::filesystem::path& executable_directory,
                                      const std::filesystem::path& working_directory);

// The asset root of this process (raylib's application directory and the current directory).
std::filesystem::path findAssetRoot();

}  // namespace quorvantile
