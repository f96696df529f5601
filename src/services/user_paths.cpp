/*
 * Builds the configuration directory, config-file and screenshot paths from the environment,
 * creating nothing on disk.
 */
#include "user_paths.h"

#include <cstdlib>

namespace quorvantile {
namespace {

constexpr std::string_view kConfigDirectoryName = "quorvantile";

// An unset or an empty variable both count as absent, so an empty XDG_CONFIG_HOME falls through to
// HOME.
const char* nonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && value[0] != '\0') ? value : nullptr;
}

}  // namespace

std::filesystem::path configDirectoryPath() {
  if (const char* xdg = nonEmptyEnvironment("XDG_CONFIG_HOME")) {
    return std::filesystem::path(xdg) / kConfigDirectoryName;
  }
  if (const char* home = nonEmptyEnvironment("HOME")) {
    return std::filesystem::path(home) / ".config" / kConfigDirectoryName;
  }
  // With neither variable set, the path is relative and resolves against the current working
  // directory.
  return std::filesystem::path(kConfigDirectoryName);
}

std::filesystem::path configFilePath(std::string_view file_name) { return configDirectoryPath() / file_name; }

std::filesystem::path screenshotDirectoryPath() { return configDirectoryPath() / "screenshots"; }

}  // namespace quorvantile
