/*
 * Loads sprites and fonts, both through the field loader that scenes use and straight from an
 * asset folder, and checks the errors, sizes, pixels and caching that result. Bad input has to
 * leave the asset empty and explain itself in an error naming the file or option. Tests that need
 * particular file contents write them into the fixture's directory and open an Assets on it, while
 * the others use the files of the regular asset folder. The raster test goes one step further and
 * reads pixels from the surface drawn for a requested size.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/render/Assets.hpp"
#include "platform/render/RasterSize.hpp"
#include "platform/render/RenderFixture.hpp"

namespace platform::test {
namespace {

// Holds a headless backend for the length of a test, so that assets can be loaded without a
// window.
class AssetFields : public EngineTest {
  protected:
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
};

TEST_F(AssetFields, BadSpriteReferencesGiveAnErrorNamingTheFile) {
    struct Case {
        const char* reference;
        const char* mentions;
    };
    const Case cases[] = {
        {"sprites/test/nothere.svg", "missing asset file \"sprites/test/nothere.svg\""},
        {"sprites/test/square.svg?tint=12", "tint \"12\""},
        {"sprites/test/square.svg?swap=ff0000", "swap \"ff0000\""},
        {"sprites/test/square.svg?glow=1", "unknown sprite option \"glow\""},
        {"../CMakeCache.txt", "stay inside"},
        {"/etc/passwd", "stay inside"},
    };
    for (const Case& c : cases) {
        // A fresh context for each case, so the count of one below can't include errors from an
        // earlier reference.
        FieldContext ctx;
        Sprite s;
        EXPECT_FALSE(FieldTraits<Sprite>::load(s, Json(c.reference), ctx)) << c.reference;
        ASSERT_EQ(ctx.errors().size(), 1u) << c.reference;
        EXPECT_NE(ctx.errors()[0].find(c.mentions), std::string::npos) << ctx.errors()[0];
        EXPECT_TRUE(s.empty());
    }
    // Broken files, in an asset folder of their own.
    Assets local(dir_.path());
    // These files exist and have a known extension, so the failure must come from reading their
    // contents and not from a missing file.
    writeFile(dir_ / "broken.svg", "not an svg");
    writeFile(dir_ / "broken.png", "not a png");
    writeFile(dir_ / "broken.ttf", "not a font");
    std::string error;
    EXPECT_TRUE(local.sprite("broken.svg", error).empty());
    EXPECT_NE(error.find("broken SVG \"broken.svg\""), std::string::npos) << error;
    EXPECT_TRUE(local.sprite("broken.png", error).empty());
    EXPECT_NE(error.find("broken image \"broken.png\""), std::string::npos) << error;
    EXPECT_TRUE(local.font("broken.ttf", error).empty());
    EXPECT_NE(error.find("broken font \"broken.ttf\""), std::string::npos) << error;

    FieldContext ctx;
    Font font;
    EXPECT_FALSE(FieldTraits<Font>::load(font, Json("fonts/None.ttf"), ctx));
    EXPECT_NE(ctx.errors().at(0).find("fonts/None.ttf"), std::string::npos);
}

// SDL_image sizes a raster by rounding the art's size times one scale up, which float noise can
// take a pixel past the size asked for: a raster a pixel taller than its draw is drawn scaled.
TEST_F(AssetFields, VectorArtIsRasterisedAtTheSizeAskedForOrSmallerInItsOwnProportions) {
    Assets local(dir_.path());
    // The red bar spans y = 890 to 910 on a canvas 900 high, so the last row of a full raster is
    // red. The circle ends at y = 650 and can't colour it.
    writeFile(
        dir_ / "canvas.svg",
        R"(<svg width="700" height="900"><rect y="890" width="700" height="20" fill="#ff0000"/>)"
        R"(<circle cx="350" cy="450" r="200" fill="#00ff00"/></svg>)");
    std::string error;
    const Sprite art = local.sprite("canvas.svg", error);
    ASSERT_FALSE(art.empty()) << error;
    struct Case {
        int width, height;
        RasterSize made;
    };
    // Worked numbers for the last case: the scales are 350 / 700 = 0.5 and 900 / 900 = 1. The
    // smaller one wins, which makes the raster 350 x 450.
    const Case cases[] = {
        {756, 972, {756, 972}},    // 972 / 900 in float times 900 is 972.00006
        {945, 1215, {945, 1215}},  // exact
        {350, 900, {350, 450}},    // other proportions: the smaller scale, as SDL_image takes
    };
    for (const Case& c : cases) {
        // The surface belongs to the caller, who frees it at the end of the round.
        SDL_Surface* s = art.data()->rasterize(c.width, c.height);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ((RasterSize{s->w, s->h}), c.made) << c.width << " x " << c.height;
        // The art's bottom row, which runs past its canvas, is still there.
        const auto* bottom = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(s->h - 1) * s->pitch);
        // Opaque red with alpha in the highest byte. The row was found through pitch, which counts
        // bytes and may exceed four times the width, hence the byte pointer before the cast to
        // pixels.
        EXPECT_EQ(bottom[s->w / 2], 0xffff0000u) << c.width << " x " << c.height;
        SDL_FreeSurface(s);
    }
}

TEST_F(AssetFields, VectorArtIsHeldToASizeAndAShapeCount) {
    std::string manyShapes = R"(<svg width="100" height="100">)";
    // One shape more than the limit, so an off-by-one in the count would let it load.
    for (int i = 0; i < 1001; ++i) manyShapes += R"(<rect width="100" height="100"/>)";
    manyShapes += "</svg>";
    struct Case {
        std::string svg;
        const char* error;  // empty: loads, at this size
        Vec2 size;
    };
    // Physical units count 96 pixels to the inch, so 50in is 4800 and too wide, while 1in equals
    // 96px. A viewBox supplies the size when width and height are absent, and a side of exactly
    // 4096 still passes.
    const Case cases[] = {
        {R"(<svg width="30000" height="30000"/>)",
         "SVG \"art.svg\" is 30000 x 30000 pixels; at most 4096 a side is allowed",
         {}},
        {R"(<svg width="50in" height="1in"/>)",
         "SVG \"art.svg\" is 4800 x 96 pixels; at most 4096 a side is allowed",
         {}},
        {R"(<svg viewBox="0 0 9000 10"/>)", "is 9000 x 10 pixels", {}},
        {R"(<svg><path d="M0 0 L 90000 90000"/></svg>)",
         "SVG \"art.svg\": the <svg> element declares no size (width and height, or a viewBox)",
         {}},
        {manyShapes, "SVG \"art.svg\" has 1001 shapes; at most 1000 are allowed", {}},
        {R"(<svg stroke-width="3" viewBox="0,0,4096,20"><rect width="9" height="9"/></svg>)",
         "",
         {4096, 20}},
        {R"(<svg width="96px" height="1in"/>)", "", {96, 96}},
    };
    for (const Case& c : cases) {
        // The cases reuse one file name with different contents, and sprites are cached, so a
        // shared Assets could return the art of an earlier case.
        Assets local(dir_.path());
        writeFile(dir_ / "art.svg", c.svg);
        std::string error;
        const Sprite sprite = local.sprite("art.svg", error);
        if (*c.error) {
            EXPECT_TRUE(sprite.empty()) << c.error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            ASSERT_FALSE(sprite.empty()) << c.svg.substr(0, 80) << ": " << error;
            EXPECT_EQ(sprite.pixelSize(), c.size) << c.svg.substr(0, 80);
        }
    }
}

TEST_F(AssetFields, SpritesAndFontsLoadOnceAndNullMeansNone) {
    FieldContext ctx;
    Sprite a, b;
    // The options are part of the reference: both loads use the same file with the same tint, and
    // text() must give the whole string back.
    ASSERT_TRUE(FieldTraits<Sprite>::load(a, Json("sprites/test/square.svg?tint=ff0000"), ctx));
    ASSERT_TRUE(FieldTraits<Sprite>::load(b, Json("sprites/test/square.svg?tint=ff0000"), ctx));
    EXPECT_EQ(a, b) << "cached by reference";
    EXPECT_EQ(a.pixelSize(), (Vec2{100, 100}));
    // 100 pixels make one world unit.
    EXPECT_EQ(a.worldSize(), (Vec2{1, 1}));
    EXPECT_EQ(FieldTraits<Sprite>::text(a), "sprites/test/square.svg?tint=ff0000");
    // Loaded into a sprite that already holds art: null counts as a success and has to clear the
    // old value, not leave it.
    ASSERT_TRUE(FieldTraits<Sprite>::load(a, Json(nullptr), ctx));
    EXPECT_TRUE(a.empty());
    Font f;
    EXPECT_TRUE(FieldTraits<Font>::load(f, Json("fonts/Comfortaa-Bold.ttf"), ctx));
    // The context was shared by the loads above, so this covers them together.
    EXPECT_TRUE(ctx.errors().empty());
}

}  // namespace
}  // namespace platform::test
