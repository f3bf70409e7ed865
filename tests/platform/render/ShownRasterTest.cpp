#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/Camera.hpp"
#include "platform/render/Gui.hpp"
#include "platform/render/RasterCache.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace platform::test {
namespace shown_raster_test {

namespace fs = std::filesystem;

// A face layer as the makeover draws them: a small shape on a large canvas.
constexpr const char* layerSvg =
    R"(<svg width="100" height="100"><rect x="60" y="20" width="12" height="30" fill="#d04070"/>)"
    R"(<circle cx="30" cy="70" r="6" fill="#40a0d0" opacity="0.5"/></svg>)";

std::string bytesOf(const SDL_Surface& s) {
    std::string out;
    for (int y = 0; y < s.h; ++y)
        out.append(static_cast<const char*>(s.pixels) + std::ptrdiff_t(y) * s.pitch,
                   std::size_t(s.w) * 4);
    return out;
}

class ShownRasters : public EngineTest {
  protected:
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    Assets local_{dir_.path()};
    const fs::path rasters_ = dir_ / "cache" / "rasters";

    Sprite art(const std::string& name, const std::string& svg) {
        writeFile(dir_ / name, svg);
        std::string error;
        Sprite s = local_.sprite(name, error);
        EXPECT_FALSE(s.empty()) << error;
        return s;
    }
};

TEST_F(ShownRasters, OnlyThePartThatShowsIsKeptAndTheWholeComesBackExactly) {
    struct Case {
        const char* what;
        const char* svg;
        bool trimmed;
    };
    const Case cases[] = {
        {"a small shape on a large canvas", layerSvg, true},
        {"a shape at the canvas' corner",
         R"(<svg width="100" height="100"><rect width="20" height="10" fill="#102030"/></svg>)",
         true},
        {"nothing that shows", R"(<svg width="100" height="100"><g/></svg>)", true},
        {"art over most of its canvas",
         R"(<svg width="100" height="100"><rect x="2" y="2" width="96" height="96" rx="9" fill="#f0a0c0"/></svg>)",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Sprite sprite = art("art" + std::to_string(n++) + ".svg", c.svg);
        SDL_Surface* whole = sprite.data()->rasterize(120, 120);
        ASSERT_NE(whole, nullptr);
        const std::string expected = bytesOf(*whole);
        const int w = whole->w, h = whole->h;
        const ShownRaster shown = shownPart(whole);
        ASSERT_NE(shown.part, nullptr);
        EXPECT_EQ(shown.width, w);
        EXPECT_EQ(shown.height, h);
        EXPECT_EQ(!shown.whole(), c.trimmed) << shown.part->w << "x" << shown.part->h;
        if (c.trimmed) {
            EXPECT_LE(shown.part->w * shown.part->h * 4, w * h * 3);
        }
        SDL_Surface* back = wholeRaster(shown);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(bytesOf(*back), expected);
        SDL_FreeSurface(back);
    }
}

TEST_F(ShownRasters, TheDiskCacheKeepsThePartAndMakesFilesOfAnotherRevisionAgain) {
    const Sprite layer = art("layer.svg", layerSvg);
    std::string part, whole;
    {
        RasterCache cache(rasters_);
        const ShownRaster made = cache.shown(*layer.data(), 108, 108);
        ASSERT_FALSE(made.whole());
        part = bytesOf(*made.part);
        SDL_FreeSurface(made.part);
        SDL_Surface* w = cache.raster(*layer.data(), 108, 108);
        whole = bytesOf(*w);
        SDL_FreeSurface(w);
    }
    ASSERT_EQ(fs::directory_iterator(rasters_)->path().extension(), ".argb");
    fs::path file;
    for (const auto& e : fs::directory_iterator(rasters_))
        if (e.path().extension() == ".argb") file = e.path();
    EXPECT_LT(fs::file_size(file), 108u * 108 * 4 / 2) << "the part alone is on disk";
    const std::string kept = readFile(file);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string oldRevision = kept;
    oldRevision[7] = '1';
    std::string partOutside = kept;
    partOutside[48] = '\x7f';  // the part's x, beyond the whole
    const Case cases[] = {
        {"kept as it is", kept},
        {"written by the revision before", oldRevision},
        {"a part outside the whole", partOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file, c.bytes);
        RasterCache cache(rasters_);
        const ShownRaster read = cache.shown(*layer.data(), 108, 108);
        ASSERT_NE(read.part, nullptr);
        EXPECT_EQ(bytesOf(*read.part), part);
        SDL_Surface* w = wholeRaster(read);
        EXPECT_EQ(bytesOf(*w), whole);
        SDL_FreeSurface(w);
        EXPECT_EQ(readFile(file), kept) << "made again and rewritten";
    }
}

// Draws one sprite over the screen in the GUI pass.
struct ShownArtPainter : Component {
    Sprite art;
    ScreenRect rect;
    void OnGUI() { gui::drawTexture(rect, art); }
};

// The part of a trimmed raster lands pixel for pixel where the software renderer would have
// blitted the whole raster: at fractional positions and sizes (cut towards zero: the raster is
// made the size the renderer draws it, so it is copied unscaled) and across each edge.
TEST_F(ShownRasters, ATrimmedRasterDrawsExactlyAsItsWholeWouldAnywhereOnScreen) {
    world().createObject("Main Camera").addComponent<Camera>().backgroundColor = {.3f, .6f, .2f, 1};
    auto& painter = world().createObject("Painter").addComponent<ShownArtPainter>();
    painter.art = art("layer.svg", layerSvg);
    Renderer& renderer = backend_->renderer();
    const ScreenRect places[] = {
        {938.25f, 400.5f, 200, 200},             // inside, fractional
        {938.25f, 400.5f, 199.84f, 199.6f},      // a fractional size: drawn 199 x 199
        {-30.5f, 300, 200, 200},                 // across the left edge
        {1920 - 140.75f, 600, 201.99f, 201.5f},  // across the right edge, 201 x 201
        {500, 1080 + 20.5f - 200, 200, 200},     // across the top
        {700.5f, -157.75f, 200, 200},            // across the bottom
    };
    for (const ScreenRect& place : places) {
        SCOPED_TRACE(::testing::Message()
                     << place.x << ", " << place.y << ", " << place.width << " x " << place.height);
        const int w = int(place.width), h = int(place.height);
        painter.rect = place;
        // At rest at its new size (a size that just changed is drawn from the raster it had).
        for (int frame = 0; frame < 10; ++frame) {
            frames(1);
            (void)renderer.captureScreen();
        }
        frames(1);
        const RgbImage drawn = renderer.captureScreen();
        ASSERT_FALSE(drawn.pixels.empty());

        SDL_Surface* expected =
            SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGB888);
        // The camera's colour, as the top-left pixel shows it.
        SDL_FillRect(
            expected, nullptr,
            SDL_MapRGB(expected->format, drawn.pixels[0], drawn.pixels[1], drawn.pixels[2]));
        SDL_Surface* whole = RasterCache(rasters_).raster(*painter.art.data(), w, h);
        ASSERT_NE(whole, nullptr);
        SDL_SetSurfaceBlendMode(whole, SDL_BLENDMODE_BLEND);
        SDL_Rect at{int(place.x), int(1080 - place.y - place.height), w, h};
        SDL_BlitSurface(whole, nullptr, expected, &at);
        SDL_FreeSurface(whole);
        std::vector<std::uint8_t> rgb(std::size_t(1920) * 1080 * 3);
        SDL_ConvertPixels(1920, 1080, expected->format->format, expected->pixels, expected->pitch,
                          SDL_PIXELFORMAT_RGB24, rgb.data(), 1920 * 3);
        SDL_FreeSurface(expected);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < rgb.size(); ++i) differing += rgb[i] != drawn.pixels[i];
        EXPECT_EQ(differing, 0u);
    }
    const ShownRaster kept = RasterCache(rasters_).shown(*painter.art.data(), 200, 200);
    EXPECT_FALSE(kept.whole()) << "drawn from its part";
    SDL_FreeSurface(kept.part);
}

