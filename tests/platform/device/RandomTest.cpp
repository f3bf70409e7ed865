/*
 * Random is checked as a repeatable generator: fixed numbers for a seed, the same sequence after
 * reseeding, and the limits of both range overloads. Float ranges may return either bound, while
 * int ranges leave out the second one. Every generator has a fixed seed, so the statistical checks
 * give the same result on each run.
 */
#include "platform/device/Random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <map>
#include <string>

namespace platform {
namespace {

// Scripts and recorded traces depend on these exact numbers for a seed, on every platform. They
// come from a separate implementation of xoshiro256** seeded through splitmix64.
TEST(Random, SeedGivesTheSameNumbersEverywhere) {
    Random raw(1);
    EXPECT_EQ(raw.next(), 0xb3f2af6d0fc710c5ULL);
    EXPECT_EQ(raw.next(), 0x853b559647364ceaULL);
    EXPECT_EQ(raw.next(), 0x92f89756082a4514ULL);

    Random ints(7);
    for (const int expected : {4, 4, 8, 4, 4, 1, 6, 6}) EXPECT_EQ(ints.range(0, 10), expected);

    // Seeded anew, so these values do not depend on how many numbers the ints drew. The first
    // float lies 0.70 of the way from -1 to 3, yet the first int of 0 to 10 is 4, so the two
    // overloads map their draws differently.
    Random floats(7);
    for (const float expected :
         {1.802305817604065f, 0.11500484496355057f, 2.3585100173950195f, 2.924391031265259f}) {
        // Exact comparison is meant: a rounding difference between platforms would already break
        // recorded traces.
        EXPECT_EQ(floats.range(-1.0f, 3.0f), expected);
    }
}

TEST(Random, SameSeedRepeatsAndReseedStartsOver) {
    Random a(42), b(42), other(43);
    std::array<float, 64> first{};
    bool differs = false;
    for (float& value : first) {
        value = a.range(0.0f, 1.0f);
        EXPECT_EQ(value, b.range(0.0f, 1.0f));
        // One difference in 64 draws is enough, since two seeds may agree by chance now and then.
        differs |= value != other.range(0.0f, 1.0f);
        EXPECT_EQ(a.range(-50, 50), b.range(-50, 50));
        (void)other.range(-50, 50);
    }
    EXPECT_TRUE(differs) << "seeds 42 and 43 gave the same numbers";

    a.reseed(42);
    EXPECT_EQ(a.seed(), 42u);
    // The int draws are repeated and thrown away because they also advance the generator; without
    // them the floats would come from other places in the sequence.
    for (const float value : first) {
        EXPECT_EQ(a.range(0.0f, 1.0f), value);
        (void)a.range(-50, 50);
    }
}

TEST(Random, FloatRangeStaysInsideItsBounds) {
    struct Case {
        float min, max;
    };
    // The width of the largest span overflows a float to infinity, and near 1e6 floats are 0.0625
    // apart, so the last row has only its two bounds to choose from.
    const Case cases[] = {
        {0.0f, 1.0f},        {-5.0f, 5.0f},          {2.5f, 2.5f},           {3.0f, -3.0f},
        {-FLT_MAX, FLT_MAX}, {1e-7f, 1.0000001e-7f}, {1e6f, 1e6f + 0.0625f},
    };
    Random random(3);
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " .. " + std::to_string(c.max));
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        for (int i = 0; i < 5000; ++i) {
            const float value = random.range(c.min, c.max);
            ASSERT_GE(value, lo);
            ASSERT_LE(value, hi);
            if (lo == hi) {
                ASSERT_EQ(value, c.min);
            }
        }
    }
}

// Blink delays must spread over the whole span, not cluster: ten equal bins each get their share.
TEST(Random, FloatRangeIsUniformOverTheSpan) {
    Random random(11);
    constexpr int draws = 100000;
    std::array<int, 10> bins{};
    for (int i = 0; i < draws; ++i) {
        const float value = random.range(2.0f, 7.0f);
        // A value of exactly 7 would give index 10, so it is put into the last bin.
        ++bins[std::min(9, int((value - 2.0f) / 0.5f))];
    }
    for (const int count : bins) {
        EXPECT_NEAR(count, draws / 10, draws / 100);
    }
}

TEST(Random, IntRangeGivesEveryValueButTheExclusiveEnd) {
    struct Case {
        int min, max;
        int lo, hi;  // every value of [lo, hi] must come up, nothing else
    };
    const Case cases[] = {
        {0, 3, 0, 2},
        {-2, 2, -2, 1},
        {5, 5, 5, 5},
        {5, 2, 3, 5},  // reversed bounds keep the first inclusive, the second exclusive
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
    };
    Random random(5);
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ", " + std::to_string(c.max));
        std::map<int, int> seen;
        // The map is sorted, so its ends are the lowest and highest value drawn, and its size
        // shows that none between them is missing. 2000 draws cover at most four values.
        for (int i = 0; i < 2000; ++i) ++seen[random.range(c.min, c.max)];
        EXPECT_EQ(seen.begin()->first, c.lo);
        EXPECT_EQ(seen.rbegin()->first, c.hi);
        EXPECT_EQ(seen.size(), std::size_t(c.hi - c.lo + 1));
    }
}

TEST(Random, IntRangeOverTheWholeIntSpanStaysInside) {
    Random random(9);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The distance between these bounds does not fit in an int, so the range must be worked
        // out in a wider type.
        const int value = random.range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
        negative |= value < 0;
        positive |= value > 0;
    }
    EXPECT_TRUE(negative && positive);
}

}  // namespace
}  // namespace platform
