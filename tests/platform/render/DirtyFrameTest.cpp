#include <gmock/gmock.h>

#include <cstdint>
#include <string>

#include "platform/render/Renderer.hpp"
#include "spa/SpaFixture.hpp"
#include "styling/StylingFixture.hpp"

namespace platform::test {
namespace {

// Draws every frame the way the window draws it, only where the frame changed; every few frames
// the same frame is drawn whole beside it and the two must match to the byte.
class DirtyFrameCheck {
  public:
    static constexpr int every = 5;

    DirtyFrameCheck(Engine& engine, Renderer& renderer) : engine_(engine), renderer_(renderer) {}

    void drawAndCompare() {
        renderer_.drawFrame();
        if (++frame_ % every != 0) return;
        const long long redrawn = renderer_.lastRedrawnPixels();
        const RgbImage parts = renderer_.readScreen();
        renderer_.setFullRedraw(true);
        renderer_.composeAgain();
        const RgbImage whole = renderer_.readScreen();
        renderer_.setFullRedraw(false);
        ASSERT_FALSE(whole.pixels.empty());
        ++compared_;
        if (redrawn < (long long)whole.width * whole.height) ++inParts_;
        if (parts.pixels == whole.pixels || mismatches_++ > 0) return;
        // The first wrong pixel is enough to start looking.
        std::size_t i = 0;
        while (i < parts.pixels.size() && parts.pixels[i] == whole.pixels[i]) ++i;
        const std::size_t pixel = i / 3;
        ADD_FAILURE() << "frame " << frame_ << " (" << engine_.scenes().activeSceneName()
                      << ") drawn in parts differs at x " << pixel % std::size_t(whole.width)
                      << ", y (from the top) " << pixel / std::size_t(whole.width) << ": "
                      << int(parts.pixels[i]) << " against " << int(whole.pixels[i]);
    }

    // Every compared frame matched, and enough of them were drawn in parts to mean something.
    void expectMatchedInParts(int least) const {
        EXPECT_EQ(mismatches_, 0) << "of " << compared_ << " compared frames";
        EXPECT_GE(inParts_, least) << "of " << compared_ << " compared frames";
    }

  private:
    Engine& engine_;
    Renderer& renderer_;
    int frame_ = 0, compared_ = 0, inParts_ = 0, mismatches_ = 0;
};

class DirtySpaFrames : public SpaSceneTest {
  protected:
    DirtySpaFrames() {
        watch = [this] { check_.drawAndCompare(); };
    }
    DirtyFrameCheck check_{engine_, backend_->renderer()};
};

class DirtyStylingFrames : public StylingSceneTest {
  protected:
    DirtyStylingFrames() {
        watchBar = [this] { check_.drawAndCompare(); };
    }
    DirtyFrameCheck check_{engine_, backend_->renderer()};
};

TEST_F(DirtySpaFrames, SpaIntroPopUpPimplesAndFoamMatchAWholeRedraw) {
    // The fader lifts, the girl walks in and the intro pop-up dims in over her.
    load();
    closeIntro();
    playPimples();
    // Foam and its bubbles over the face while the soap scrubs.
    playSoap();
    check_.expectMatchedInParts(20);
}

TEST_F(DirtySpaFrames, MenuIntroPulsesAndPrivacyPopUpMatchAWholeRedraw) {
    ASSERT_THAT(engine_.scenes().loadNow("1. Main Menu Scene"), ::testing::IsEmpty());
    // The intro fade, the title's sway and the pulsing buttons, the privacy pop-up dimming in.
    frames(360);
    check_.expectMatchedInParts(20);
}

TEST_F(DirtyStylingFrames, DressUpPanelsSlidingUnderTheirMaskAndPicksMatchAWholeRedraw) {
    load("4. DressUp Scene");
    closeIntro();
    // Each group's panel slides in clipped to the item area; a pick changes the girl.
    openGroup(1);
    tap(item("dressContent", 3));
    openGroup(0);
    frames(30);
    check_.expectMatchedInParts(10);
}

}  // namespace
}  // namespace platform::test
