#include "state_dump_files.h"

#include <cstring>
#include <ctime>
#include <system_error>

#include "replacement_file.h"

namespace quorvantile {

std::string dumpTimestampString() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%Y%m%d_%H%M%S", &local);
  return text;
}

DumpFileResult writeStateDumpFile(const std::filesystem::path& directory, std::string_view stamp,
                                  std::string_view prefix, std::uint32_t arena_id, const LiveGameState& sim,
                                  std::string_view source) {
  DumpFileResult result;
  std::string name(stamp);
  name += "_";
  name += prefix;
  name += "_arena" + std::to_string(arena_id) + "_frame" + std::to_string(sim.simulationFrame()) + ".txt";
  result.path = directory / name;
  std::error_code created;
  std::filesystem::create_directories(directory, created);
  if (created) {
    result.error = "cannot create " + directory.string() + ": " + created.message();
    return result;
  }
  // Each dump has a name of its own, so what a killed client left of one goes at the next dump.
  removeLeftoversOfExtension(directory, ".txt");
  // Not synced: a dump is written in the middle of a match, where a wait for the disk would hold up the
  // frame, and a power cut could take only the diagnostic itself.
  ReplacementFile file(result.path, Durability::Unsynced);
  if (!file.isOpen()) {
    result.error = "cannot open " + result.path.string() + ": " + std::strerror(file.error());
    return result;
  }
  const std::string header = "arena_id=" + std::to_string(arena_id) + " source=" + std::string(source) + "\n";
  // A cut dump would pass for a whole one in a later comparison: only a whole one takes the name.
  if (!file.write(header) || !file.write(sim.deterministicStateDump()) || !file.write("\n") || !file.commit()) {
    result.error = "cannot write " + result.path.string() + ": " + std::strerror(file.error());
  }
  return result;
}

std::filesystem::path freshScreenshotPath(const std::filesystem::path& directory, std::string_view stamp) {
  removeLeftoversOfExtension(directory, ".png");
  std::filesystem::path path = directory / (std::string(stamp) + ".png");
  for (int copy = 2; std::filesystem::exists(path); ++copy) {
    path = directory / (std::string(stamp) + "_" + std::to_string(copy) + ".png");
  }
  return path;
}

}  // namespace quorvantile
