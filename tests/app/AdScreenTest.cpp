/*
 * Renders ads from the test network without a window and samples pixels of the captured screen.
 * The fixture clears the scene to pink and draws the network's current screen in a pass on top, so
 * a pink pixel means no ad covers that point.
 */
#include <gmock/gmock.h>

#include "app/AdScreenPainter.hpp"
#include "platform/render/RenderFixture.hpp"

namespace platform::test {
namespace {

// The test network's ads drawn over a plain pink scene, as the game draws them.
class AdScreen : public EngineTest {
  protected:
    AdScreen() {
        world().createObject("Main Camera").addComponent<Camera>().backgroundColor = pink;
        // The pass asks the network for its screen at each draw, so ads shown or closed later
        // appear without further setup.
        backend->renderer().addScreenPass([this](DrawContext& ctx) {
            app::paintAdScreen(ctx, network.screen(), backend->assets().defaultFont());
        });
    }

    static constexpr Color pink{1, 0.7f, 0.8f, 1};
    std::unique_ptr<SdlBackend> backend = headlessBackend(engine_);
    TestAdNetwork& network = installTestAdNetwork(engine_);
};

TEST_F(AdScreen, BannerIsAStripAcrossTheTopAndTheSceneShowsBelow) {
    auto banner =
        network.createBannerView(testAdUnits::banner, AdSize::SmartBanner, AdPosition::Top);
    banner->loadAd({});
    // Lets engine time pass so that the load can finish before the capture.
    seconds(1);
    const RgbImage image = backend->renderer().captureScreen();
    // Image rows count upward from the bottom: row 1075 lies in the strip at the top, row 540 in
    // the open scene.
    EXPECT_TRUE(near(image.at(960, 1075), {0.16f, 0.5f, 0.86f, 1}));
    EXPECT_TRUE(near(image.at(960, 540), pink));
}

TEST_F(AdScreen, InterstitialCoversTheWholeScreenWithItsCloseButton) {
    auto ad = network.createInterstitialAd(testAdUnits::interstitial);
    ad->loadAd({});
    seconds(1);
    ad->show();
    frames(2);
    // The overlay is optional, so it must be present before its close button is read.
    ASSERT_TRUE(network.screen().overlay);
    const ScreenRect close = network.screen().overlay->closeButton;
    const RgbImage image = backend->renderer().captureScreen();
    EXPECT_TRUE(near(image.at(100, 100), {0.08f, 0.09f, 0.16f, 1}, 0.05f));
    // Samples two pixels inside the button's corner to stay off its edge; a red above 0.85 sets it
    // apart from the backdrop's 0.08.
    const Color button = image.at(int(close.x + 2), int(close.y + 2));
    EXPECT_GT(button.r, 0.85f);

    network.closeShownAd();
    frames(2);
    EXPECT_TRUE(near(backend->renderer().captureScreen().at(100, 100), pink));
}

}  // namespace
}  // namespace platform::test