// A pulse that grows the art a pixel every few frames is drawn from a few rasters on the
// resizing ladder, not one raster per pixel of size.
TEST_F(ShownRasters, ASlowPulseMakesAFewRastersNotOnePerPixel) {
    world().createObject("Main Camera").addComponent<Camera>();
    auto& painter = world().createObject("Painter").addComponent<ShownArtPainter>();
    painter.art = art("layer.svg", layerSvg);
    Renderer& renderer = backend_->renderer();
    for (int frame = 0; frame < 60; ++frame) {
        const float size = 200 + float(frame / 3);
        painter.rect = {100, 100, size, size};
        frames(1);
        (void)renderer.captureScreen();
    }
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(rasters_)) files += e.path().extension() == ".argb";
    EXPECT_LE(files, 4u);
    // At rest again, it soon gets a raster of its own size.
    painter.rect = {100, 100, 250, 250};
    for (int frame = 0; frame < 12; ++frame) {
        frames(1);
        (void)renderer.captureScreen();
    }
    bool own = false;
    for (const auto& e : fs::directory_iterator(rasters_))
        own = own || e.path().filename().string().ends_with("x250.argb");
    EXPECT_TRUE(own);
}

constexpr const char* sharedArt = "sprites/girl/girl.svg";
constexpr const char* salonArt = "sprites/makeover/lips.svg";
constexpr const char* spaArt = "sprites/spa/soap.svg";

