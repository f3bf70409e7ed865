#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/render/Camera.hpp"
#include "platform/render/RasterCache.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace platform::test {
namespace raster_ahead_test {

namespace fs = std::filesystem;

// The girl at 756 x 972 (2.9 MB) is large; at 336 x 432 (0.6 MB) she is not.
constexpr const char* girlArt = "sprites/girl/girl.svg";
constexpr RasterSize largeSize{756, 972};
constexpr RasterSize smallSize{336, 432};
// A background, whole, drawn at its 1920 x 1080 on a camera of 108 pixels a unit.
constexpr const char* backgroundArt = "sprites/spa/background.svg";
constexpr RasterSize backgroundSize{2073, 1166};

std::string pixelsOf(SDL_Surface* s) {
    std::string out;
    for (int y = 0; s && y < s->h; ++y)
        out.append(static_cast<const char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch,
                   std::size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return out;
}

class RasterAhead : public EngineTest {
  protected:
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    const fs::path rasters_ = dir_ / "cache" / "rasters";
    const Sprite girl_ = loadSprite(*backend_, girlArt);

    // What the worker hands back for `size` made ahead, the pixels of each part.
    std::vector<std::string> madeAhead(RasterCache& cache, RasterSize size) {
        cache.makeAhead(girl_.shared(), size);
        cache.waitAhead();
        std::vector<std::string> parts;
        for (RasterCache::Made& m : cache.takeMade())
            parts.push_back(pixelsOf(wholeRaster(m.raster)));
        return parts;
    }
    [[nodiscard]] fs::path fileOf(RasterSize size) const {
        const std::string tail =
            "-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".argb";
        for (const auto& e : fs::directory_iterator(rasters_))
            if (e.path().filename().string().ends_with(tail)) return e.path();
        return {};
    }
};

// Made ahead, a large raster waits on disk, not in memory, and comes back from there exactly as
// made; a small one is handed back; without a disk cache a large one is handed back too.
TEST_F(RasterAhead, ALargeRasterMadeAheadWaitsOnDiskAndComesBackExactly) {
    const std::string whole = pixelsOf(girl_.data()->rasterize(largeSize.width, largeSize.height));
    RasterCache cache(rasters_);
    EXPECT_TRUE(madeAhead(cache, largeSize).empty()) << "made onto the disk only";
    const fs::path file = fileOf(largeSize);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(pixelsOf(cache.raster(*girl_.data(), largeSize.width, largeSize.height)), whole);

    EXPECT_TRUE(madeAhead(cache, largeSize).empty()) << "found on disk: not read";
    EXPECT_EQ(madeAhead(cache, smallSize).size(), 1u) << "small art is kept ready";

    RasterCache memoryOnly{fs::path{}};
    EXPECT_EQ(madeAhead(memoryOnly, largeSize), std::vector<std::string>{whole});
}

// A stored raster broken before its draw is made again by the draw that needs it, the same
// pixels; one whose header is foreign is made again ahead, and rewritten.
TEST_F(RasterAhead, ABrokenRasterLeftOnDiskIsMadeAgain) {
    const std::string whole = pixelsOf(girl_.data()->rasterize(largeSize.width, largeSize.height));
    RasterCache cache(rasters_);
    (void)madeAhead(cache, largeSize);
    const fs::path file = fileOf(largeSize);
    const std::string kept = readFile(file);

    std::string flipped = kept;
    flipped[flipped.size() / 2] ^= 0x40;
    writeFile(file, flipped);
    EXPECT_TRUE(madeAhead(cache, largeSize).empty()) << "its header is all the worker reads";
    EXPECT_EQ(pixelsOf(cache.raster(*girl_.data(), largeSize.width, largeSize.height)), whole);
    EXPECT_EQ(readFile(file), kept);

    std::string foreign = kept;
    foreign[20] ^= 1;
    writeFile(file, foreign);
    EXPECT_TRUE(madeAhead(cache, largeSize).empty());
    EXPECT_EQ(readFile(file), kept) << "made again ahead";
}

// The loading screen keeps no texture of a large raster; the scene's first frame reads it from
// disk (straight into its texture) and draws the same picture as a start that made nothing
// ahead, a file broken meanwhile too.
TEST_F(RasterAhead, ASceneWhoseLargeArtWaitedOnDiskDrawsTheSame) {
    auto sceneOf = [](std::string name, bool withArt) {
        return SceneEntry{std::move(name), [withArt](World& w) {
                              w.createObject("Main Camera").addComponent<Camera>();
                              for (const char* art : {backgroundArt, girlArt}) {
                                  if (!withArt) break;
                                  auto& r = w.createObject(art).addComponent<SpriteRenderer>();
                                  std::string error;
                                  r.sprite = assets()->sprite(art, error);
                              }
                              return std::vector<std::string>{};
                          }};
    };
    engine_.scenes().setBuildList({sceneOf("Salon", false), sceneOf("Spa", true)});
    Renderer& renderer = backend_->renderer();
    auto spaPicture = [&](bool ahead, bool broken) {
        EXPECT_TRUE(engine_.scenes().loadNow("Salon").empty());
        frames(1);
        (void)renderer.captureScreen();
        if (ahead) {
            renderer.prefetchScene("Spa");
            renderer.finishPrefetch();
            EXPECT_EQ(renderer.texturesKept(), 0u) << "the girl and the background wait on disk";
        }
        for (const RasterSize size : {largeSize, backgroundSize}) {
            if (!broken) break;
            std::string bytes = readFile(fileOf(size));
            bytes[bytes.size() / 2] ^= 0x40;
            writeFile(fileOf(size), bytes);
        }
        EXPECT_TRUE(engine_.scenes().loadNow("Spa").empty());
        frames(1);
        return renderer.captureScreen().pixels;
    };
    const auto drawn = spaPicture(false, false);
    ASSERT_FALSE(fileOf(largeSize).empty()) << "the spa drew her large";
    ASSERT_FALSE(fileOf(backgroundSize).empty()) << "and its background whole";
    EXPECT_EQ(spaPicture(true, false), drawn);
    EXPECT_EQ(spaPicture(true, true), drawn);
    EXPECT_EQ(spaPicture(false, false), drawn) << "read from disk, the file made again";
}

// A raster is SDL_image's rasterisation turned into ARGB8888 in its own buffer and cut to the
// size asked for: the same pixels as SDL's conversion, at sizes SDL_image rounds past.
TEST_F(RasterAhead, ARasterHasTheRasterisersPixelsInArgbAtTheSizeAsked) {
    for (const char* reference : {girlArt, backgroundArt, "sprites/ui/panel.svg"}) {
        const Sprite art = loadSprite(*backend_, reference);
        for (const RasterSize size : {largeSize, smallSize, backgroundSize}) {
            SCOPED_TRACE(::testing::Message()
                         << reference << " " << size.width << "x" << size.height);
            SDL_RWops* rw = SDL_RWFromConstMem(art.data()->svg.data(), int(art.data()->svg.size()));
            SDL_Surface* loaded = IMG_LoadSizedSVG_RW(rw, size.width, size.height);
            SDL_RWclose(rw);
            ASSERT_NE(loaded, nullptr);
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
            SDL_Surface* made = art.data()->rasterize(size.width, size.height);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->format->format, SDL_PIXELFORMAT_ARGB8888);
            const SDL_Rect cut{0, 0, std::min(converted->w, size.width),
                               std::min(converted->h, size.height)};
            EXPECT_EQ(made->w, cut.w);
            EXPECT_EQ(made->h, cut.h);
            std::string expected;
            for (int y = 0; y < cut.h; ++y)
                expected.append(static_cast<const char*>(converted->pixels) +
                                    std::ptrdiff_t(y) * converted->pitch,
                                std::size_t(cut.w) * 4);
            SDL_FreeSurface(converted);
            EXPECT_TRUE(pixelsOf(made) == expected);
        }
    }
}

// A text that changes every frame (the loading percentage) keeps the textures of its last few
// values only; one drawn again within a few frames is not laid out again.
TEST_F(RasterAhead, ATextThatKeepsChangingLeavesNoTrailOfTextures) {
    world().createObject("Main Camera").addComponent<Camera>();
    Renderer& renderer = backend_->renderer();
    const Font font = backend_->assets().defaultFont();
    std::string text;
    renderer.addOverlayPass([&](DrawContext& ctx) {
        if (!text.empty())
            ctx.drawText(font, 60, text, {0, 0, 0}, {12, 2}, TextAnchor::MiddleCenter,
                         {1, 1, 1, 1});
    });
    auto draw = [&](std::string shown) {
        text = std::move(shown);
        frames(1);
        return renderer.captureScreen().pixels;
    };
    const auto first = draw("Loading: 0%");
    for (int percent = 1; percent <= 100; ++percent)
        draw("Loading: " + std::to_string(percent) + "%");
    const std::size_t kept = renderer.texturesKept();
    EXPECT_LE(kept, 11u) << "the last few percentages only";
    draw("Loading: 99%");
    EXPECT_LT(renderer.texturesKept(), kept) << "drawn a frame ago: reused, the oldest gone";
    EXPECT_EQ(draw("Loading: 0%"), first) << "laid out again, the same pixels";
    for (int i = 0; i < 20; ++i) draw("");
    EXPECT_EQ(renderer.texturesKept(), 0u);
}

}  // namespace raster_ahead_test
}  // namespace platform::test
