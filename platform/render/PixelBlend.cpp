#include "platform/render/PixelBlend.hpp"

#include <cstring>

// On x86-64 Linux the loops are also made for AVX2, which takes twice the pixels at a time; the
// one to run is chosen as the game loads, before ThreadSanitizer's runtime starts, which that
// choice would crash.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GLOW_THREAD_SANITIZER
#endif
#endif
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && \
    !defined(__SANITIZE_THREAD__) && !defined(GLOW_THREAD_SANITIZER)
#define GLOW_AVX2_CLONE [[gnu::target_clones("avx2", "default")]]
#else
#define GLOW_AVX2_CLONE
#endif

namespace platform {

namespace {

// Eight pixels, and their channels two by two (red and blue, green and alpha) in 16-bit lanes.
using Pixels = std::uint32_t __attribute__((vector_size(32)));
using Lanes = std::uint16_t __attribute__((vector_size(32)));
constexpr std::size_t step = sizeof(Pixels) / 4;
// Red and blue, or green and alpha (shifted down), of a pixel in their lanes.
constexpr std::uint32_t low = 0x00ff00ffu;

// Whether every pixel of `v` is zero.
[[gnu::always_inline]] inline bool none(const Pixels& v) {
    std::uint64_t w[4];
    std::memcpy(w, &v, sizeof w);
    return (w[0] | w[1] | w[2] | w[3]) == 0;
}

// `mix(s, d)` on each eight pixels of `src` (s) over `dst` (d), but, when `skipClear`, runs of
// clear ones, which leave what lies under; the last few go through a step of their own, the
// rest of it zero.
template <bool skipClear, class Mix>
[[gnu::always_inline]] inline void eachStep(const std::uint8_t* src, std::uint8_t* dst,
                                            std::size_t count, const Mix& mix) {
    std::size_t i = 0;
    for (; i + step <= count; i += step) {
        Pixels s, d;
        std::memcpy(&s, src + i * 4, sizeof s);
        if (skipClear && none(s >> 24)) continue;
        std::memcpy(&d, dst + i * 4, sizeof d);
        mix(s, d);
        std::memcpy(dst + i * 4, &d, sizeof d);
    }
    if (i == count) return;
    const std::size_t n = (count - i) * 4;
    Pixels s{}, d{};
    std::memcpy(&s, src + i * 4, n);
    std::memcpy(&d, dst + i * 4, n);
    mix(s, d);
    std::memcpy(dst + i * 4, &d, n);
}

// `out`: eight pixels of `s` over `d`; `a`: the alpha of each pixel of `s`. (Written through a
// reference: a 32-byte vector returned by value has another ABI without AVX.)
[[gnu::always_inline]] inline void blend(const Pixels& s, const Pixels& d, const Pixels& a,
                                         Pixels& out) {
    // The source's colours count a / 256 and its alpha 255 / 256, what lies under (255 - a) /
    // 256: channel by channel (x * y) / 256, each product in its 16-bit lane.
    const Pixels pair = a | a << 16, keep = pair ^ low, own = a | 0x00ff0000u;
    const Lanes redBlue = (reinterpret_cast<Lanes>(s & low) * reinterpret_cast<Lanes>(pair) >> 8) +
                          (reinterpret_cast<Lanes>(d & low) * reinterpret_cast<Lanes>(keep) >> 8);
    const Lanes greenAlpha =
        (reinterpret_cast<Lanes>(s >> 8 & low) * reinterpret_cast<Lanes>(own) >> 8) +
        (reinterpret_cast<Lanes>(d >> 8 & low) * reinterpret_cast<Lanes>(keep) >> 8);
    const Pixels greenAlphaUp = reinterpret_cast<Pixels>(greenAlpha) << 8;
    const Pixels mixed = reinterpret_cast<Pixels>(redBlue) | greenAlphaUp;
    const Pixels clear = reinterpret_cast<Pixels>(a == 0);
    const Pixels opaque = reinterpret_cast<Pixels>(a == 255);
    out = (mixed & ~(clear | opaque)) | (d & clear) | (s & opaque);
}

// `x` channel by channel / 255 (cut down), for every channel up to 255 * 255.
[[gnu::always_inline]] inline void by255(Lanes& x) {
    x = (x + 1 + (x >> 8)) >> 8;
}

// `d`: eight pixels of `s` modulated by `byRedBlue` and `byGreenAlpha` (the modulation's
// channels two by two) over `d`.
[[gnu::always_inline]] inline void tint(const Pixels& s, Pixels& d, const Pixels& byRedBlue,
                                        const Pixels& byGreenAlpha) {
    Lanes redBlue = reinterpret_cast<Lanes>(s & low) * reinterpret_cast<Lanes>(byRedBlue);
    Lanes greenAlpha =
        reinterpret_cast<Lanes>(s >> 8 & low) * reinterpret_cast<Lanes>(byGreenAlpha);
    by255(redBlue);
    by255(greenAlpha);
    // The modulated alpha weighs the colours, and what lies under takes the rest.
    const Pixels a = reinterpret_cast<Pixels>(greenAlpha) >> 16;
    const Pixels pair = a | a << 16, keep = pair ^ low, own = a | 0x00ff0000u;
    redBlue *= reinterpret_cast<Lanes>(pair);
    greenAlpha *= reinterpret_cast<Lanes>(own);
    Lanes underRedBlue = reinterpret_cast<Lanes>(d & low) * reinterpret_cast<Lanes>(keep);
    Lanes underGreenAlpha = reinterpret_cast<Lanes>(d >> 8 & low) * reinterpret_cast<Lanes>(keep);
    by255(redBlue);
    by255(greenAlpha);
    by255(underRedBlue);
    by255(underGreenAlpha);
    const Pixels up = reinterpret_cast<Pixels>(greenAlpha + underGreenAlpha) << 8;
    d = reinterpret_cast<Pixels>(redBlue + underRedBlue) | up;
}

}  // namespace

GLOW_AVX2_CLONE
void blendPixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) {
    eachStep<true>(
        src, dst, count, [](const Pixels& s, Pixels& d) __attribute__((always_inline)) {
            const Pixels a = s >> 24;
            // Opaque runs, most of the rest of a soft picture, skip the arithmetic.
            if (none(a ^ 255))
                d = s;
            else
                blend(s, d, a, d);
        });
}

