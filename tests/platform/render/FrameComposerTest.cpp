#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/FrameComposer.hpp"

namespace platform::test {
namespace {

constexpr int composerW = 320, composerH = 180;

// SDL's software renderer on the dummy video driver: on a surface of the test's own (the
// headless game's set-up) or on a window (the windowed game's).
class ComposerOutput {
  public:
    explicit ComposerOutput(bool window) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (window) {
            window_ = SDL_CreateWindow("composer", 0, 0, composerW, composerH, SDL_WINDOW_HIDDEN);
            if (window_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        } else {
            canvas_ = SDL_CreateRGBSurfaceWithFormat(0, composerW, composerH, 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
            if (canvas_) sdl_ = SDL_CreateSoftwareRenderer(canvas_);
        }
    }
    ~ComposerOutput() {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        if (canvas_) SDL_FreeSurface(canvas_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    ComposerOutput(const ComposerOutput&) = delete;
    ComposerOutput& operator=(const ComposerOutput&) = delete;

    [[nodiscard]] SDL_Renderer* sdl() const { return sdl_; }
    // The surface drawn on (null on the window).
    [[nodiscard]] SDL_Surface* canvas() const { return canvas_; }

    // Textures are made as the game makes its art: on the surface the composer given the canvas
    // draws their plain copies itself.

    // A smooth picture with a clear margin, drawn smoothly and blended, as the game's art is.
    SDL_Texture* picture(int w, int h) {
        std::vector<std::uint32_t> pixels(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool margin = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                pixels[std::size_t(y) * w + x] =
                    margin ? 0u
                           : 0xff000000u | std::uint32_t(x * 255 / w) << 16 |
                                 std::uint32_t(y * 255 / h) << 8 | 0x60u;
            }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* t = s ? readableTexture(sdl_, s) : nullptr;
        SDL_FreeSurface(s);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        textures_.push_back(t);
        return t;
    }

    // A blended, smoothly scaled texture of `s` (freed), noted opaque when `noted`.
    SDL_Texture* fromSurface(SDL_Surface* s, bool noted) {
        SDL_Texture* t = readableTexture(sdl_, s);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            if (noted) noteOpaque(t, s);
            textures_.push_back(t);
        }
        SDL_FreeSurface(s);
        return t;
    }

    // Art made from a surface, as the game's is, and noted opaque when `noted`: opaque but for
    // a soft last column (art rasterised between whole pixels), and a clear pixel at `hole`
    // unless that lies outside.
    SDL_Texture* backdrop(int w, int h, SDL_Point hole, bool noted) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t alpha = x == w - 1 ? 0x90u : 0xffu;
                static_cast<std::uint32_t*>(s->pixels)[std::size_t(y) * (s->pitch / 4) + x] =
                    x == hole.x && y == hole.y ? 0x00ff00ffu
                                               : alpha << 24 | std::uint32_t(x * 7 % 256) << 16 |
                                                     std::uint32_t(y * 5 % 256) << 8 | 0x40u;
            }
        return fromSurface(s, noted);
    }

    // Art made from a surface as the game's is, noted when `noted`: a panel (rounded: clear
    // corners and a soft edge; else only its top and bottom edges soft) with a clear hole and a
    // soft patch inside it.
    SDL_Texture* panel(int w, int h, bool noted, bool rounded = true) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        const float r = float(std::min(w, h)) / 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float cx =
                    rounded ? std::clamp(float(x) + 0.5f, r, float(w) - r) : float(x) + 0.5f;
                const float cy = std::clamp(float(y) + 0.5f, r, float(h) - r);
                const float out = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - r + 2;
                std::uint32_t alpha = out <= 0   ? 255u
                                      : out >= 2 ? 0u
                                                 : std::uint32_t(255 - out * 120);
                if (x > w / 2 && x < w / 2 + 9 && y > h / 3 && y < h / 3 + 7) alpha = 0;
                if (x > w / 4 && x < w / 4 + 5 && y > h / 2 && y < h / 2 + 20) alpha = 0x70;
                static_cast<std::uint32_t*>(s->pixels)[std::size_t(y) * (s->pitch / 4) + x] =
                    alpha << 24 | std::uint32_t(x * 5 % 256) << 16 |
                    std::uint32_t(y * 3 % 256) << 8 | 0x90u;
            }
        return fromSurface(s, noted);
    }

