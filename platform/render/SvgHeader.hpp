#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the asset loader learns of SVG art from its text alone, before any rasterising: the size
// the root element declares, the shape count, whether the file looks cut short and whether the
// art is one flat colour. The tags are read exactly as SDL_image's parser reads them (a tag ends
// at the first '>', attributes as it splits them), so what passes here parses there to the same
// root size.
struct SvgHeader {
    // Sides in pixels at 96 per inch.
    double width = 0, height = 0;
    // Drawing elements; each costs a pass over its area at every raster.
    std::size_t shapes = 0;
    // Why the file looks cut short (it ends inside a tag or before `</svg>`); empty when whole.
    std::string cutShort;
    // The art is a single opaque rectangle over its whole area in this colour (0xRRGGBB), so it
    // can be drawn as a filled rectangle instead of a texture.
    std::optional<std::uint32_t> flatColour;

    // False with `error` naming the file (`name`) and what is wrong for text that is no SVG with
    // a sane declared size: no `<svg>` root after the XML prolog and comments, a width,
    // height or viewBox that is negative, zero, unreadable or above `maxSide`, no size at all,
    // a nested `<svg>`, a NUL byte, or more than `maxShapes` shapes.
    static bool read(std::string_view text, std::string_view name, double maxSide,
                     std::size_t maxShapes, SvgHeader& out, std::string& error);
};

}  // namespace platform
