/*
 * Renders the demo scene without a window and checks colours at chosen points. The render helper
 * builds the backend, then the scene, runs two frames and returns the screenshot read back from
 * its PNG, so most checks cover the written file as well as the drawing. Points are in screen
 * pixels with y counted upwards from the bottom, the same coordinates the camera converts to world
 * units.
 */
#include <gtest/gtest.h>

#include "platform/render/DemoScene.hpp"

namespace platform::test {
namespace {

// The right and top edges are excluded: x 1110 with width 500 covers 1110 to 1609. The tolerance
// of 0.1, about 25 steps of 255, is wider than the default so that slightly blended glyph edges
// count too.
int countNear(const RgbImage& image, ScreenRect area, Color color) {
    int n = 0;
    for (int y = int(area.y); y < int(area.y + area.height); ++y)
        for (int x = int(area.x); x < int(area.x + area.width); ++x)
            if (near(image.at(x, y), color, 0.1f)) ++n;
    return n;
}

class DemoRender : public EngineTest {
  protected:
    RgbImage render(int width, int height) {
        backend_ = headlessBackend(engine_, width, height);
        demo_ = std::make_unique<DemoScene>(world(), *backend_);
        frames(2);
        const auto file = dir_ / "demo.png";
        std::string error;
        EXPECT_TRUE(backend_->renderer().screenshot(file, error)) << error;
        std::filesystem::path unwritten;
        // Has to come before the file is read: screenshot succeeding does not yet mean that the
        // PNG is complete.
        EXPECT_TRUE(backend_->renderer().finishScreenshots(unwritten, error)) << error;
        return readPngFile(file);
    }
    std::unique_ptr<SdlBackend> backend_;
    // Declared after the backend it was built on, so it is destroyed first.
    std::unique_ptr<DemoScene> demo_;
};

TEST_F(DemoRender, HeadlessPngShowsLayersOrdersTintsAlphaFillAndText) {
    const RgbImage png = render(1920, 1080);
    ASSERT_EQ(png.width, 1920);
    ASSERT_EQ(png.height, 1080);
    const Color bg = DemoScene::background;
    struct Case {
        const char* what;
        int x, y;
        Color expected;
    };
    // At 1920 x 1080 a world unit is 108 pixels and the origin is at (960, 540), so (-6, 2) lands
    // at (312, 756). The points along y 756 are 3 units, or 324 pixels, apart.
    const Case cases[] = {
        {"drag layer above a higher order", 312, 756, {1, 0, 0, 1}},
        {"higher order above later scene order", 636, 756, {0, 0, 1, 1}},
        {"same order: later in the scene on top", 960, 756, {0, 1, 1, 1}},
        {"tint in the sprite reference", 1284, 756, {1, 128 / 255.0f, 0, 1}},
        {"half alpha over the background", 1608, 756, lerp(bg, Color{1, 1, 1, 1}, 0.5f)},
        {"palette swap in the reference", 312, 432, {0, 1, 0, 1}},
        {"filled image: the filled half", 410, 240, {1, 1, 1, 1}},
        {"filled image: the empty half", 710, 240, bg},
        {"camera background", 960, 1000, bg},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(png.at(c.x, c.y), c.expected)) << c.what;
    EXPECT_GT(countNear(png, {1110, 165, 500, 150}, DemoScene::textColor), 500) << "text drawn";
    // An area without text must count zero, which shows that the background itself does not pass
    // for the text colour.
    EXPECT_EQ(countNear(png, {1110, 400, 500, 100}, DemoScene::textColor), 0);
}

TEST_F(DemoRender, FourByThreeScreenIsLetterboxedWithTheSamePicture) {
    const RgbImage png = render(1440, 1080);
    // 1440 wide: the picture is 1440x810, bars of 135 pixels above and below.
    EXPECT_TRUE(near(png.at(720, 60), {0, 0, 0, 1})) << "bottom bar";
    EXPECT_TRUE(near(png.at(720, 1020), {0, 0, 0, 1})) << "top bar";
    EXPECT_TRUE(near(png.at(720, 150), DemoScene::background)) << "picture starts at 135";
    // World units are 81 pixels now: (-6, 2) lands at (234, 702).
    EXPECT_TRUE(near(png.at(234, 702), {1, 0, 0, 1}));
    EXPECT_EQ(screenViewport(), (ScreenRect{0, 135, 1440, 810}));
    // The way back must allow for the bar: (234 - 720) / 81 is -6, and (702 - 135 - 405) / 81 is
    // 2.
    const Vec3 world = demo_->camera->screenToWorld({234, 702});
    EXPECT_NEAR(world.x, -6, 1e-3);
    EXPECT_NEAR(world.y, 2, 1e-3);
}

TEST_F(DemoRender, HeadlessFramesDrawNothingUntilAPictureIsAsked) {
    backend_ = headlessBackend(engine_);
    demo_ = std::make_unique<DemoScene>(world(), *backend_);
    frames(10);
    EXPECT_EQ(backend_->renderer().framesDrawn(), 0u);
    // The capture itself draws the one frame counted next, and the picture is right although the
    // ten frames before it drew nothing.
    const RgbImage shot = backend_->renderer().captureScreen();
    EXPECT_EQ(backend_->renderer().framesDrawn(), 1u);
    EXPECT_TRUE(near(shot.at(312, 756), {1, 0, 0, 1}));
}

}  // namespace
}  // namespace platform::test
