#pragma once

#include <SDL_pixels.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Pixel loops of the frame composer, on ARGB8888 rows, giving exactly the pixels SDL's software
// renderer gives on x86-64 (its MMX blitters; SDL's other builds round a little otherwise).

// `count` pixels veiled by a fill of `veil` in place, as SDL blends a fill: each channel c
// becomes c * (255 - a) / 255 (cut down) plus the fill's own share (each colour times a / 255,
// cut down, and a itself).
void veilPixels(std::uint8_t* pixels, std::size_t count, SDL_Color veil);

// `count` pixels of `src` blended over `dst`, as SDL blends an unmodulated copy: a clear pixel
// leaves `dst`, an opaque one replaces it, any other gives each colour s * a / 256 + d * (255 -
// a) / 256 and alpha a * 255 / 256 + da * (255 - a) / 256 (each share cut down).
void blendPixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count);

// The same for a copy modulated by `mod`, as SDL blends it: each of the source's channels times
// its modulation / 255, its colours then times that alpha / 255, over `dst` times (255 - that
// alpha) / 255 (each cut down).
void tintPixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count, SDL_Color mod);

}  // namespace platform
