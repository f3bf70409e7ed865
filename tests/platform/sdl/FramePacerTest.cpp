#include "platform/sdl/FramePacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform::test {
namespace {

constexpr double framePacerPeriod = 1.0 / 60.0;

// Frames ready at `readyAfter` seconds past the previous one's showing; returns when each was
// shown.
std::vector<double> framePacerShows(FramePacer& pacer, double start,
                                    const std::vector<double>& readyAfter) {
    std::vector<double> shown;
    double now = start;
    for (double work : readyAfter) {
        now += work;
        now += pacer.waitBefore(now);
        shown.push_back(now);
    }
    return shown;
}

TEST(FramePacer, ShowsFramesOnASteadyTimelineHoweverLongEachTookWithinItsSlot) {
    FramePacer pacer(framePacerPeriod);
    const std::vector<double> shown =
        framePacerShows(pacer, 100, {0.004, 0.012, 0.001, 0.015, 0.008, 0.0});
    // The first is shown at once; each after it one period after the one before.
    EXPECT_DOUBLE_EQ(shown[0], 100.004);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i] - shown[i - 1], framePacerPeriod, 1e-9) << "frame " << i;
}

TEST(FramePacer, ALateFrameIsShownAtOnceAndTheNextOnesMakeUpForIt) {
    FramePacer pacer(framePacerPeriod);
    // Slots at 0, P, 2P, 3P...: the second frame is ready 10 ms past its slot.
    const std::vector<double> shown =
        framePacerShows(pacer, 0, {0, framePacerPeriod + 0.010, 0.002, 0.002, 0.002});
    EXPECT_NEAR(shown[1], framePacerPeriod + 0.010, 1e-9);
    // Back on the timeline: the next slots are 2P, 3P, 4P.
    EXPECT_NEAR(shown[2], 2 * framePacerPeriod, 1e-9);
    EXPECT_NEAR(shown[3], 3 * framePacerPeriod, 1e-9);
    EXPECT_NEAR(shown[4], 4 * framePacerPeriod, 1e-9);
}

TEST(FramePacer, AFrameAWholePeriodBehindStartsANewTimelineInsteadOfRushingFrames) {
    FramePacer pacer(framePacerPeriod);
    // A 100 ms hitch: six slots missed. Making them up would show frames back to back.
    const std::vector<double> shown = framePacerShows(pacer, 0, {0, 0.100, 0.002, 0.002});
    EXPECT_NEAR(shown[1], 0.100, 1e-9);
    EXPECT_NEAR(shown[2] - shown[1], framePacerPeriod, 1e-9);
    EXPECT_NEAR(shown[3] - shown[2], framePacerPeriod, 1e-9);
}

TEST(FramePacer, FramesThatAlwaysTakeLongerThanASlotAreNeverHeldBack) {
    FramePacer pacer(framePacerPeriod);
    double now = 0;
    for (int i = 0; i < 20; ++i) {
        now += 0.020;
        EXPECT_EQ(pacer.waitBefore(now), 0) << "frame " << i;
    }
}

TEST(FramePacer, AfterARestartTheFirstFrameIsShownAtOnce) {
    FramePacer pacer(framePacerPeriod);
    EXPECT_EQ(pacer.waitBefore(10), 0);
    EXPECT_NEAR(pacer.waitBefore(10.001), framePacerPeriod - 0.001, 1e-9);
    // Back after time away, whatever the old timeline said.
    // The old timeline's next slot is 10 + 2P, 13 ms after this frame.
    pacer.restart();
    EXPECT_EQ(pacer.waitBefore(10.020), 0);
    EXPECT_NEAR(pacer.waitBefore(10.021), framePacerPeriod - 0.001, 1e-9);
}

}  // namespace
}  // namespace platform::test
