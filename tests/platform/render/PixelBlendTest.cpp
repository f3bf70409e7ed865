/*
 * Compares blendPixels and tintPixels with SDL on generated rows. Each combination of modulation,
 * alpha pattern, length and background makes one source and one destination row; SDL blends them
 * through a texture onto the canvas, and the matching loop blends a separate copy. One canvas,
 * renderer and texture serve all combinations, so each round sets pixels and modulation anew
 * before it draws.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/PixelBlend.hpp"

namespace platform::test {
namespace {

// Rows of pixels blended by the composer's loops against SDL's software renderer blending the
// same row, as a texture, over the same pixels, unmodulated and modulated (in colour, in alpha,
// in both): every alpha, runs of clear and opaque pixels between soft ones, and lengths that
// leave every remainder of the loops' step.
TEST(PixelBlend, RowsBlendAsSdlsSoftwareRendererBlendsACopy) {
    struct Case {
        const char* name;
        std::uint32_t (*alpha)(int x, std::uint32_t random);
    };
    const Case cases[] = {
        {"every alpha", [](int x, std::uint32_t) { return std::uint32_t(x % 256); }},
        {"clear and opaque runs with soft edges",
         [](int x, std::uint32_t r) {
             // In each 24 pixels, 0 to 8 are clear, 9 to 19 opaque and 20 to 23 random. The shift
             // skips the generator's lowest bits, which repeat after short periods.
             return x % 24 < 9 ? 0u : x % 24 < 20 ? 255u : (r >> 8) % 256;
         }},
        {"random", [](int, std::uint32_t r) { return (r >> 8) % 256; }},
        {"all clear", [](int, std::uint32_t) { return 0u; }},
        {"all opaque", [](int, std::uint32_t) { return 255u; }},
    };
    const int lengths[] = {1, 3, 4, 5, 7, 8, 9, 15, 17, 256, 1027};
    // White and opaque: unmodulated, the plain blend.
    const SDL_Color mods[] = {
        {255, 255, 255, 255}, {90, 42, 74, 255}, {255, 255, 255, 103}, {199, 10, 250, 75}};
    constexpr int width = 1027;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The software renderer draws straight into this surface, so its pixels are SDL's result. One
    // row of 32-bit pixels has no padding, which lets a plain memcpy fill it.
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(canvas, nullptr) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(canvas);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    SDL_Texture* row =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, 1);
    ASSERT_NE(row, nullptr) << SDL_GetError();
    SDL_SetTextureBlendMode(row, SDL_BLENDMODE_BLEND);
    std::uint32_t random = 12345;
    // Unsigned overflow wraps and serves as the modulus. The state runs on from round to round, so
    // the rounds get different rows.
    const auto next = [&random] { return random = random * 1664525u + 1013904223u; };
    for (const SDL_Color mod : mods)
        for (const Case& c : cases)
            for (const int length : lengths)
                for (const bool opaqueUnder : {false, true}) {
                    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(length) + " pixels" +
                                 (opaqueUnder ? " over opaque ones" : "") + ", modulated by " +
                                 std::to_string(mod.r) + "," + std::to_string(mod.g) + "," +
                                 std::to_string(mod.b) + "," + std::to_string(mod.a));
                    std::vector<std::uint32_t> src(width), dst(width);
                    for (int x = 0; x < width; ++x) {
                        // The shifted colour fills only the low 24 bits and cannot disturb the
                        // alpha above it. Clear pixels keep a random colour, so a loop that lets
                        // it through is caught.
                        src[x] = c.alpha(x, next()) << 24 | (next() >> 8);
                        dst[x] = next() | (opaqueUnder ? 0xff000000u : 0u);
                    }
                    SDL_UpdateTexture(row, nullptr, src.data(), width * 4);
                    SDL_SetTextureColorMod(row, mod.r, mod.g, mod.b);
                    SDL_SetTextureAlphaMod(row, mod.a);
                    // This replaces the previous round's result. That round was flushed, so no
                    // draw of its own is left to land on the new pixels.
                    std::memcpy(canvas->pixels, dst.data(), width * 4);
                    const SDL_Rect part{0, 0, length, 1};
                    SDL_RenderCopy(sdl, row, &part, &part);
                    // SDL may batch draw calls; without the flush the canvas could still hold the
                    // unblended row when it is compared.
                    SDL_RenderFlush(sdl);
                    std::vector<std::uint32_t> ours = dst;
                    const auto* from = reinterpret_cast<const std::uint8_t*>(src.data());
                    auto* onto = reinterpret_cast<std::uint8_t*>(ours.data());
                    // The AND is 255 only when all four values are: 255, 255, 255, 103 gives 103
                    // and goes to tintPixels.
                    if ((mod.r & mod.g & mod.b & mod.a) == 255)
                        blendPixels(from, onto, std::size_t(length));
                    else
                        tintPixels(from, onto, std::size_t(length), mod);
                    const auto* theirs = static_cast<const std::uint32_t*>(canvas->pixels);
                    // The comparison runs over the full width, not just the length. After a blend
                    // of 4 pixels the other 1023 must still equal dst, which catches a loop that
                    // writes past its end.
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(ours[x], theirs[x])
                            << "pixel " << x << " of " << std::hex << src[x] << " over " << dst[x];
                }
    // Destroying a renderer also frees its textures, so the texture goes first; the surface goes
    // last because the renderer draws into it.
    SDL_DestroyTexture(row);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(canvas);
}

}  // namespace
}  // namespace platform::test