class ShownRasterScenes : public EngineTest {
  protected:
    // The spa drew the girl as the salon does (9 world units on a camera of 108 pixels a unit),
    // and its soap, the last time it showed.
    const bool noted_ = [this] {
        RasterCache index(dir_ / "cache" / "rasters");
        index.noteDrawn("Spa", sharedArt, {756, 972});
        index.noteDrawn("Spa", spaArt, {194, 129});
        return true;
    }();
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
};

// At a scene change the leaving scene's textures go; what the loading screen made ready for the
// next scene, and art the next scene shares with the last, stay.
TEST_F(ShownRasterScenes, ASceneChangeFreesTheLeavingScenesTexturesButWhatTheNextScenePrepared) {
    auto sceneOf = [](std::string name, std::vector<std::string> sprites) {
        return SceneEntry{std::move(name), [sprites](World& w) {
                              w.createObject("Main Camera").addComponent<Camera>();
                              float x = -4;
                              for (const std::string& s : sprites) {
                                  auto& r = w.createObject(s).addComponent<SpriteRenderer>();
                                  std::string error;
                                  r.sprite = assets()->sprite(s, error);
                                  r.transform().setPosition({x += 3, 0, 0});
                              }
                              return std::vector<std::string>{};
                          }};
    };
    engine_.scenes().setBuildList({sceneOf("Salon", {sharedArt, salonArt}),
                                   sceneOf("Spa", {sharedArt, spaArt}), sceneOf("Empty", {})});
    ASSERT_TRUE(engine_.scenes().loadNow("Salon").empty());
    Renderer& renderer = backend_->renderer();
    frames(1);
    (void)renderer.captureScreen();
    ASSERT_EQ(renderer.texturesKept(), 2u);
    renderer.prefetchScene("Spa");
    renderer.finishPrefetch();
    ASSERT_EQ(renderer.texturesKept(), 3u) << "the soap made, the girl there already";

    ASSERT_TRUE(engine_.scenes().load("Spa"));
    frames(2);  // loads, then the spa's first frame (headless: not drawn)
    EXPECT_EQ(renderer.texturesKept(), 2u) << "the girl kept, the soap ready, the lips gone";

    ASSERT_TRUE(engine_.scenes().load("Empty"));
    frames(2);
    EXPECT_EQ(renderer.texturesKept(), 0u) << "nothing was made ready for it";
}

}  // namespace shown_raster_test
}  // namespace platform::test
