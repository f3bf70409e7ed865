/*
 * Drives an exit pop-up with a simulated back key and checks what it shows, hides, logs and
 * traces. The key opens the pop-up with its black texture and hides the listed buttons; NoButton
 * undoes this, and YesButton plays a click and asks to quit. The key is polled as frames run, so a
 * press needs at least one frame to have an effect.
 */
#include "core/ExitPopUp.hpp"

#include "SceneFlowFixture.hpp"
#include "platform/input/Input.hpp"

namespace platform::test {
namespace {

class ExitPopUpTest : public SceneFlowTest {
  protected:
    ExitPopUpTest() {
        popUp.ExitPopBg = &world().createObject("ExitPopBg");
        popUp.blackTexture = &world().createObject("BlackTexture");
        popUp.buttonAudioSource = &world().createObject("ClickSource").addComponent<AudioSource>();
        popUp.buttonClickSound = AudioClip::fromMono("sounds/click.json", {0.1f, 0.2f});
        for (const char* name : {"Play", "RateUs", "Settings"})
            popUp.arrayOfButtonsToHide.push_back(&world().createObject(name));
        // Objects are created active, so the pop-up needs this frame to hide its own parts before
        // a test looks at them.
        frames(1);
    }
    // The last frame runs with the key up, so that the release is seen and the next call counts as
    // a new press.
    void pressBack(int heldFrames) {
        engine_.input().backKey(true);
        frames(heldFrames);
        engine_.input().backKey(false);
        frames(1);
    }
    [[nodiscard]] bool shown() { return popUp.ExitPopBg->activeSelf(); }
    [[nodiscard]] std::vector<bool> listedShown() {
        std::vector<bool> out;
        for (const auto& o : popUp.arrayOfButtonsToHide) out.push_back(o->activeSelf());
        return out;
    }
    [[nodiscard]] std::size_t traced(std::string_view kind) {
        std::size_t n = 0;
        for (const auto& r : engine_.trace().records()) n += r["kind"] == kind;
        return n;
    }

    // Initialised before the constructor body runs, which fills in its fields. The world holds the
    // component; this is only a reference.
    ExitPopUp& popUp = world().createObject("ExitPopUp").addComponent<ExitPopUp>();
};

TEST_F(ExitPopUpTest, StartsHiddenAndTheBackKeyOpensItOnce) {
    EXPECT_FALSE(shown());
    EXPECT_FALSE(popUp.blackTexture->activeSelf());
    // Thirty frames with the key down must count as one press: the pop-up reacts to the key going
    // down, not to its being held.
    pressBack(30);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(popUp.blackTexture->activeSelf());
    EXPECT_EQ(listedShown(), std::vector<bool>({false, false, false}));
    EXPECT_EQ(logged("Exit Button Pressed"), 1u) << "held for many frames";
    pressBack(1);
    EXPECT_EQ(logged("Exit Button Pressed"), 1u) << "nothing while it is shown";
    EXPECT_TRUE(shown());
}

TEST_F(ExitPopUpTest, NoHidesItAndBringsBackWhatItHid) {
    popUp.arrayOfButtonsToHide[1]->setActive(false);  // not revealed yet when the key came
    pressBack(1);
    popUp.NoButton();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(popUp.blackTexture->activeSelf());
    EXPECT_EQ(listedShown(), std::vector<bool>({true, false, true}))
        << "a button the scene had hidden stays hidden";
    EXPECT_EQ(traced("quit"), 0u);
    pressBack(1);
    EXPECT_TRUE(shown()) << "the key opens it again after No";
}

TEST_F(ExitPopUpTest, YesClicksAndQuits) {
    pressBack(1);
    // Taken after the pop-up opened, so that only the sound of YesButton is counted.
    const std::size_t soundsBefore = traced("sound");
    popUp.YesButton();
    EXPECT_EQ(traced("sound"), soundsBefore + 1);
    EXPECT_EQ(traced("quit"), 1u);
}

TEST_F(ExitPopUpTest, LeavingSceneIgnoresTheBackKey) {
    // The leaving state is static and belongs to no pop-up, so it is put back as soon as the key
    // press is over.
    LoadingScene::beginLeaving();
    pressBack(3);
    LoadingScene::resetRunState();
    EXPECT_FALSE(shown());
    EXPECT_EQ(listedShown(), std::vector<bool>({true, true, true}));
}

TEST_F(ExitPopUpTest, InactivePopUpObjectIgnoresTheBackKey) {
    popUp.gameObject().setActive(false);
    pressBack(3);
    // ExitPopBg is a separate object, not a child of the pop-up, so its own flag tells whether the
    // key was handled.
    EXPECT_FALSE(shown());
    EXPECT_EQ(logged("Exit Button Pressed"), 0u);
}

}  // namespace
}  // namespace platform::test
