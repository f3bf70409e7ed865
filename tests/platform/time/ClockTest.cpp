/*
 * Feeds a Clock three equal frames and checks that game time is capped per frame when windowed,
 * while real time adds up in full.
 */
#include <gtest/gtest.h>

#include "platform/time/Clock.hpp"

namespace platform::test {
namespace {

TEST(Clock, AFixedStepAdvancesGameAndRealTimeAlikeAndOnlyAWindowCapsAHitch) {
    struct Case {
        double step;
        bool windowed;
        double gameTime;  // after three frames
    };
    // Windowed steps of 1.0 and 0.5 both end at 1.0, a cap of 1/3 s a frame.
    const Case cases[] = {
        {1.0 / 60, false, 3.0 / 60}, {1.0, false, 3.0}, {0.5, false, 1.5},
        {1.0 / 60, true, 3.0 / 60},  {1.0, true, 1.0},  {0.5, true, 1.0},
    };
    for (const Case& c : cases) {
        Clock clock;
        clock.setCapsFrameTime(c.windowed);
        for (int i = 0; i < 3; ++i) clock.beginFrame(c.step);
        EXPECT_NEAR(clock.time(), c.gameTime, 1e-9) << c.step << (c.windowed ? " windowed" : "");
        EXPECT_NEAR(clock.realtime(), 3 * c.step, 1e-9) << c.step;
    }
}

}  // namespace
}  // namespace platform::test
