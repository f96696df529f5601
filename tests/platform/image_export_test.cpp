// Writing images to a disk that fills up: a file that was not written whole is never called written,
// nothing of it is left behind, and an image that was there before stays whole.

#include "raylib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_size_limit.h"
#include "common/temp_directory.h"

using quorvantile::testing_support::readWholeFile;
using quorvantile::testing_support::TempDirectory;

namespace quorvantile::platform_test {
namespace {

// An image of noise, which no encoder squeezes much: its file is about as large as its pixels.
Image noiseImage(int side) {
  Image image = GenImageColor(side, side, BLACK);
  auto* bytes = static_cast<unsigned char*>(image.data);
  std::uint32_t state = 12345u;
  for (int i = 0; i < side * side * 4; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<unsigned char>(state >> 24);
  }
  return image;
}

// What one export in a child process under a file-size limit answered, and which files it left.
std::string exportUnderLimit(const std::filesystem::path& folder, const std::string& name, int side, rlim_t limit) {
  const std::optional<std::string> report = testing_support::runInChildProcess([&] {
    Image image = noiseImage(side);
    testing_support::limitFileSize(limit);
    const bool written = ExportImage(image, (folder / name).c_str());
    UnloadImage(image);
    std::string result = written ? "written" : "refused";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      result += " " + entry.path().filename().string();
    }
    return result;
  });
  return report.value_or("the child process failed");
}

// Exports the image to `path` and frees it; the file's bytes, or "" when the export failed.
std::string exportedBytes(Image image, const std::filesystem::path& path) {
  const bool written = ExportImage(image, path.c_str());
  UnloadImage(image);
  return written ? readWholeFile(path) : "";
}

TEST(ImageExport, AFileTheDiskHasNoRoomForIsRefusedAndRemovedAndTheImageThereBeforeStaysWhole) {
  struct Case {
    const char* name;
    int side;
    rlim_t limit;
    const char* expected;
  };
  // shot.bmp (1,654 bytes) fits the bytes held back before a write, so its writes all succeed and the
  // disk's refusal shows only when they are written at the end; the PNG's one large write fails at
  // once, after part of it reached the disk; TGA and JPG write in many small pieces. The roomy limits
  // show the same exports succeed when the disk has space.
  for (const Case& c : {Case{"shot.png", 64, 4096, "refused"},
                        {"shot.png", 64, 1 << 20, "written shot.png"},
                        {"shot.bmp", 20, 1024, "refused"},
                        {"shot.bmp", 20, 1 << 20, "written shot.bmp"},
                        {"shot.tga", 64, 4096, "refused"},
                        {"shot.jpg", 64, 1024, "refused"},
                        {"shot.jpg", 64, 1 << 20, "written shot.jpg"},
                        {"shot.png", 64, 0, "refused"}}) {
    // What the export writes when nothing is in its way.
    TempDirectory elsewhere;
    const std::string new_bytes = exportedBytes(noiseImage(c.side), elsewhere.path() / c.name);
    ASSERT_FALSE(new_bytes.empty()) << c.name;
    const bool written = std::string_view(c.expected).starts_with("written");
    // Onto a name that is free, and onto one an earlier image holds: a refused export leaves that image.
    for (const bool earlier : {false, true}) {
      TempDirectory folder;
      const std::filesystem::path path = folder.path() / c.name;
      const std::string earlier_bytes = earlier ? exportedBytes(GenImageColor(16, 16, RED), path) : "";
      ASSERT_EQ(earlier, !earlier_bytes.empty()) << c.name;
      const std::string expected = c.expected + std::string(earlier && !written ? " " + path.filename().string() : "");
      const std::string label = std::string(c.name) + " under a limit of " + std::to_string(c.limit) + " bytes" +
                                (earlier ? ", over an earlier image" : "");
      EXPECT_EQ(exportUnderLimit(folder.path(), c.name, c.side, c.limit), expected) << label;
      // Compared whole, not printed: the bytes of an image say nothing on a failure.
      EXPECT_TRUE(readWholeFile(path) == (written ? new_bytes : earlier_bytes)) << label;
    }
  }
}

}  // namespace
}  // namespace quorvantile::platform_test
