/*
 * Checks what the renderer hands back as pixels: a camera drawn into an RGB image of a chosen
 * size, an image encoded to bytes, and an image turned back into a sprite. The fixture builds one
 * scene, a red unit square four units left of centre on a blue background, and two tests compare
 * single pixels with positions worked out from the camera's scale. The encoder test uses a
 * hand-made image instead.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace platform::test {
namespace {

class RenderTarget : public EngineTest {
  protected:
    // Initialised before the constructor body, which loads the square's sprite through it.
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    Camera& camera_ = world().createObject("Main Camera").addComponent<Camera>();

    RenderTarget() {
        camera_.backgroundColor = {0, 0, 1, 1};
        GameObject& o = world().createObject("Red");
        o.transform().setPosition({-4, 0, 0});
        auto& r = o.addComponent<SpriteRenderer>();
        r.sprite = loadSprite(*backend_, "sprites/test/square.svg");
        r.color = {1, 0, 0, 1};
    }
};

TEST_F(RenderTarget, CameraRendersIntoATextureOfTheGivenSizeAndReadsRgb) {
    std::string error;
    // 640x360: 36 pixels per world unit, the red unit square centred at x = 320 - 4 * 36.
    const auto image = backend_->renderer().renderCamera(camera_, 640, 360, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixels.size(), 640u * 360u * 3u);
    EXPECT_TRUE(near(image->at(176, 180), {1, 0, 0, 1}));
    // 74 pixels right of the square's centre, while the square reaches only 18 to each side.
    EXPECT_TRUE(near(image->at(250, 180), {0, 0, 1, 1}));
    EXPECT_FALSE(backend_->renderer().renderCamera(camera_, 0, 10, error));
    EXPECT_NE(error.find("0x10"), std::string::npos);
}

TEST_F(RenderTarget, EncodersWritePpmRawPngAndJpegOfTheSamePixels) {
    const RgbImage image{2, 1, {255, 0, 0, 0, 0, 255}};
    std::string error;
    const auto ppm = encodeImage(image, ImageFormat::Ppm, error);
    const std::string header = "P6\n2 1\n255\n";
    ASSERT_EQ(ppm.size(), header.size() + 6);
    EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(header.size())), header);
    EXPECT_EQ(encodeImage(image, ImageFormat::Raw, error), image.pixels);
    for (ImageFormat f : {ImageFormat::Png, ImageFormat::Jpeg}) {
        const auto bytes = encodeImage(image, f, error);
        ASSERT_FALSE(bytes.empty()) << error;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        // The 1 makes SDL_image close rw, on failure too, so only the surface is left to free.
        SDL_Surface* s = IMG_Load_RW(rw, 1);
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_EQ(s->w, 2);
        EXPECT_EQ(s->h, 1);
        SDL_FreeSurface(s);
    }
    // A 2x2 RGB image needs 12 bytes; with 3 the encoder returns nothing.
    EXPECT_TRUE(encodeImage(RgbImage{2, 2, {1, 2, 3}}, ImageFormat::Png, error).empty());
}

TEST_F(RenderTarget, SpriteFromReadPixelsShowsThePhoto) {
    std::string error;
    const auto photo = backend_->renderer().renderCamera(camera_, 192, 108, error);
    ASSERT_TRUE(photo) << error;
    // The photo at 100 pixels per unit: 1.92 x 1.08 units, drawn above everything else.
    GameObject& o = world().createObject("Photo");
    auto& r = o.addComponent<SpriteRenderer>();
    r.sprite = Sprite::fromPixels(photo->width, photo->height, photo->pixels);
    r.sortingOrder = 1000;
    EXPECT_NEAR(r.sprite.worldSize().x, 1.92f, 1e-5);
    EXPECT_NEAR(r.sprite.worldSize().y, 1.08f, 1e-5);
    o.transform().setPosition({2, 0, 0});
    const RgbImage screen = backend_->renderer().captureScreen();
    // Centre of the photo is background blue; its left part shows the small red square.
    EXPECT_TRUE(near(screen.at(960 + 216, 540), {0, 0, 1, 1}));
    // The photo has 10.8 pixels a unit, so the square lies 43.2 of them left of its centre; each
    // covers 1.08 screen pixels: 960 + 216 - 46.7 = 1129.
    const float redX = 960 + 2 * 108 + (-4 * 10.8f) * 1.08f;
    EXPECT_TRUE(near(screen.at(int(redX), 540), {1, 0, 0, 1}, 0.05f));
}

}  // namespace
}  // namespace platform::test
