/*
 * Follows SVG art from its text to the screen and the disk. The first tests give SvgHeader plain
 * strings and check what it refuses, what size it reads, and whether it finds the art cut short or
 * of one flat colour. The later ones draw through a headless backend or call RasterCache directly,
 * and judge the result by a pixel at mid-screen or by the files under `cache/rasters`, the
 * directory that the backend and the tests' own caches share. That directory also holds the index
 * of what each scene drew, which the prefetch tests fill before they create a backend.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/render/Camera.hpp"
#include "platform/render/RasterCache.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/SvgHeader.hpp"

namespace platform::test {
namespace {

namespace fs = std::filesystem;

// Each row is read on its own with a limit of 4096 pixels a side. A refused row names a part of
// the message it must give, an accepted row the size it must have.
TEST(SvgHeader, RefusesWhatTheRasteriserCannotSizeBeforeItSeesTheText) {
    struct Case {
        // A std::string and not a const char*, since one row holds a NUL byte and is built with an
        // explicit length to keep it.
        std::string svg;
        const char* error;  // empty: read, at this size
        Vec2 size{};
    };
    // The number rows judge the text as well as the value: "0e333" is refused although it equals
    // zero. Ids such as a9e99 and the colour #ffe999 only look like exponents, so the row that
    // holds them is read.
    const Case cases[] = {
        // The root.
        {"not an svg", "broken SVG \"art.svg\": no <svg> element"},
        {R"(<html><svg width="9" height="9"/></html>)",
         "does not start with an <svg> element (it starts with <html>)"},
        {R"(<svg/>)", "does not start with an <svg> element (it starts with <svg/>)"},
        {"<!-- art -->", "broken SVG \"art.svg\": no <svg> element"},
        {R"(<svg width="9" hei)", "broken SVG \"art.svg\": the file ends inside its first tag"},
        {std::string("<svg width=\"9\" height=\"9\">\0</svg>", 30), "holds a NUL byte"},
        {R"(<svg width="9" height="9"><g><svg width="-5"/></g></svg>)",
         "an <svg> inside the art is not supported"},
        // A gradient of one stop, as the rasteriser counts them: each <stop> is the last
        // gradient's, closed or not; a second gradient starts its own count.
        {R"(<svg width="9" height="9"><linearGradient id="g"><stop offset="0"/></linearGradient>)"
         R"x(<rect width="9" height="9" fill="url(#g)"/></svg>)x",
         "a gradient has a single <stop>"},
        {R"(<svg width="9" height="9"><radialGradient id="a"><stop offset="0"/><stop offset="1"/>)"
         R"(</radialGradient><linearGradient id="b"/><stop offset="1"/></svg>)",
         "a gradient has a single <stop>"},
        {R"(<svg width="9" height="9"><linearGradient id="a"><stop offset="0"/></linearGradient>)"
         R"(<stop offset="1"/><linearGradient id="b"/></svg>)",
         "",
         {9, 9}},
        {R"(<svg width="9" height="9"><stop offset="0"/><linearGradient id="a"/></svg>)",
         "",
         {9, 9}},
        // A shape is given its gradient from the stops before it.
        {R"(<svg width="9" height="9"><defs><linearGradient id="g"><stop offset="0"/>)"
         R"x(</linearGradient></defs><rect width="9" height="9" fill="url(#g)"/><stop/></svg>)x",
         "a gradient has a single <stop>"},
        {R"(<svg width="9" height="9"><linearGradient id="g"><stop offset="0"/></linearGradient>)"
         R"x(<stop offset="1"/><rect width="9" height="9" fill="url(#g)"/></svg>)x",
         "",
         {9, 9}},
        // Numbers the rasteriser's floats cannot carry through its transforms and gradients.
        {R"(<svg width="9" height="9"><linearGradient id="g" x1="3e55"><stop/><stop/>)"
         R"x(<rect width="9" height="9" fill="url(#g)"/></svg>)x",
         "<linearGradient> x1 holds the number \"3e55\", which the rasteriser cannot hold"},
        {R"(<svg width="9" height="9"><linearGradient id="g" y2="0e333"><stop/><stop/>)"
         R"x(</linearGradient><rect width="9" height="9" fill="url(#g)"/></svg>)x",
         "y2 holds the number \"0e333\""},
        {R"(<svg width="9" height="9"><path d="M0 0L9 12345678z"/></svg>)",
         "<path> d holds the number \"12345678\""},
        {R"(<svg width="9" height="9" viewBox="0 0 9 1e7"/>)", "<svg> viewBox holds the number"},
        {R"x(<svg width="9" height="9"><g id="a9e99" style="fill:url(#b9e99)">)x"
         R"x(<rect width="9" height="9" fill="#ffe999" transform="scale(1e3)"/></g></svg>)x",
         "",
         {9, 9}},
        // Its size.
        {R"(<svg width="-5" height="9" viewBox="0 0 9 9"/>)",
         "SVG \"art.svg\": width \"-5\" is negative"},
        {R"(<svg width="9" height="0" viewBox="0 0 9 9"/>)", "height \"0\" is zero"},
        {R"(<svg width="0x10" height="9"/>)", "width \"0x10\" is not a length"},
        {R"(<svg width=" 9" height="9"/>)", "width \" 9\" is not a length"},
        {R"(<svg width="9em" height="9"/>)", "width \"9em\" is not a length"},
        {R"(<svg viewBox="0 0 -9 9"/>)", "viewBox \"0 0 -9 9\" has a negative or zero size"},
        {R"(<svg viewBox=" 0 0 9 9"/>)", "viewBox \" 0 0 9 9\" is not four numbers"},
        {R"(<svg viewBox="0 0 9"/>)", "is not four numbers"},
        {R"(<svg width="100%" height="9"/>)", "declares no size"},
        {R"(<svg width="30000" height="30000"/>)",
         "SVG \"art.svg\" is 30000 x 30000 pixels; at most 4096 a side is allowed"},
        {R"(<svg width="1e9" height="1"/>)", "at most 4096 a side"},
        {R"(<svg width="0.001" height="9"/>)", "at least 1 a side is needed"},
        // Read as the rasteriser reads it: prolog, comments, a byte-order mark, spaced
        // attributes, a percentage falling back on the viewBox.
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a > b -->\n<!DOCTYPE svg>\n"
         "<svg width = '12' height=\"3pt\"></svg>",
         "",
         {12, 4}},
        {R"(<svg width="100%" height="100%" viewBox="0,0,64,32"></svg>)", "", {64, 32}},
        {R"(<svg width="9.5" height="1in"/>)", "", {10, 96}},
    };
    // Nothing carries over from one row to the next: the header and the error start fresh each
    // time.
    for (const Case& c : cases) {
        SvgHeader header;
        std::string error;
        const bool read = SvgHeader::read(c.svg, "art.svg", 4096, 1000, header, error);
        if (*c.error) {
            EXPECT_FALSE(read) << c.svg;
            // A search and not an equality, so a row may give just the telling part of a message.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.svg << ": " << error;
        } else {
            // Asserted, because a header that was not read has no size to compare.
            ASSERT_TRUE(read) << c.svg << ": " << error;
            // Sizes are compared rounded up to whole pixels: 9.5 becomes 10, 3pt is 3 * 96 / 72 =
            // 4, and 1in is 96.
            EXPECT_EQ((Vec2{float(std::ceil(header.width)), float(std::ceil(header.height))}),
                      c.size)
                << c.svg;
        }
    }
}

// Art that ends after its root tag is still read, with the reason kept in `cutShort`; only an end
// inside the first tag is refused, as the test above shows. A flat colour is reported when a
// single opaque rectangle is found to cover the whole picture.
TEST(SvgHeader, TellsCutShortArtAndFlatColourApart) {
    struct Case {
        const char* svg;
        const char* cutShort;  // empty: whole
        // Optional, so that black, which is 0x000000, differs from no flat colour at all.
        std::optional<std::uint32_t> flat;
    };
    // In the viewBox rows the smaller scale wins. A 16 x 16 box in a 32 x 32 root is doubled and
    // fills it, so the art is flat; in a 32 x 16 root the scale is min(2, 1) = 1, half the width
    // stays clear, and it is not.
    const Case cases[] = {
        {R"(<svg width="9" height="9"><path d="M0 0 L9 9"/></svg>)", "", {}},
        {R"(<svg width="9" height="9"><path d="M0 0 L9)", "ends inside a tag", {}},
        {R"(<svg width="9" height="9"><path d="M0 0 L9 9"/>)", "ends before </svg>", {}},
        {R"(<svg width="9" height="9"/>)", "", {}},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
  <rect width="16" height="16" fill="#2a1030"/>
</svg>)",
         "", 0x2a1030},
        {R"(<svg width="8" height="4" viewBox="0 0 8 4"><rect x="0" width="100%" height="4" fill="#ffffff"></rect></svg>)",
         "", 0xffffff},
        {R"(<svg width="8" height="4"><rect x="0" width="100%" height="4" fill="#ffffff"></rect></svg>)",
         "",
         {}},
        // Anything that lets the background through is drawn as art.
        {R"(<svg width="16" height="16"><rect width="16" height="16" fill="#000000")", "a tag", {}},
        {R"(<svg width="16" height="16"><rect width="15" height="16" fill="#000000"/></svg>)",
         "",
         {}},
        {R"(<svg width="16" height="16"><rect width="16" fill="#000000"/></svg>)", "", {}},
        {R"(<svg viewBox="0 0 8 8"><rect width=junk|="8" fill="#336699"/></svg>)", "", {}},
        {R"(<svg width="16" height="16"><rect width="16" height="16" fill="#000000" opacity=".5"/></svg>)",
         "",
         {}},
        {R"(<svg width="16" height="16" viewBox="1 0 16 16"><rect width="16" height="16" fill="#000000"/></svg>)",
         "",
         {}},
        // A viewBox is fitted into the root's size keeping its proportions.
        {R"(<svg width="32" height="32" viewBox="0 0 16 16"><rect width="16" height="16" fill="#000000"/></svg>)",
         "", 0x000000},
        {R"(<svg width="32" height="16" viewBox="0 0 16 16"><rect width="16" height="16" fill="#000000"/></svg>)",
         "",
         {}},
        {R"(<svg width="1" viewBox="0 0 16 16"><rect width="16" height="16" fill="#000000"/></svg>)",
         "",
         {}},
        {R"(<svg width="16" height="16"><rect width="16" height="16" fill="#000"/><rect width="1" height="1"/></svg>)",
         "",
         {}},
    };
    for (const Case& c : cases) {
        SvgHeader header;
        std::string error;
        // Every row must be read, the cut short ones included, or there would be no header to look
        // at.
        ASSERT_TRUE(SvgHeader::read(c.svg, "art.svg", 4096, 1000, header, error)) << error;
        if (*c.cutShort)
            EXPECT_NE(header.cutShort.find(c.cutShort), std::string::npos)
                << c.svg << ": " << header.cutShort;
        else
            EXPECT_EQ(header.cutShort, "") << c.svg;
        // Compared for every row, so a file cut short inside its rectangle must also report no
        // flat colour.
        EXPECT_EQ(header.flatColour, c.flat) << c.svg;
    }
}

// Gives each test a headless backend and the directory where that backend keeps its rasters. Tests
// that must prepare the directory before a backend exists use EngineTest itself, because here the
// backend is made before the test body runs.
class SvgArt : public EngineTest {
  protected:
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    const fs::path rasters_ = dir_ / "cache" / "rasters";

    // The colour at mid-screen with `sprite` drawn over a grey camera, at `alpha` and `scale`.
    Color drawnAt(const Sprite& sprite, float alpha, float scale = 4) {
        // Starts from an empty world, so that repeated calls in one test never draw over each
        // other's art or leave a second camera behind.
        world().clear();
        world().createObject("Main Camera").addComponent<Camera>().backgroundColor = {.5f, .5f, .5f,
                                                                                      1};
        auto& r = world().createObject("Art").addComponent<SpriteRenderer>();
        r.sprite = sprite;
        r.color = {1, 1, 1, alpha};
        r.transform().setLocalScale({scale, scale, 1});
        frames(1);
        // The middle of the 1920 x 1080 screen, where the sprite is centred. Even 16-pixel art
        // covers it: 0.16 units * 4 * 108 pixels a unit is about 69 pixels across.
        return backend_->renderer().captureScreen().at(960, 540);
    }
    // Counts the rasters alone, as the scenes' index can lie in the same directory.
    [[nodiscard]] std::size_t rasterFiles() const {
        std::size_t n = 0;
        // With an error code a directory that cannot be opened, such as one not made yet, counts
        // as empty; without it the iterator would throw.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(rasters_, ec))
            n += e.path().extension() == ".argb";
        return n;
    }
};

// Being cut short is a warning and not an error: the sprite is still usable, drawn from what the
// file does hold.
TEST_F(SvgArt, ACutShortFileLoadsWithOneWarningNamingIt) {
    std::vector<std::string> warnings;
    engine_.log().addListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    // The second path stops inside its `d` attribute, after the root and the first path are
    // complete.
    writeFile(dir_ / "half.svg", R"(<svg width="9" height="9"><path d="M0 0 L9 9"/><path d="M)");
    Assets local(dir_.path());
    std::string error;
    EXPECT_FALSE(local.sprite("half.svg", error).empty()) << error;
    // The second request must be answered without reading the file again, or a second warning
    // would break the count below.
    EXPECT_FALSE(local.sprite("half.svg", error).empty()) << "read once";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "SVG \"half.svg\" is cut short: the file ends inside a tag");
}

// Flat art may be filled as a plain rectangle instead of rasterised, and the two ways have to
// blend alike. The tint's last byte, c0, makes both sprites partly clear (192 / 255, about 0.75),
// so the tint's alpha is tested together with the renderer's.
TEST_F(SvgArt, FlatArtFilledLooksAsTheSameArtRasterised) {
    writeFile(dir_ / "flat.svg",
              R"(<svg width="16" height="16"><rect width="16" height="16" fill="#2a1030"/></svg>)");
    // The same colour, but not known flat (a group around it).
    writeFile(
        dir_ / "art.svg",
        R"(<svg width="16" height="16"><g><rect width="16" height="16" fill="#2a1030"/></g></svg>)");
    Assets local(dir_.path());
    std::string error;
    const Sprite filled = local.sprite("flat.svg?tint=ffffffc0", error);
    const Sprite rasterised = local.sprite("art.svg?tint=ffffffc0", error);
    // Makes sure the sprites really take different ways. If both were flat, or neither, the
    // comparison below would prove nothing.
    ASSERT_TRUE(filled.data()->flatColor && !rasterised.data()->flatColor);
    // The tint multiplies each of these: at 0.5 the art covers about 0.75 * 0.5 = 0.38 of the grey
    // behind it.
    for (const float alpha : {1.0f, 0.5f, 0.1f}) {
        SCOPED_TRACE(alpha);
        // Allows one and a half steps of an 8-bit channel, room for the two ways to round
        // differently.
        EXPECT_TRUE(near(drawnAt(filled, alpha), drawnAt(rasterised, alpha), 1.5f / 255));
    }
}

// Art can be clear through the renderer's colour or through its own tint, and both must leave the
// grey background untouched and the disk without a raster.
TEST_F(SvgArt, ClearArtIsNeitherRasterisedNorDrawn) {
    const Sprite art = loadSprite(*backend_, "sprites/girl/girl.svg");
    const Sprite tintedClear = loadSprite(*backend_, "sprites/girl/girl.svg?tint=ffffff00");
    EXPECT_TRUE(near(drawnAt(art, 0, 0.5f), {.5f, .5f, .5f, 1}));
    EXPECT_TRUE(near(drawnAt(tintedClear, 1, 0.5f), {.5f, .5f, .5f, 1}));
    EXPECT_EQ(rasterFiles(), 0u);
    // The same art at full alpha does make a file, which shows that the zero above comes from the
    // art being clear and not from a count that misses files.
    drawnAt(art, 1, 0.5f);
    EXPECT_EQ(rasterFiles(), 1u) << "drawn once it shows";
}

// The cache must notice a damaged file by itself, return the same pixels as when the raster was
// first made, and put the file right again.
TEST_F(SvgArt, RastersComeBackFromDiskAndBrokenOrForeignFilesAreMadeAgain) {
    const Sprite art = loadSprite(*backend_, "sprites/girl/girl.svg");
    RasterCache cache(rasters_);
    // Takes over the surface: the bytes are copied out before it is freed, so each call to
    // raster() can be passed straight in.
    auto pixelsOf = [](SDL_Surface* s) {
        std::string bytes(static_cast<const char*>(s->pixels), std::size_t(s->pitch) * s->h);
        SDL_FreeSurface(s);
        return bytes;
    };
    const std::string made = pixelsOf(cache.raster(*art.data(), 70, 90));
    ASSERT_EQ(rasterFiles(), 1u);
    // The first entry is the raster just made, the one file counted above.
    const fs::path file = fs::directory_iterator(rasters_)->path();
    const std::string kept = readFile(file);

    // Every damage starts from the bytes in `kept` and not from the file as it is, so the cases do
    // not build on each other.
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"kept as it is", [] {}},
        {"a pixel flipped",
         [&] {
             std::string bytes = kept;
             // The middle of the file lies among the pixels, far behind the header, and flipping
             // one bit is certain to change the byte. The length and the header stay right, so
             // checking those alone would let this file through.
             bytes[bytes.size() / 2] ^= 0x40;
             writeFile(file, bytes);
         }},
        {"cut short", [&] { writeFile(file, kept.substr(0, kept.size() - 4)); }},
        {"another art's header",
         [&] {
             std::string bytes = kept;
             // A byte of the header, with the pixels left whole: here the file is sound in itself
             // but does not belong to the art that was asked for.
             bytes[20] ^= 1;
             writeFile(file, bytes);
         }},
        {"not a raster", [&] { writeFile(file, std::string(kept.size(), 'x')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // Equal pixels alone could come from a raster made again and never stored, which is why
        // the file is compared as well.
        EXPECT_EQ(pixelsOf(cache.raster(*art.data(), 70, 90)), made);
        EXPECT_EQ(readFile(file), kept) << "rewritten whole";
    }
    // Another size or tint is another file; no temporary is left behind.
    const Sprite tinted = loadSprite(*backend_, "sprites/girl/girl.svg?tint=ff0000");
    // Only the files matter from here on, so the surfaces are freed at once. With the first raster
    // that makes three: plain at 70 x 90, tinted at 70 x 90, and plain at 35 x 45.
    SDL_FreeSurface(cache.raster(*tinted.data(), 70, 90));
    SDL_FreeSurface(cache.raster(*art.data(), 35, 45));
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(rasters_)) {
        // Looks at every entry and not just the rasters, since a temporary file left behind would
        // have another extension.
        EXPECT_EQ(e.path().extension(), ".argb") << e.path();
        ++files;
    }
    EXPECT_EQ(files, 3u);
}

// The index is a text file with a line for each raster: scene, reference and size, separated by
// tabs. Reading it drops doubled and unusable lines one by one and keeps the good ones around
// them.
TEST_F(SvgArt, EachScenesRastersAreRememberedAcrossStartsAndBadLinesSkipped) {
    {
        RasterCache cache(rasters_);
        cache.noteDrawn("2. Spa Scene", "sprites/spa/soap.svg", {194, 129});
        // Noted twice on purpose: the same scene, reference and size must come back as one entry.
        cache.noteDrawn("2. Spa Scene", "sprites/spa/soap.svg", {194, 129});
        cache.noteDrawn("2. Spa Scene", "sprites/spa/soap.svg", {195, 129});
        cache.noteDrawn("2. Spa Scene", "sprites/girl/girl.svg?tint=ff0000", {642, 826});
        cache.noteDrawn("1. Main Menu Scene", "sprites/ui/play.svg", {200, 200});
        // A tab inside the reference would shift the line's fields, so this entry must not come
        // back.
        cache.noteDrawn("2. Spa Scene", "bad\treference", {5, 5});
    }
    {
        // An earlier build's lines (heights alone) and broken sizes are skipped.
        std::ofstream index(rasters_ / "scenes.txt", std::ios::app);
        // Each of these fails for a reason of its own, such as a missing side, a sign, a zero, a
        // space in front, something after the number, or a side that is far too large.
        for (const char* size : {"130", "-4x5", "5x-4", "99999x5", "5x99999", "", "12px", "12x",
                                 "x12", "12x12x", " 12x12", "0x5", "+5x5"})
            index << "2. Spa Scene\tsprites/spa/x.svg\t" << size << "\n";
        // A line without any size field.
        index << "2. Spa Scene\tsprites/spa/x.svg\n";
    }
    // A new cache knows only what the file holds, as after a restart of the game.
    RasterCache again(rasters_);
    const auto spa = again.drawnIn("2. Spa Scene");
    // The girl and the soap at two widths. A fourth entry would mean that a doubled or a broken
    // line got through.
    ASSERT_EQ(spa.size(), 3u);
    // The girl was noted after the soaps and still comes first: the entries are ordered by
    // reference, and the soap's two sizes follow with 194 before 195.
    EXPECT_EQ(spa[0].reference, "sprites/girl/girl.svg?tint=ff0000");
    EXPECT_EQ(spa[0].size, (RasterSize{642, 826}));
    EXPECT_EQ(spa[1].reference, "sprites/spa/soap.svg");
    EXPECT_EQ(spa[2].size, (RasterSize{195, 129})) << "another width is another raster";
    EXPECT_EQ(again.drawnIn("1. Main Menu Scene").size(), 1u);
    // A scene that was never noted gives an empty list, not an error.
    EXPECT_TRUE(again.drawnIn("4. DressUp Scene").empty());
}

TEST_F(EngineTest, TheLoadingScreensPrefetchMakesTheNextScenesRastersBeforeItShows) {
    // A previous run drew the girl in the spa, 336 x 432 pixels.
    RasterCache(dir_ / "cache" / "rasters")
        .noteDrawn("2. Spa Scene", "sprites/girl/girl.svg", {336, 432});
    // Created after the note above, so the index is in place before the renderer can read it.
    auto backend = headlessBackend(engine_);
    Renderer& renderer = backend->renderer();
    // Headless, only a run that draws makes art ahead.
    renderer.prefetchScene("2. Spa Scene");
    EXPECT_EQ(renderer.prefetchPending(), 0u);
    (void)renderer.captureScreen();
    renderer.prefetchScene("2. Spa Scene");
    // One size is noted for the scene, so one raster is waited for.
    EXPECT_EQ(renderer.prefetchPending(), 1u);
    // Made on a worker thread, taken by a later frame.
    for (int i = 0; i < 500 && renderer.prefetchPending() > 0; ++i) {
        // Each frame gives the renderer a chance to take what the worker has finished. The limit
        // of 500 rounds, at least a second of sleep, lets a stuck worker fail the check below
        // instead of hanging the run.
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(renderer.prefetchPending(), 0u);
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir_ / "cache" / "rasters"))
        if (e.path().extension() == ".argb") made.push_back(e.path().filename().string());
    // Exactly one file, at the width and height of the note: the prefetch makes the noted size and
    // no others.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].ends_with("-336x432.argb")) << made[0];
}

// Making a raster ahead and holding its texture are separate things. These backgrounds, both
// larger than the 1920 x 1080 screen and over 9 MB each at four bytes a pixel, are only stored,
// and the scene reads them back when it first draws.
TEST_F(EngineTest, TheLoadingScreensPrefetchLeavesFullScreenBackgroundsOnDisk) {
    // Two full-screen backgrounds: neither is held while the loading screen shows.
    RasterCache(dir_ / "cache" / "rasters")
        .noteDrawn("2. Spa Scene", "sprites/spa/background.svg", {2073, 1166});
    RasterCache(dir_ / "cache" / "rasters")
        .noteDrawn("2. Spa Scene", "sprites/spa/background.svg", {2048, 1152});
    auto backend = headlessBackend(engine_);
    Renderer& renderer = backend->renderer();
    (void)renderer.captureScreen();
    // The same art at two sizes counts as two rasters, so two files are expected below.
    renderer.prefetchScene("2. Spa Scene");
    frames(1);
    // Completes the outstanding work before the files and textures are counted, so no polling loop
    // is needed here.
    renderer.finishPrefetch();
    std::size_t stored = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "cache" / "rasters"))
        stored += e.path().extension() == ".argb";
    EXPECT_EQ(stored, 2u) << "made, and stored";
    EXPECT_EQ(renderer.prefetchPending(), 0u);
    // Checked after the work is done, when a texture held for the next scene would already be
    // counted.
    EXPECT_EQ(renderer.texturesKept(), 0u) << "the spa's first draw reads them from disk";
}

}  // namespace
}  // namespace platform::test
