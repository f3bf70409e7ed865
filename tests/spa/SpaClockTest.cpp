/*
 * Plays the spa's clock in the real scene and checks its countdown, its skip button and the sounds
 * both leave in the trace. Each test loads the scene afresh with its own start minute, closes the
 * intro and asks for the next item, which brings the clock in without playing the earlier tasks.
 * From there it runs frames until a text, a button state or a flag of the script changes. Ticks
 * and rings are counted from a trace mark taken just before the clock is called in, so the intro's
 * sounds stay out.
 */
#include "spa/SpaFixture.hpp"

namespace platform::test {
namespace {

constexpr char tickClip[] = "sounds/spa/tick.json";
constexpr char ringClip[] = "sounds/spa/ring.json";

class SpaClock : public SpaSceneTest {
  protected:
    // Brings the clock in as the last placed slice does, with the scene's minutes tuned.
    void startClock(int maxMinute) {
        // Runs after the load but before the first frame, so the script never runs a frame with
        // the scene file's own minutes.
        load([maxMinute](SpaScript& s) { s.maxMinute = maxMinute; });
        closeIntro();
        mark_ = engine_.trace().mark();
        spa().NextItem();
    }
    const std::string& text() { return spa().timer->getComponent<Text>()->text; }
    bool skipShown() { return spa().skipButton->activeSelf(); }

    std::size_t mark_ = 0;
};

// Each shipped start minute: the texts from the clock's arrival to its ring, the tick count and
// where the skip button shows up.
TEST_F(SpaClock, CountsDownFromTheStartMinuteToZeroAndRingsOnce) {
    struct Case {
        int maxMinute;
        int ticks;
        std::vector<std::string> skipAt;  // texts showing when the skip button is (re)shown
    };
    // The first tick drops a minute and lands on :29. Start minute 2 shows 2:30, then 1:29 to 1:00
    // (30 ticks) and 0:59 to 0:00 (60 ticks), 90 in all. Start minute 1 goes from 1:30 to 0:29, so
    // it ticks 30 times, as 0 does.
    const Case cases[] = {
        {0, 30, {"0:20"}},
        {1, 30, {"0:20"}},
        {2, 90, {"1:20", "0:20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxMinute);
        startClock(c.maxMinute);
        std::vector<std::string> texts;
        std::vector<std::string> skipAt;
        bool wasShown = false;
        runUntil(
            [&] {
                // Many frames show the same second, so a text is stored only when it differs from
                // the last one, and not before the timer is visible.
                if (spa().timer->getComponent<Text>()->color.a > 0 &&
                    (texts.empty() || texts.back() != text()))
                    texts.push_back(text());
                if (skipShown() && !wasShown) {
                    skipAt.push_back(text());
                    // Hidden again so that a later showing can be seen.
                    if (skipAt.size() == 1) spa().skipButton->setActive(false);
                }
                // Read again after the hiding above; with the earlier value the second showing, at
                // 0:20, would not count as a change.
                wasShown = skipShown();
                return spa().removeCucumber;
            },
            c.ticks * 1.0 + 10);

        std::vector<std::string> expected{std::to_string(c.maxMinute) + ":30"};
        // Start minute 0 has no minute below it, so its loop stays in minute 0 and also begins at
        // 29.
        for (int m = c.maxMinute == 0 ? 0 : c.maxMinute - 1; m >= 0; --m)
            for (int s = (m == c.maxMinute - 1 || c.maxMinute == 0) ? 29 : 59; s >= 0; --s)
                expected.push_back(std::to_string(m) + (s > 9 ? ":" : ":0") + std::to_string(s));
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(sounds(tickClip, "oneshot", mark_), c.ticks);
        EXPECT_EQ(sounds(ringClip, "oneshot", mark_), 1);
        EXPECT_EQ(skipAt, c.skipAt);
        EXPECT_FALSE(skipShown()) << "the skip button goes with the clock";
        EXPECT_TRUE(spa().tapCucumber);
        EXPECT_FALSE(spa().stop);
    }
}

TEST_F(SpaClock, SkipButtonBecomesUsableOnlyAfterTenTicksAndItsGrowTween) {
    startClock(0);
    runUntil([this] { return skipShown(); });
    EXPECT_EQ(text(), "0:20");
    EXPECT_EQ(sounds(tickClip, "oneshot", mark_), 10);
    EXPECT_FALSE(spa().skipButton->getComponent<Button>()->interactable);
    // The button is already active while it grows; it takes presses once the tween of gameSpeed
    // seconds is over, with a few frames to spare here.
    seconds(GameManager::gameSpeed + 0.05);
    EXPECT_TRUE(spa().skipButton->getComponent<Button>()->interactable);
}

TEST_F(SpaClock, SkipStopsTheTicksAndTheHandWithoutARing) {
    startClock(0);
    runUntil([this] { return spa().skipButton->getComponent<Button>()->interactable; });
    const int ticks = sounds(tickClip, "oneshot", mark_);
    const std::size_t celebrations =
        std::size_t(sounds("sounds/spa/task-complete.json", "oneshot"));
    spa().SkipButtonPressed();
    EXPECT_FALSE(spa().startTimer);
    EXPECT_FALSE(spa().skipButton->getComponent<Button>()->interactable);
    const float angle = spa().minuteHand->transform().eulerAngles().z;
    runUntil([this] { return spa().tapCucumber; });
    EXPECT_EQ(std::size_t(sounds("sounds/spa/task-complete.json", "oneshot")), celebrations + 1)
        << "one celebration, once the clock has gone";
    // Leaves time for a tick or a ring still pending after the skip to reach the trace.
    seconds(5);
    EXPECT_EQ(sounds(tickClip, "oneshot", mark_), ticks);
    EXPECT_EQ(sounds(ringClip, "oneshot", mark_), 0);
    EXPECT_EQ(spa().clock->getComponent<Animator>()->currentState(), "still");
    EXPECT_FLOAT_EQ(spa().minuteHand->transform().eulerAngles().z, angle);
    EXPECT_FALSE(skipShown());
    EXPECT_TRUE(spa().removeCucumber);
    EXPECT_EQ(text(), "0:20");
}

// A child hammering skip as it grows in again for the last minute: the clock goes once, with
// one celebration, and the button shrinks away.
TEST_F(SpaClock, SkipHammeredDuringItsLaterGrowEndsTheClockOnce) {
    startClock(2);
    // From 2:30 this takes 30 ticks to 1:00 and 40 more to 0:20, longer than the 30 seconds
    // runUntil waits by default.
    runUntil([this] { return text() == "0:20"; }, 120);
    const int celebrations = sounds("sounds/spa/task-complete.json", "oneshot");
    seconds(GameManager::gameSpeed / 2);  // half-way through the grow
    // A tap takes two frames, so the presses spread over the rest of the grow; the loop ends early
    // once the button is hidden.
    for (int i = 0; i < 30 && skipShown(); ++i) tap(*spa().skipButton);
    runUntil([this] { return spa().tapCucumber; });
    seconds(2);
    EXPECT_EQ(sounds("sounds/spa/task-complete.json", "oneshot"), celebrations + 1);
    EXPECT_FALSE(skipShown());
    EXPECT_FLOAT_EQ(spa().skipButton->transform().localScale().x, 0) << "shrunk, not grown";
}

}  // namespace
}  // namespace platform::test
