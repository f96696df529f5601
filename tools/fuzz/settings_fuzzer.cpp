// Feeds arbitrary bytes to one settings loader as the file on disk, then saves what loaded and loads
// that again. Built once per store (QV_FUZZ_SETTINGS_STORE names it). Besides the sanitizers' own
// checks it requires that a failed load carries an error text, that a save of a loaded state succeeds
// and writes what the store's format says, and that loading the saved file gives a state that saves
// to the same bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "audio/audio_settings.h"
#include "client_profile.h"
#include "debug_settings.h"
#include "input_config.h"
#include "user_paths.h"

namespace {

using namespace quorvantile;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "settings fuzzer: %s\n", what);
  std::abort();
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// One store behind one shape: a state with its defaults, load, save and the text a save writes. Outside
// the anonymous namespace, since each build uses one of them.
namespace fuzz_stores {

using namespace quorvantile;

struct DebugSettingsFile {
  using State = DebugSettingsSnapshot;
  static constexpr const char* kName = "debug_settings.cfg";
  static State defaults() { return {}; }
  static bool load(const std::filesystem::path& path, State& state, std::string& error) {
    return DebugSettingsStore{}.load(path, state, error);
  }
  static bool save(const std::filesystem::path& path, const State& state, std::string& error) {
    return DebugSettingsStore{}.save(path, state, error);
  }
  static std::string format(const State& state) { return formatDebugSettings(state); }
};

struct InputConfigFile {
  using State = InputConfigSnapshot;
  static constexpr const char* kName = "input_config.txt";
  static State defaults() {
    return captureInputConfigSnapshot(ControlMap(), ControlMap(true), defaultPlayerTwoGamepadConfig(),
                                      kDefaultPlayerPrimaryShot);
  }
  static bool load(const std::filesystem::path& path, State& state, std::string& error) {
    return InputConfigStore{}.load(path, state, error);
  }
  static bool save(const std::filesystem::path& path, const State& state, std::string& error) {
    return InputConfigStore{}.save(path, state, error);
  }
  static std::string format(const State& state) { return formatInputConfig(state); }
};

struct AudioSettingsFile {
  using State = AudioMixSnapshot;
  static constexpr const char* kName = "audio_settings.cfg";
  static State defaults() { return {}; }
  static bool load(const std::filesystem::path& path, State& state, std::string& error) {
    return AudioSettingsStore{}.load(path, state, error);
  }
  static bool save(const std::filesystem::path& path, const State& state, std::string& error) {
    return AudioSettingsStore{}.save(path, state, error);
  }
  static std::string format(const State& state) { return formatAudioSettings(state); }
};

// The profile lives at its one path in the configuration directory, which the fuzzer points at a
// folder of its own.
struct ProfileFile {
  using State = ClientProfile;
  static constexpr const char* kName = "profile.txt";
  static State defaults() {
    ClientProfile profile;
    profile.setNickname("pilot");
    return profile;
  }
  static bool load(const std::filesystem::path& path, State& state, std::string& error) {
    if (path != profileFilePath()) {
      std::filesystem::copy_file(path, profileFilePath(), std::filesystem::copy_options::overwrite_existing);
    }
    return state.load(error);
  }
  static bool save(const std::filesystem::path& path, const State& state, std::string& error) {
    if (!state.save(error)) {
      return false;
    }
    if (path != profileFilePath()) {
      std::filesystem::copy_file(profileFilePath(), path, std::filesystem::copy_options::overwrite_existing);
    }
    return true;
  }
  static std::string format(const State& state) { return formatProfile(state.nickname()); }
};

}  // namespace fuzz_stores

namespace {

#define QV_STORE_DebugSettings DebugSettingsFile
#define QV_STORE_InputConfig InputConfigFile
#define QV_STORE_AudioSettings AudioSettingsFile
#define QV_STORE_Profile ProfileFile
#define QV_STORE_OF(name) QV_STORE_##name
#define QV_STORE(name) QV_STORE_OF(name)
using Store = fuzz_stores::QV_STORE(QV_FUZZ_SETTINGS_STORE);

const std::filesystem::path& folder() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvantile-settings-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("no temporary folder");
    // The configuration directory (for the profile) is inside it.
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    std::filesystem::create_directories(configDirectoryPath());
    return std::filesystem::path(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path saved = folder() / "saved";
  const std::filesystem::path written = configFilePath(Store::kName);
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Store::State state = Store::defaults();
  std::string error;
  if (!Store::load(written, state, error)) {
    if (error.empty()) fail("a load failed without an error text");
    return 0;
  }
  if (!Store::save(saved, state, error)) fail("the save of a loaded state failed");
  const std::string text = readFile(saved);
  if (text != Store::format(state)) fail("the save wrote other than the format");
  Store::State again = Store::defaults();
  if (!Store::load(saved, again, error)) fail("the saved file does not load");
  if (Store::format(again) != text) fail("the saved file loads to a state that saves otherwise");
  return 0;
}
