#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace quorvantile::testing_support {

// Writes a 16-bit PCM WAV file holding `seconds` of the constant sample `level` on every channel:
// a sound whose level in the mixed output tells exactly which file played and at what gain.
inline void writeConstantWav(const std::filesystem::path& path, double seconds, std::int16_t level, int channels = 2,
                             int rate = 44100) {
  std::filesystem::create_directories(path.parent_path());
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data_bytes = frames * static_cast<std::uint32_t>(channels) * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(data_bytes);
  for (std::uint32_t i = 0; i < frames * static_cast<std::uint32_t>(channels); ++i) {
    out.write(reinterpret_cast<const char*>(&level), 2);
  }
}

}  // namespace quorvantile::testing_support
