/*
 * Checks a blink made of timed calls that switch an overlay on for closed eyes and off for open
 * ones. The two delay fields bound how long the eyes stay open, and a blink lasts 0.25 s. Tests
 * build an object carrying both kinds of overlay, pick one by flags, and sample its enabled state
 * frame by frame. The calls follow game time, so a time scale of zero holds the eyes as they are.
 */
#include "core/EyeScript.hpp"

#include "SceneFlowFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace platform::test {
namespace {

class EyeScriptTest : public SceneFlowTest {
  protected:
    struct Eyelid {
        EyeScript& eyes;
        SpriteRenderer& sprite;
        Image& image;
    };
    Eyelid eyelid(bool spriteBased, bool imageBased, float delay = 1) {
        GameObject& o = world().createObject("ClosedEyes");
        auto& sprite = o.addComponent<SpriteRenderer>();
        auto& image = o.addComponent<Image>();
        auto& eyes = o.addComponent<EyeScript>();
        // Equal bounds leave no room for chance, which makes the rhythm predictable. The fields
        // are set before the object's first frame, so the first delay already uses them.
        eyes.minDelay = eyes.maxDelay = delay;
        eyes.IsSpriteRendererBased = spriteBased;
        eyes.IsImageBased = imageBased;
        return {eyes, sprite, image};
    }
    // Closed/open state of the overlay sampled every frame over `s` seconds, as the times at
    // which it changed.
    std::vector<double> changes(const Component& overlay, double s) {
        std::vector<double> out;
        bool last = overlay.enabled();
        // Adding 0.5 rounds to the nearest frame count: a quotient of 227.9999 gives 228, where
        // plain truncation would lose a frame.
        const int n = static_cast<int>(s / frameTime + 0.5);
        for (int i = 1; i <= n; ++i) {
            frames(1);
            if (overlay.enabled() != last) out.push_back(i * frameTime);
            last = overlay.enabled();
        }
        return out;
    }
};

TEST_F(EyeScriptTest, EqualDelaysBlinkAtAFixedRhythmOnTheChosenOverlay) {
    struct Case {
        bool spriteBased, imageBased;
        bool spriteBlinks, imageBlinks;
    };
    // The third row sets both flags: the sprite then blinks and the image is left alone.
    const Case cases[] = {
        {true, false, true, false}, {false, true, false, true}, {true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sprite " << c.spriteBased << ", image " << c.imageBased);
        Eyelid e = eyelid(c.spriteBased, c.imageBased);
        const Component& blinking =
            c.spriteBlinks ? static_cast<const Component&>(e.sprite) : e.image;
        const Component& still = c.spriteBlinks ? static_cast<const Component&>(e.image) : e.sprite;
        frames(1);
        EXPECT_FALSE(blinking.enabled()) << "opens at once";
        EXPECT_TRUE(still.enabled());
        // The window ends just after the sixth change at 3.75 s and well before the seventh, due
        // at 4.75 s.
        const auto times = changes(blinking, 3.8);
        // Open 1 s, closed 0.25 s, again and again.
        ASSERT_EQ(times.size(), 6u);
        const double expected[] = {1.0, 1.25, 2.25, 2.5, 3.5, 3.75};
        // Calls take effect on frame boundaries and sampling starts a frame late, hence a
        // tolerance of a few frames.
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], expected[i], 2.5 * frameTime) << "change " << i;
        EXPECT_TRUE(still.enabled());
        world().destroy(e.eyes.gameObject());
        frames(1);
    }
}

TEST_F(EyeScriptTest, StopsInItsStateWhileTheTimeScaleIsZero) {
    Eyelid e = eyelid(true, false);
    // 1.1 s falls inside the first blink, which runs from 1.0 to 1.25 s.
    seconds(1.1);
    ASSERT_TRUE(e.sprite.enabled()) << "closed";
    clock().setTimeScale(0);
    EXPECT_TRUE(changes(e.sprite, 2).empty());
    clock().setTimeScale(1);
    // About 0.15 s of the blink is left, so 0.3 s covers the opening but not the next closing a
    // second later.
    EXPECT_EQ(changes(e.sprite, 0.3).size(), 1u) << "opens again once time runs";
}

TEST_F(EyeScriptTest, NeitherFlagLeavesTheOverlayButTheCallsGoOn) {
    Eyelid e = eyelid(false, false);
    frames(1);
    EXPECT_TRUE(e.eyes.isInvoking("CloseEyeLid"));
    seconds(1.1);
    EXPECT_TRUE(e.eyes.isInvoking("OpenEyeLid"));
    EXPECT_TRUE(e.sprite.enabled());
    EXPECT_TRUE(e.image.enabled());
}

TEST_F(EyeScriptTest, OpenPeriodsStayWithinTheDelays) {
    Eyelid e = eyelid(true, false);
    e.eyes.minDelay = 0.5f;
    e.eyes.maxDelay = 1.5f;
    frames(1);
    const auto times = changes(e.sprite, 20);
    ASSERT_GE(times.size(), 4u);
    // Odd entries are openings: times[i - 1] is the closing before and times[i + 1] the one after.
    // The bound keeps that last index valid. The longest cycle is 1.5 + 0.25 = 1.75 s, so 20 s
    // gives far more than the four changes needed.
    for (std::size_t i = 1; i + 1 < times.size(); i += 2) {
        EXPECT_NEAR(times[i] - times[i - 1], 0.25, 2.5 * frameTime) << "closed for a blink";
        const double open = times[i + 1] - times[i];
        EXPECT_GE(open, 0.5 - 2.5 * frameTime);
        EXPECT_LE(open, 1.5 + 2.5 * frameTime);
    }
}

}  // namespace
}  // namespace platform::test