    [[nodiscard]] std::vector<std::uint8_t> read() const {
        std::vector<std::uint8_t> rgb(std::size_t(composerW) * composerH * 3);
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), composerW * 3);
        return rgb;
    }

  private:
    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvas_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

// A frame of a small scene: an opaque backdrop, a picture sliding, one swaying slowly (the
// menu's title), one spinning fast and flipped, a half-clear one (an item's backing) and, for
// some frames, a fading one.
void composerScene(DrawList& list, int frame, SDL_Texture* a, SDL_Texture* b) {
    list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255}, SDL_BLENDMODE_NONE);
    list.copy(a, {0, 0, 60, 40}, {10.0f + frame * 1.5f, 20, 60, 40}, {255, 255, 255, 255});
    const double sway = 1.5 * std::sin(frame * 0.05);
    list.copyEx(b, {0, 0, 120, 40}, {100.3f, 60.6f, 120, 40}, {255, 255, 255, 255}, sway, 0);
    list.copyEx(a, {0, 0, 60, 40}, {40.5f, 110, 45, 30}, {255, 200, 200, 255}, frame * 7.0,
                SDL_FLIP_HORIZONTAL);
    list.copy(b, {0, 0, 120, 40}, {180, 130, 120, 40}, {255, 255, 255, 128});
    if (frame % 20 < 8)
        list.copy(a, {0, 0, 60, 40}, {250, 10, 60, 40}, {255, 255, 255, Uint8(frame * 12 % 256)});
}

class FrameComposerOutputs : public ::testing::TestWithParam<bool> {};

TEST_P(FrameComposerOutputs, FramesDrawnInPartsMatchWholeRedrawsOnTheSurfaceAndTheWindow) {
    ComposerOutput out(GetParam());
    ASSERT_NE(out.sdl(), nullptr) << SDL_GetError();
    SDL_Texture* a = out.picture(60, 40);
    SDL_Texture* b = out.picture(120, 40);
    FrameComposer composer(out.sdl(), out.canvas());
    int inParts = 0;
    for (int frame = 0; frame < 60; ++frame) {
        composerScene(composer.begin(composerW, composerH), frame, a, b);
        composer.compose();
        const long long redrawn = composer.lastRedrawn();
        const auto parts = out.read();
        composer.setFullRedraw(true);
        composer.recompose();
        const auto whole = out.read();
        composer.setFullRedraw(false);
        if (redrawn < (long long)composerW * composerH) ++inParts;
        ASSERT_EQ(parts, whole) << "frame " << frame;
    }
    EXPECT_GE(inParts, 50);
}

// A texture freed while the composer keeps frames and a new one made at its address (the same
// texture with other pixels, the composer told it was freed), drawn where the first was: the
// next frame, drawn in parts, draws the new one there as a whole redraw does.
TEST_P(FrameComposerOutputs, ATextureMadeWhereAFreedOneWasIsDrawnAgain) {
    ComposerOutput out(GetParam());
    ASSERT_NE(out.sdl(), nullptr) << SDL_GetError();
    SDL_Texture* mover = out.picture(60, 40);
    SDL_Texture* still = out.picture(60, 40);
    ASSERT_TRUE(mover && still) << SDL_GetError();
    FrameComposer composer(out.sdl(), out.canvas());
    const auto frame = [&](int n) {
        DrawList& list = composer.begin(composerW, composerH);
        list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255},
                  SDL_BLENDMODE_NONE);
        list.copy(still, {0, 0, 60, 40}, {120, 70, 60, 40}, {255, 255, 255, 255});
        list.copy(mover, {0, 0, 60, 40}, {10.0f + float(n * 3), 20, 60, 40}, {255, 255, 255, 255});
        composer.compose();
    };
    frame(0);
    frame(1);
    const std::vector<std::uint32_t> green(std::size_t(60) * 40, 0xc000ff00u);
    SDL_UpdateTexture(still, nullptr, green.data(), 60 * 4);
    composer.forget(still);
    frame(2);
    const long long redrawn = composer.lastRedrawn();
    const auto parts = out.read();
    composer.setFullRedraw(true);
    composer.recompose();
    EXPECT_TRUE(parts == out.read());
    EXPECT_LT(redrawn, (long long)composerW * composerH);
}

