#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// A picture turned about the centre of the rectangle it is drawn in, made once so that drawing
// it is a plain blended copy.
struct Turn {
    float centerX = 0, centerY = 0;  // on the output, in pixels
    float width = 0, height = 0;     // the drawn rectangle's size
    double angle = 0;                // degrees, clockwise on the output
    bool flipX = false, flipY = false;
};

// The whole pixels a turned picture can touch on the output.
struct TurnedBox {
    int x = 0, y = 0, width = 0, height = 0;
};
[[nodiscard]] TurnedBox turnedBox(const Turn& turn);

// `source` (ARGB8888, `sourceWidth` x `sourceHeight`, straight alpha) turned as `turn` says into
// the pixels of `box` (ARGB8888, row after row), sampled bilinearly between texel centres the
// way SDL's smooth rotation samples; outside the picture stays fully clear.
[[nodiscard]] std::vector<std::uint32_t> turnPicture(std::span<const std::uint32_t> source,
                                                     int sourceWidth, int sourceHeight,
                                                     const Turn& turn, const TurnedBox& box);

}  // namespace platform
