#include "platform/device/Random.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

[[nodiscard]] constexpr std::uint64_t rotl(std::uint64_t x, int k) noexcept {
    return (x << k) | (x >> (64 - k));
}

[[nodiscard]] constexpr std::uint64_t splitmix64(std::uint64_t& x) noexcept {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

void Random::reseed(std::uint64_t seed) noexcept {
    seed_ = seed;
    // splitmix64 never yields four zero words, the one state xoshiro cannot leave.
    std::uint64_t x = seed;
    for (auto& word : state_) word = splitmix64(x);
}

std::uint64_t Random::next() noexcept {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

std::uint64_t Random::below(std::uint64_t bound) noexcept {
    // Rejection keeps every value equally likely; the retry chance is under one in 2^32.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = next();
        if (r >= threshold) return r % bound;
    }
}

float Random::range(float min, float max) noexcept {
    if (!(min < max)) {
        if (min == max || std::isnan(min) || std::isnan(max)) return min;
        std::swap(min, max);
    }
    // 24 random bits over 2^24 - 1 steps, so both ends are reachable. The span is taken in double
    // so that [-FLT_MAX, FLT_MAX] does not overflow, and the one explicit fma rounds once the same
    // way everywhere, whether or not a compiler would have fused the multiply and add.
    constexpr double stepCount = double((1u << 24) - 1);
    const double t = double(next() >> 40) / stepCount;
    const double span = double(max) - double(min);
    const float value = float(std::fma(span, t, double(min)));
    return std::clamp(value, min, max);
}

int Random::range(int minInclusive, int maxExclusive) noexcept {
    if (minInclusive == maxExclusive) return minInclusive;
    const auto lo = std::int64_t(minInclusive);
    const auto hi = std::int64_t(maxExclusive);
    if (lo < hi) return int(lo + std::int64_t(below(std::uint64_t(hi - lo))));
    return int(lo - std::int64_t(below(std::uint64_t(lo - hi))));
}

}  // namespace platform