INSTANTIATE_TEST_SUITE_P(Outputs, FrameComposerOutputs, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Window" : "Surface"; });

// A turned copy drawn by the composer against SDL's own turned copy of the same draw: the same
// picture inside (within a few steps: the angle and place are kept to fine steps, and the two
// sample a little differently), the same backdrop outside.
TEST(FrameComposerTurns, TurnedCopiesLookAsSdlTurnsThem) {
    struct Case {
        double angle;
        int flip;
        SDL_FRect dst;
    };
    const Case cases[] = {
        {-1.3, 0, {100.3f, 60.6f, 120, 40}},
        {0.7, 0, {20, 20, 150, 50}},
        {12, SDL_FLIP_HORIZONTAL, {90.5f, 50.25f, 120, 40}},
        {90, 0, {100, 40, 120, 40}},
        {180, SDL_FLIP_VERTICAL, {100, 70, 120, 40}},
        {-135, 0, {110, 60, 96, 32}},
        {0, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL, {40.6f, 30.3f, 120, 40}},
    };
    ComposerOutput ours(false), theirs(false);
    ASSERT_NE(ours.sdl(), nullptr) << SDL_GetError();
    ASSERT_NE(theirs.sdl(), nullptr) << SDL_GetError();
    SDL_Texture* mine = ours.picture(120, 40);
    SDL_Texture* sdls = theirs.picture(120, 40);
    FrameComposer composer(ours.sdl());
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + " flip " + std::to_string(c.flip));
        auto draw = [&c](DrawList& list, SDL_Texture* t) {
            list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255},
                      SDL_BLENDMODE_NONE);
            list.copyEx(t, {0, 0, 120, 40}, c.dst, {255, 255, 255, 255}, c.angle, c.flip);
        };
        draw(composer.begin(composerW, composerH), mine);
        composer.compose();
        DrawList list;
        list.clear(composerW, composerH, true);
        draw(list, sdls);
        list.draw(theirs.sdl());
        const auto a = ours.read(), b = theirs.read();
        // Each pixel taken back into the drawn rectangle: well inside it or well outside.
        const double turn = c.angle * 3.14159265358979323846 / 180;
        const double cx = c.dst.x + c.dst.w / 2, cy = c.dst.y + c.dst.h / 2;
        int worst = 0, compared = 0;
        for (int y = 0; y < composerH; ++y)
            for (int x = 0; x < composerW; ++x) {
                const double rx = x + 0.5 - cx, ry = y + 0.5 - cy;
                const double u = std::abs(std::cos(turn) * rx + std::sin(turn) * ry);
                const double v = std::abs(-std::sin(turn) * rx + std::cos(turn) * ry);
                const double inX = c.dst.w / 2 - u, inY = c.dst.h / 2 - v;
                // The picture's clear margin is two texels: its inside starts past three.
                const bool within = inX > 4 && inY > 4, without = inX < -2 || inY < -2;
                if (!within && !without) continue;
                ++compared;
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = (std::size_t(y) * composerW + x) * 3 + k;
                    worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
                }
            }
        EXPECT_GT(compared, composerW * composerH / 2);
        EXPECT_LE(worst, 6);
    }
}

// Scaled copies (a button pulsing, art drawn larger or smaller than made) drawn by the composer
// against SDL's own scaled blending of the same draws, pixel for pixel, on the canvas and the
// window: inside the output, reaching out of it, clipped, and fading.
TEST_P(FrameComposerOutputs, ScaledCopiesDrawAsSdlScalesThem) {
    ComposerOutput ours(GetParam()), theirs(GetParam());
    ASSERT_NE(ours.sdl(), nullptr) << SDL_GetError();
    ASSERT_NE(theirs.sdl(), nullptr) << SDL_GetError();
    SDL_Texture* mine = ours.panel(120, 140, true);
    SDL_Texture* sdls = theirs.panel(120, 140, false);
    ASSERT_TRUE(mine && sdls) << SDL_GetError();
    auto scene = [](DrawList& list, int frame, SDL_Texture* art) {
        list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255},
                  SDL_BLENDMODE_NONE);
        const float pulse = 1 + 0.08f * float(frame % 7);
        list.copy(art, {0, 0, 120, 140}, {40, 10, 60 * pulse, 70 * pulse}, {255, 255, 255, 255});
        list.copy(art, {10, 20, 100, 100}, {150.5f, 30, 130, 95}, {255, 255, 255, 255});
        list.copy(art, {0, 0, 120, 140}, {260, 100, 96, 112}, {255, 255, 255, 255});
        const SDL_Rect clip{0, 0, 200, 150};
        list.setClip(&clip);
        // Fading: a steady modulation is drawn on the window from a copy modulated once, within
        // a step of SDL's rounding.
        list.copy(art, {0, 0, 120, 140}, {float(frame * 4), 90, 80, 93},
                  {255, 220, 200, Uint8(100 + frame * 9)});
        list.setClip(nullptr);
    };
    FrameComposer composer(ours.sdl(), ours.canvas());
    for (int frame = 0; frame < 16; ++frame) {
        scene(composer.begin(composerW, composerH), frame, mine);
        composer.compose();
        DrawList list;
        list.clear(composerW, composerH, true);
        scene(list, frame, sdls);
        list.draw(theirs.sdl());
        SDL_RenderPresent(theirs.sdl());
        ASSERT_TRUE(ours.read() == theirs.read()) << "frame " << frame;
    }
}

