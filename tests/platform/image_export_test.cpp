// Writing images to a disk that fills up: a file that was not written whole is never called written,
// and nothing of it is left behind.

#include "raylib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/file_size_limit.h"
#include "common/temp_directory.h"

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

TEST(ImageExport, AFileTheDiskHasNoRoomForIsRefusedAndRemoved) {
  struct Case {
    const char* name;
    int side;
    rlim_t limit;
    const char* expected;
  };
  // shot.bmp (1,654 bytes) fits the stream's buffer, so its writes all succeed and the disk's refusal
  // shows only when the buffer is flushed; the PNG's one large write fails at once; TGA and JPG write
  // in many small pieces. The roomy limits show the same exports succeed when the disk has space.
  for (const Case& c : {Case{"shot.png", 64, 4096, "refused"},
                        {"shot.png", 64, 1 << 20, "written shot.png"},
                        {"shot.bmp", 20, 1024, "refused"},
                        {"shot.bmp", 20, 1 << 20, "written shot.bmp"},
                        {"shot.tga", 64, 4096, "refused"},
                        {"shot.jpg", 64, 1024, "refused"},
                        {"shot.jpg", 64, 1 << 20, "written shot.jpg"},
                        {"shot.png", 64, 0, "refused"}}) {
    testing_support::TempDirectory folder;
    EXPECT_EQ(exportUnderLimit(folder.path(), c.name, c.side, c.limit), c.expected)
        << c.name << " under a limit of " << c.limit << " bytes";
  }
}

}  // namespace
}  // namespace quorvantile::platform_test
