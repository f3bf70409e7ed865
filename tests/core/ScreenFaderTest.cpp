/*
 * Checks the fader by its alpha and by the pixels it leaves visible, then the shared sequence that
 * waits, fades and opens the loading scene. Most tests use the fader the fixture puts straight
 * into the starting world; the leaving test changes scenes and so needs a new fader after each
 * round. The time scale decides which waits stand still, so tests set it while frames run.
 */
#include "core/ScreenFader.hpp"

#include "SceneFlowFixture.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderFixture.hpp"

namespace platform::test {
namespace {

// A blue scene under a black fader, drawn headless.
class ScreenFaderTest : public SceneFlowTest {
  protected:
    ScreenFaderTest() {
        world().createObject("Main Camera").addComponent<Camera>().backgroundColor = {0, 0, 1, 1};
        fader = &world().createObject("Fader").addComponent<ScreenFader>();
        fader->FadingTexture = loadSprite(*backend_, "sprites/test/square.svg?tint=000000");
    }
    // How much of the blue scene shows through, 0 to 1.
    [[nodiscard]] float sceneShowing() {
        // Black over pure blue leaves blue at 1 - alpha, so this one channel of the centre pixel
        // measures the cover.
        return backend_->renderer().captureScreen().at(960, 540).b;
    }

    // Initialised before the constructor body, which loads a sprite through it, and destroyed
    // before the base's engine_ that it was made from.
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    ScreenFader* fader = nullptr;
};

TEST_F(ScreenFaderTest, NewSceneStartsCoveredAndIsClearAfterOnePointTwoFiveSeconds) {
    EXPECT_EQ(ScreenFader::instance.get(), fader);
    frames(1);
    // Alpha falls from 1 by 0.8 a second, so it takes 1 / 0.8 = 1.25 s to clear; after 1 s about
    // 0.2 is left.
    EXPECT_NEAR(fader->alpha(), 1 - 0.8f * frameTime, 1e-4);
    EXPECT_LT(sceneShowing(), 0.05f);
    seconds(1.0);
    EXPECT_GT(fader->alpha(), 0.1f);
    seconds(0.25);
    EXPECT_EQ(fader->alpha(), 0.0f);
    EXPECT_TRUE(near(backend_->renderer().captureScreen().at(10, 10), {0, 0, 1, 1}));
}

TEST_F(ScreenFaderTest, SceneLoadedOneFadesOutFromClearBecauseEveryPassDraws) {
    seconds(2);
    ASSERT_EQ(fader->alpha(), 0.0f);
    fader->sceneLoaded(1);
    frames(1);
    EXPECT_NEAR(fader->alpha(), 0.8f * frameTime, 1e-4);
    seconds(0.5);
    // About 0.4 after half a second; one more second would give 1.2, which the clamp holds at 1.
    EXPECT_NEAR(fader->alpha(), 0.8f * (0.5f + frameTime), 0.02f);
    EXPECT_NEAR(sceneShowing(), 1 - fader->alpha(), 0.02f);
    seconds(1);
    EXPECT_EQ(fader->alpha(), 1.0f) << "clamped at opaque";
    EXPECT_LT(sceneShowing(), 0.02f);
}

TEST_F(ScreenFaderTest, FrozenWhileTheTimeScaleIsZero) {
    seconds(0.5);
    const float held = fader->alpha();
    clock().setTimeScale(0);
    seconds(1);
    EXPECT_EQ(fader->alpha(), held);
    clock().setTimeScale(1);
    frames(1);
    EXPECT_LT(fader->alpha(), held);
}

// A component of the leaving scene running the shared sequence.
struct Leaver : Component {
    void leave(int sceneNumber) { startCoroutine(sceneLeavingSequence(sceneNumber)); }
};

TEST_F(ScreenFaderTest, LeavingWaitsPointEightGameSecondsThenTheFadeInRealTime) {
    struct Case {
        float timeScale;
        double fadeStartsAfter;
    };
    // The first wait is 0.8 game seconds: at half speed that takes 0.8 / 0.5 = 1.6 s of the time
    // seconds() runs.
    const Case cases[] = {{1, 0.8}, {0.5, 1.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        GameObject& menu = world().createObject("Leaving");
        auto& leaver = menu.addComponent<Leaver>();
        // Read afresh each round, because the previous round's fader went away with its scene.
        ScreenFader& current = *ScreenFader::instance;
        clock().setTimeScale(c.timeScale);
        leaver.leave(2);
        // Samples 0.05 s before and 0.05 s after the expected start, to pin the moment the
        // direction flips.
        seconds(c.fadeStartsAfter - 0.05);
        EXPECT_EQ(current.fadingDirection(), -1);
        seconds(0.1);
        EXPECT_EQ(current.fadingDirection(), 1);
        // The fade-out wait is real time, so a pop-up stopping the game does not hold it up.
        clock().setTimeScale(0);
        // The fade began about 0.05 s ago, so this reaches 0.75 s, just short of 0.8, and the next
        // 0.1 s passes it.
        seconds(0.8 - 0.1);
        EXPECT_FALSE(engine_.scenes().loadPending());
        seconds(0.1);
        ASSERT_TRUE(loading) << "the loading screen opened";
        EXPECT_EQ(LoadingScene::sceneNumber(), 2);
        EXPECT_EQ(loadedScenes().back(), "LoadingScene");
        // Back to a scene with a fader for the next case.
        loading.reset();
        engine_.scenes().loadNow("1. Main Menu Scene");
        fader = &world().createObject("Fader").addComponent<ScreenFader>();
        clock().setTimeScale(1);
    }
}

}  // namespace
}  // namespace platform::test