// Opaque art noted as such is copied unblended and hides what lies under it: frames in parts
// with noted art against SDL's own blending of the same art drawn whole, pixel for pixel. A
// backdrop larger than the screen with its soft column off it, then on it; one with a clear
// pixel (never taken for opaque); and a small opaque panel over a sliding picture.
TEST(FrameComposerOpaqueArt, NotedOpaqueArtDrawsAsSdlBlendsIt) {
    struct Case {
        const char* name;
        SDL_FRect backdrop;
        SDL_Point hole;
    };
    const Case cases[] = {
        {"soft column off the screen", {-12, -8, 340, 200}, {-1, -1}},
        {"soft column on the screen", {-30, -8, 340, 200}, {-1, -1}},
        {"clear pixel", {-12, -8, 340, 200}, {150, 90}},
    };
    for (const bool own : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (own ? ", drawn by the composer" : ", drawn by SDL"));
            ComposerOutput ours(false), theirs(false);
            ASSERT_NE(ours.sdl(), nullptr) << SDL_GetError();
            ASSERT_NE(theirs.sdl(), nullptr) << SDL_GetError();
            const int bw = int(c.backdrop.w), bh = int(c.backdrop.h);
            SDL_Texture* mineBack = ours.backdrop(bw, bh, c.hole, true);
            SDL_Texture* mineWall = ours.backdrop(80, 60, {-1, -1}, true);
            SDL_Texture* mineItem = ours.picture(60, 40);
            SDL_Texture* sdlsBack = theirs.backdrop(bw, bh, c.hole, false);
            SDL_Texture* sdlsWall = theirs.backdrop(80, 60, {-1, -1}, false);
            SDL_Texture* sdlsItem = theirs.picture(60, 40);
            ASSERT_TRUE(mineBack && mineWall && sdlsBack && sdlsWall) << SDL_GetError();
            auto scene = [](DrawList& list, int frame, SDL_Texture* back, SDL_Texture* wall,
                            SDL_Texture* item, const SDL_FRect& at) {
                list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255},
                          SDL_BLENDMODE_NONE);
                list.copy(back, {0, 0, int(at.w), int(at.h)}, at, {255, 255, 255, 255});
                list.copy(item, {0, 0, 60, 40}, {20.0f + frame * 3, 100, 60, 40},
                          {255, 255, 255, 255});
                list.copy(wall, {0, 0, 80, 60}, {60, 90, 80, 60}, {255, 255, 255, 255});
                list.copy(item, {0, 0, 60, 40}, {200, 20.0f + frame * 2, 60, 40},
                          {255, 255, 255, 255});
            };
            FrameComposer composer(ours.sdl(), own ? ours.canvas() : nullptr);
            for (int frame = 0; frame < 30; ++frame) {
                scene(composer.begin(composerW, composerH), frame, mineBack, mineWall, mineItem,
                      c.backdrop);
                composer.compose();
                DrawList list;
                list.clear(composerW, composerH, true);
                scene(list, frame, sdlsBack, sdlsWall, sdlsItem, c.backdrop);
                list.draw(theirs.sdl());
                ASSERT_EQ(ours.read(), theirs.read()) << "frame " << frame;
            }
        }
}

// Every value of each channel across its columns (red rising, green falling, blue in steps),
// opaque: a fill blended over it meets every colour value.
SDL_Texture* composerEveryValue(SDL_Renderer* sdl) {
    std::vector<std::uint32_t> pixels(std::size_t(256) * 64);
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 256; ++x)
            pixels[y * 256 + x] = 0xff000000u | x << 16 | (255 - x) << 8 | (x * 7 + y * 4) % 256;
    SDL_Texture* t =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 256, 64);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels.data(), 256 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

