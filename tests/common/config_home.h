#pragma once

#include <filesystem>
#include <string_view>

#include "common/scoped_environment.h"
#include "common/temp_directory.h"

namespace quorvantile::testing_support {

// A fresh, empty configuration home: a temporary directory that XDG_CONFIG_HOME names for the life
// of the object, so the client keeps its files in a "quorvantile" directory inside it.
class TemporaryConfigHome {
 public:
  const std::filesystem::path& path() const { return home_.path(); }
  std::filesystem::path configDirectory() const { return home_.path() / "quorvantile"; }
  std::filesystem::path file(std::string_view name) const { return configDirectory() / name; }

 private:
  TempDirectory home_;
  ScopedEnvironment xdg_{"XDG_CONFIG_HOME", home_.path().c_str()};
};

}  // namespace quorvantile::testing_support
