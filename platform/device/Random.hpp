#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The game's random number source. The generator (xoshiro256**, seeded through splitmix64) and
// the mapping to ranges are our own, so a seed gives the same blinks and scrub paths on every
// platform and standard library; std::uniform_*_distribution would not.
class Random {
  public:
    explicit Random(std::uint64_t seed) noexcept { reseed(seed); }

    void reseed(std::uint64_t seed) noexcept;
    [[nodiscard]] std::uint64_t seed() const noexcept { return seed_; }

    // Uniform in [min, max], both ends included; bounds given the wrong way round are swapped.
    [[nodiscard]] float range(float min, float max) noexcept;

    // Uniform in [minInclusive, maxExclusive); an empty range returns minInclusive. Bounds the
    // wrong way round keep their roles: range(5, 2) gives 3, 4 or 5.
    [[nodiscard]] int range(int minInclusive, int maxExclusive) noexcept;

    // The raw 64-bit output, for callers that build their own mapping.
    [[nodiscard]] std::uint64_t next() noexcept;

  private:
    [[nodiscard]] std::uint64_t below(std::uint64_t bound) noexcept;

    std::array<std::uint64_t, 4> state_{};
    std::uint64_t seed_ = 0;
};

}  // namespace platform
