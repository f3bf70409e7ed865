// libFuzzer target: any bytes as SVG art. The asset loader's check must either refuse the text
// with a reason naming the file or pass it with a sane size; what it passes goes on to SDL_image's
// rasteriser as the game would hand it, which must then neither crash, leak nor disagree with the
// flat colour the check promised. Built only with clang (see README.md).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "platform/render/Assets.hpp"
#include "platform/render/SvgHeader.hpp"

namespace {

// Small rasters keep each input fast; the rasteriser's parse is the same at every size.
constexpr int rasterSide = 24;

std::uint32_t pixelAt(SDL_Surface* s, int x, int y) {
    std::uint32_t p = 0;
    SDL_LockSurface(s);
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    SDL_memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SvgHeader header;
    std::string error;
    const bool passed = SvgHeader::read(text, "fuzz.svg", SpriteData::maxSvgSide,
                                        SpriteData::maxSvgShapes, header, error);
    if (!passed) {
        fuzzCheck(error.find("\"fuzz.svg\"") != std::string::npos, "a refusal names the file");
        return 0;
    }
    fuzzCheck(error.empty(), "passed text has no error");
    fuzzCheck(header.width >= 1 && header.height >= 1 && header.width <= SpriteData::maxSvgSide &&
                  header.height <= SpriteData::maxSvgSide,
              "a passed size is 1 to the largest side");
    fuzzCheck(header.shapes <= SpriteData::maxSvgShapes, "a passed shape count is in bounds");
    fuzzCheck(!header.flatColour || header.cutShort.empty(), "cut short art is never flat");

    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* raster = IMG_LoadSizedSVG_RW(rw, rasterSide, rasterSide);
    SDL_RWclose(rw);
    // The raster keeps the art's proportions inside rasterSide x rasterSide; art thinner there
    // than two pixels has no whole pixel to show its colour.
    const double scale = std::min(rasterSide / header.width, rasterSide / header.height);
    if (header.flatColour && header.width * scale >= 2 && header.height * scale >= 2) {
        // Drawn as a filled rectangle instead of the raster: the raster must be that colour.
        fuzzCheck(raster != nullptr, "flat art rasterises");
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(raster, SDL_PIXELFORMAT_ARGB8888, 0);
        fuzzCheck(argb != nullptr, "flat art converts");
        const std::uint32_t centre = pixelAt(argb, argb->w / 2, argb->h / 2);
        fuzzCheck(centre == (0xff000000u | *header.flatColour),
                  "flat art's raster is its flat colour, opaque");
        SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(raster);
    return 0;
}
