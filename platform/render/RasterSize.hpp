#pragma once

namespace platform {

// A raster's size in pixels.
struct RasterSize {
    int width = 0, height = 0;
    friend auto operator<=>(const RasterSize&, const RasterSize&) = default;
};

// The pixel size of art drawn over a `width` x `height` rectangle of output pixels, so a raster
// that size is copied unscaled: the software renderer cuts the rectangle's size to whole pixels
// towards zero (`cutsToWhole`), others sample over it and get it rounded. 1 to 4096 a side.
[[nodiscard]] RasterSize drawnRasterSize(float width, float height, bool cutsToWhole) noexcept;

}  // namespace platform