// A fader fading over the whole screen, in black and in colour, at alphas from nearly clear to
// nearly opaque, with a picture moving under it some frames and one drawn over it: frames on
// the surface and on the window against SDL's own blending of the same draws, pixel for pixel.
TEST_P(FrameComposerOutputs, VeiledFramesMatchSdlsBlendedFill) {
    struct Case {
        const char* name;
        SDL_Color veil;
    };
    const Case cases[] = {{"black", {0, 0, 0, 0}}, {"pink", {250, 120, 200, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerOutput ours(GetParam()), theirs(GetParam());
        ASSERT_NE(ours.sdl(), nullptr) << SDL_GetError();
        ASSERT_NE(theirs.sdl(), nullptr) << SDL_GetError();
        SDL_Texture* mineValues = composerEveryValue(ours.sdl());
        SDL_Texture* sdlsValues = composerEveryValue(theirs.sdl());
        SDL_Texture* mineItem = ours.picture(60, 40);
        SDL_Texture* sdlsItem = theirs.picture(60, 40);
        ASSERT_TRUE(mineValues && sdlsValues) << SDL_GetError();
        auto scene = [&c](DrawList& list, int frame, SDL_Texture* values, SDL_Texture* item) {
            list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255},
                      SDL_BLENDMODE_NONE);
            list.copy(values, {0, 0, 256, 64}, {10, 10, 256, 64}, {255, 255, 255, 255});
            list.copy(values, {0, 0, 256, 64}, {40, 90, 256, 64}, {255, 255, 255, 255});
            // Still for a few frames at a time, so the kept picture is drawn again in parts.
            list.copy(item, {0, 0, 60, 40}, {20.0f + float(frame / 4 * 9), 60, 60, 40},
                      {255, 255, 255, 255});
            SDL_Color veil = c.veil;
            veil.a = Uint8(1 + frame * 37 % 254);
            list.fill({0, 0, float(composerW), float(composerH)}, veil, SDL_BLENDMODE_BLEND);
            list.copy(item, {0, 0, 60, 40}, {250, 120.0f - float(frame), 60, 40},
                      {255, 255, 255, 255});
        };
        FrameComposer composer(ours.sdl(), ours.canvas());
        for (int frame = 0; frame < 40; ++frame) {
            scene(composer.begin(composerW, composerH), frame, mineValues, mineItem);
            composer.compose();
            DrawList list;
            list.clear(composerW, composerH, true);
            scene(list, frame, sdlsValues, sdlsItem);
            list.draw(theirs.sdl());
            SDL_RenderPresent(theirs.sdl());
            ASSERT_EQ(ours.read(), theirs.read()) << "frame " << frame;
        }
        SDL_DestroyTexture(mineValues);
        SDL_DestroyTexture(sdlsValues);
    }
}

