#pragma once

// Screenshots a test keeps for a look after it ends, in the build tree's test-artifacts folder; the test
// targets that keep any define QV_TEST_ARTIFACT_DIR.

#include <filesystem>
#include <string>

#include "raylib.h"

namespace quorvantile::testing_support {

// Writes the image there under `file_name`; false when it could not be written.
inline bool keepScreenshot(const Image& image, const std::string& file_name) {
  const std::filesystem::path directory = QV_TEST_ARTIFACT_DIR;
  std::filesystem::create_directories(directory);
  return ExportImage(image, (directory / file_name).c_str());
}

}  // namespace quorvantile::testing_support
