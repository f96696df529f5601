/*
 * Makes a fresh folder under the system's temporary directory for each TempDirectory and removes
 * it with everything in it when the object is destroyed; the free functions read, write and list
 * files by path, usually inside that folder.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvantile::testing_support {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvantile-test-XXXXXX").string();
    // mkdtemp swaps the six X's in place for a unique suffix and creates the folder with mode
    // 0700; if it cannot, the whole test run aborts.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ec;
    // Owner permissions go back on first so that a folder a test made read-only can still be
    // emptied; errors land in ec instead of throwing out of a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

inline void writeWholeFile(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted because directory iteration order is unspecified, so tests can compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quorvantile::testing_support
