#include "quorvantile/sim/live_game_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace quorvantile {
namespace {

// libstdc++ 11 and later implement the distributions with exactly the algorithms the simulation
// writes out by hand, so on this toolchain they serve as an independent reference.
TEST(LiveGameRandomTest, IntegerDrawsMatchReferenceDistribution) {
  struct Case {
    std::int32_t lo;
    std::int32_t hi;
  };
  for (auto [lo, hi] : {Case{0, 2}, {1, 2}, {0, 5}, {-18, 18}, {228, 288}, {5, 10}, {0, 0}}) {
    std::mt19937 ours(12345u);
    std::mt19937 reference(12345u);
    std::uniform_int_distribution<std::int32_t> distribution(lo, hi);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(drawUniformInt(ours, lo, hi), distribution(reference)) << lo << ".." << hi << " draw " << i;
    }
    EXPECT_EQ(ours(), reference()) << "both generators consumed the same outputs";
  }
}

TEST(LiveGameRandomTest, UnsignedDrawsMatchReferenceDistribution) {
  struct Case {
    std::uint32_t lo;
    std::uint32_t hi;
  };
  for (auto [lo, hi] : {Case{228, 288}, {1, 1}, {0, 4000000000u}, {7, 9}}) {
    std::mt19937 ours(99u);
    std::mt19937 reference(99u);
    std::uniform_int_distribution<std::uint32_t> distribution(lo, hi);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(drawUniformUint(ours, lo, hi), distribution(reference)) << lo << ".." << hi << " draw " << i;
    }
  }
}

TEST(LiveGameRandomTest, FullThirtyTwoBitSpanTakesEachOutputAsItIs) {
  // hi - lo + 1 wraps to 0 here; the draw must neither divide by it nor reject anything.
  std::mt19937 ours(31u);
  std::mt19937 reference(31u);
  std::uniform_int_distribution<std::uint32_t> unsigned_span(0u, 0xFFFFFFFFu);
  std::uniform_int_distribution<std::int32_t> signed_span(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(drawUniformUint(ours, 0u, 0xFFFFFFFFu), unsigned_span(reference)) << i;
    ASSERT_EQ(drawUniformInt(ours, INT32_MIN, INT32_MAX), signed_span(reference)) << i;
  }
  EXPECT_EQ(ours(), reference());
  std::size_t used = 0;
  EXPECT_EQ(drawUniformOffset([&used] { return ++used == 1 ? 0u : 1u; }, 0u), 0u);
  EXPECT_EQ(used, 1u);
}

TEST(LiveGameRandomTest, FloatAndCoinDrawsMatchReferenceDistributions) {
  std::mt19937 ours(7u);
  std::mt19937 reference(7u);
  std::uniform_real_distribution<float> spread(-18.0f, 18.0f);
  std::bernoulli_distribution coin(0.5);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(drawUniformFloat(ours, -18.0f, 18.0f), spread(reference)) << i;
    ASSERT_EQ(drawCoin(ours), coin(reference)) << i;
    ASSERT_EQ(drawCanonicalFloat(ours), (std::generate_canonical<float, 24>(reference))) << i;
  }
}

TEST(LiveGameRandomTest, IntegerDrawRejectsOutputsWhoseLowProductIsBiased) {
  // Range 3: t = (2^32 - 3) mod 3 = 1, so an output of 0 (low half 0) is drawn again; the next
  // output 2^31 gives 3 * 2^31 = 0x1'8000'0000, offset 1.
  struct Case {
    std::vector<std::uint32_t> outputs;
    std::uint32_t range;
    std::uint32_t offset;
    std::size_t used;
  };
  const Case cases[] = {
      {{0u, 0x80000000u}, 3, 1, 2},
      {{0u, 0u, 0xFFFFFFFFu}, 3, 2, 3},
      {{0x55555556u}, 3, 1, 1},      // 3 * 0x55555556 = 0x1'0000'0002: low 2 is not below t
      {{0u}, 1, 0, 1},               // range 1: t = 0, nothing is rejected
      {{1u, 0xC0000000u}, 6, 0, 1},  // low 6 is not below the range: accepted at once
      {{0x55555556u}, 6, 2, 1},      // 6 * x = 0x2'0000'0004: low 4 equals t = 4, accepted
      {{0xAAAAAAABu, 7u}, 6, 0, 2},  // 6 * x = 0x4'0000'0002: low 2 is below t = 4, rejected
  };
  for (const Case& c : cases) {
    std::size_t used = 0;
    auto next = [&] { return c.outputs.at(used++); };
    const std::uint32_t offset = drawUniformOffset(next, c.range);
    EXPECT_EQ(offset, c.offset) << "range " << c.range;
    EXPECT_EQ(used, c.used);
  }
}

TEST(LiveGameRandomTest, FloatDrawFollowsCanonicalTimesSpanPlusLow) {
  std::mt19937 rng(2024u);
  std::mt19937 raw(2024u);
  for (int i = 0; i < 100; ++i) {
    const auto output = static_cast<std::uint32_t>(raw());
    const float canonical = static_cast<float>(output) * 2.3283064e-10f;
    const float expected =
        (canonical >= 1.0f ? 0.99999994f : canonical) * (0.75f * 640.0f - 0.25f * 640.0f) + 0.25f * 640.0f;
    ASSERT_EQ(drawUniformFloat(rng, 0.25f * 640.0f, 0.75f * 640.0f), expected) << i;
  }
}

TEST(LiveGameRandomTest, CanonicalDrawOfOutputsRoundingToTwoToThe32StaysBelowOne) {
  // Outputs from 0xFFFFFF80 up round to 2^32 as a float, so the scaled value is exactly 1 and must
  // be pulled back below 1. Find such an output in the stream of one seed (about one in 2^25).
  std::mt19937 probe(1u);
  std::uint64_t index = 0;
  while (static_cast<std::uint32_t>(probe()) < 0xFFFFFF80u) {
    ++index;
  }
  std::mt19937 rng(1u);
  rng.discard(index);
  EXPECT_EQ(drawCanonicalFloat(rng), 0.99999994f);
  rng.seed(1u);
  rng.discard(index);
  EXPECT_EQ(drawUniformFloat(rng, 0.0f, 2.0f), 0.99999994f * 2.0f);
}

}  // namespace
}  // namespace quorvantile