// Two triangles of one colour recorded as a list's geometry against SDL's own drawing of the
// triangles, pixel for pixel: rectangles at whole pixels on and over the screen's edges in
// either order of corners, a translucent one, one at part pixels and two triangles that share
// an edge instead of a diagonal.
TEST(FrameComposerFlatTriangles, FlatRectanglesOfTrianglesDrawAsSdlDrawsThem) {
    struct Case {
        const char* name;
        SDL_FPoint corners[6];
        Uint8 alpha;
    };
    const Case cases[] = {
        {"banner", {{0, 30}, {320, 30}, {320, 0}, {0, 30}, {320, 0}, {0, 0}}, 255},
        {"over the edges", {{-8, -4}, {400, -4}, {400, 50}, {-8, -4}, {400, 50}, {-8, 50}}, 255},
        {"other diagonal", {{10, 20}, {200, 20}, {10, 100}, {200, 100}, {10, 100}, {200, 20}}, 255},
        {"translucent", {{0, 30}, {320, 30}, {320, 0}, {0, 30}, {320, 0}, {0, 0}}, 128},
        {"part pixels",
         {{10.5f, 20}, {200, 20}, {200, 100.5f}, {10.5f, 20}, {200, 100.5f}, {10.5f, 100.5f}},
         255},
        {"sharing an edge",
         {{10, 20}, {200, 20}, {200, 100}, {200, 20}, {200, 100}, {10, 100}},
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerOutput ours(false), theirs(false);
        ASSERT_NE(ours.sdl(), nullptr) << SDL_GetError();
        ASSERT_NE(theirs.sdl(), nullptr) << SDL_GetError();
        std::vector<SDL_Vertex> vertices;
        for (const SDL_FPoint& p : c.corners)
            vertices.push_back({p, {41, 128, 219, c.alpha}, {0, 0}});
        FrameComposer composer(ours.sdl());
        DrawList& list = composer.begin(composerW, composerH);
        list.fill({0, 0, float(composerW), float(composerH)}, {30, 200, 90, 255},
                  SDL_BLENDMODE_NONE);
        list.geometry(nullptr, vertices);
        composer.compose();
        DrawList base;
        base.clear(composerW, composerH, true);
        base.fill({0, 0, float(composerW), float(composerH)}, {30, 200, 90, 255},
                  SDL_BLENDMODE_NONE);
        base.draw(theirs.sdl());
        SDL_SetRenderDrawBlendMode(theirs.sdl(), SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(theirs.sdl(), nullptr, vertices.data(), int(vertices.size()), nullptr,
                           0);
        EXPECT_TRUE(ours.read() == theirs.read());
    }
}

// Art noted with its soft and clear parts inside is drawn in pieces (its opaque ones copied,
// its clear ones left out): frames in parts against SDL's own blending of the same art drawn
// whole, pixel for pixel. A panel sliding under a clip that cuts through it, one at whole
// four-pixel steps (where the copy leaves a column to the blend), one still, the same art
// fading elsewhere, with a picture moving under and over them.
TEST(FrameComposerOpaqueArt, ArtDrawnInPiecesDrawsAsSdlBlendsIt) {
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "drawn by the composer" : "drawn by SDL");
        ComposerOutput ours(false), theirs(false);
        ASSERT_NE(ours.sdl(), nullptr) << SDL_GetError();
        ASSERT_NE(theirs.sdl(), nullptr) << SDL_GetError();
        SDL_Texture* minePanel = ours.panel(120, 140, true);
        SDL_Texture* mineWide = ours.panel(160, 60, true, false);
        SDL_Texture* mineItem = ours.picture(60, 40);
        SDL_Texture* sdlsPanel = theirs.panel(120, 140, false);
        SDL_Texture* sdlsWide = theirs.panel(160, 60, false, false);
        SDL_Texture* sdlsItem = theirs.picture(60, 40);
        ASSERT_TRUE(minePanel && mineWide && sdlsPanel && sdlsWide) << SDL_GetError();
        auto scene = [](DrawList& list, int frame, SDL_Texture* panel, SDL_Texture* wide,
                        SDL_Texture* item) {
            list.fill({0, 0, float(composerW), float(composerH)}, {30, 60, 90, 255},
                      SDL_BLENDMODE_NONE);
            list.copy(item, {0, 0, 60, 40}, {100, 10.0f + float(frame * 3), 60, 40},
                      {255, 255, 255, 255});
            // The same art fading elsewhere leaves its texture modulated.
            list.copy(panel, {0, 0, 120, 140}, {230, 40, 120, 140},
                      {255, 255, 255, Uint8(60 + frame * 4)});
            const SDL_Rect clip{20, 15, 250, 150};
            list.setClip(&clip);
            list.copy(panel, {0, 0, 120, 140}, {float(frame * 5 - 40), 20, 120, 140},
                      {255, 255, 255, 255});
            list.setClip(nullptr);
            list.copy(wide, {0, 0, 160, 60}, {float(140 + frame / 3 * 4), 100, 160, 60},
                      {255, 255, 255, 255});
            list.copy(panel, {0, 0, 120, 140}, {190, 5, 120, 140}, {255, 255, 255, 255});
            list.copy(item, {0, 0, 60, 40}, {20.0f + float(frame * 4), 120, 60, 40},
                      {255, 255, 255, 255});
        };
        FrameComposer composer(ours.sdl(), own ? ours.canvas() : nullptr);
        for (int frame = 0; frame < 40; ++frame) {
            scene(composer.begin(composerW, composerH), frame, minePanel, mineWide, mineItem);
            composer.compose();
            DrawList list;
            list.clear(composerW, composerH, true);
            scene(list, frame, sdlsPanel, sdlsWide, sdlsItem);
            list.draw(theirs.sdl());
            ASSERT_TRUE(ours.read() == theirs.read()) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace platform::test