GLOW_AVX2_CLONE
void veilPixels(std::uint8_t* pixels, std::size_t count, SDL_Color veil) {
    const auto share = [&veil](Uint8 c) { return std::uint32_t(c * veil.a / 255); };
    const Pixels ownRedBlue = Pixels{} + (share(veil.r) << 16 | share(veil.b));
    const Pixels ownGreenAlpha = Pixels{} + (std::uint32_t(veil.a) << 16 | share(veil.g));
    const Pixels keep = Pixels{} + (std::uint32_t(255 - veil.a) * 0x00010001u);
    eachStep<false>(
        pixels, pixels, count, [&](const Pixels& p, Pixels& d) __attribute__((always_inline)) {
            Lanes redBlue = reinterpret_cast<Lanes>(p & low) * reinterpret_cast<Lanes>(keep);
            Lanes greenAlpha =
                reinterpret_cast<Lanes>(p >> 8 & low) * reinterpret_cast<Lanes>(keep);
            by255(redBlue);
            by255(greenAlpha);
            const Pixels up = (reinterpret_cast<Pixels>(greenAlpha) + ownGreenAlpha) << 8;
            d = (reinterpret_cast<Pixels>(redBlue) + ownRedBlue) | up;
        });
}

GLOW_AVX2_CLONE
void tintPixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count, SDL_Color mod) {
    const Pixels byRedBlue = Pixels{} + (std::uint32_t(mod.r) << 16 | mod.b);
    const Pixels byGreenAlpha = Pixels{} + (std::uint32_t(mod.a) << 16 | mod.g);
    eachStep<true>(
        src, dst, count, [&](const Pixels& s, Pixels& d) __attribute__((always_inline)) {
            tint(s, d, byRedBlue, byGreenAlpha);
        });
}

}  // namespace platform
