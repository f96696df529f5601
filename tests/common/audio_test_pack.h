#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>

#include "audio/audio_cues.h"
#include "common/wav_file.h"

namespace quorvantile::testing_support {

// A sound pack in which each file holds one constant level, so the level of the mixed output tells
// which files sounded and at what gain. Cues last kTestCueSeconds; the music is a 0.5 s loop.
struct AudioTestPack {
  static constexpr int kMusic = 8000;
  static constexpr int kEmitterFire = 1000;  // also the menu navigate and player shot cues
  static constexpr int kField = 2000;        // the menu confirm, ability and pickup cues
  static constexpr int kPlayerHit = 3000;
  static constexpr int kEnemyHit = 4000;
  static constexpr int kEnemyDeath = 5000;
  static constexpr int kBossDeath = 6000;
  static constexpr int countdown(unsigned value) { return 7000 + 300 * static_cast<int>(value); }
  static constexpr double kTestCueSeconds = 0.25;

  static void write(const std::filesystem::path& root) {
    writeConstantWav(root / kBackgroundMusicAssetPath, 0.5, kMusic);
    const std::pair<const char*, int> cues[] = {
        {"emitter_fire.wav", kEmitterFire}, {"player_field_activate.wav", kField}, {"player_hit.wav", kPlayerHit},
        {"enemy_hit.wav", kEnemyHit},       {"enemy_death.wav", kEnemyDeath},      {"boss_death.wav", kBossDeath},
    };
    for (auto [name, level] : cues) {
      writeConstantWav(root / "audio/sfx" / name, kTestCueSeconds, static_cast<std::int16_t>(level));
    }
    for (unsigned value = 0; value < kCountdownSlotCount; ++value) {
      writeConstantWav(root / countdownAudioAssetPath(value), kTestCueSeconds,
                       static_cast<std::int16_t>(countdown(value)));
    }
  }
};

}  // namespace quorvantile::testing_support
