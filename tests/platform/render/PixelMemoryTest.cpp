#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/render/PixelMemory.hpp"

namespace platform::test {
namespace {

// Bytes that tell one offset from another, so a lost or shifted copy shows.
std::uint8_t pixelMemoryByte(std::size_t i) {
    return static_cast<std::uint8_t>(i * 7 + i / 4096);
}

// SDL's buffers, large ones mapped on huge pages and the rest SDL's own, keep what is written in
// them through every size change, come zeroed from calloc, and free (made before or after).
TEST(PixelMemory, SdlBuffersKeepTheirBytesAcrossTheLargeBufferThreshold) {
    void* before = SDL_malloc(3 << 20);  // SDL's own allocator made it
    ASSERT_NE(before, nullptr);
    const bool mapped = mapLargeBuffers();
    EXPECT_EQ(mapLargeBuffers(), mapped);

    void* large = SDL_malloc(5 << 20);
    ASSERT_NE(large, nullptr);
    if (mapped) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % (2 << 20), 0u) << "on a huge page";
    }

    auto* zeroed = static_cast<std::uint8_t*>(SDL_calloc(3, 1 << 20));
    ASSERT_NE(zeroed, nullptr);
    bool allZero = true;
    for (std::size_t i = 0; i < (3u << 20); i += 997) allZero = allZero && zeroed[i] == 0;
    EXPECT_TRUE(allZero);

    // Small to large, larger, smaller and small again: the bytes that fit stay.
    std::size_t size = 1000;
    auto* p = static_cast<std::uint8_t*>(SDL_malloc(size));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < size; ++i) p[i] = pixelMemoryByte(i);
    for (const std::size_t next :
         {std::size_t(3) << 20, std::size_t(7) << 20, std::size_t(1) << 21, std::size_t(500)}) {
        p = static_cast<std::uint8_t*>(SDL_realloc(p, next));
        ASSERT_NE(p, nullptr) << next;
        const std::size_t kept = std::min(size, next);
        bool same = true;
        for (std::size_t i = 0; i < kept; ++i) same = same && p[i] == pixelMemoryByte(i);
        EXPECT_TRUE(same) << size << " -> " << next;
        for (std::size_t i = kept; i < next; ++i) p[i] = pixelMemoryByte(i);
        size = next;
    }

    // A surface of a raster's size is written whole and freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2073, 1166, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    std::memset(s->pixels, 0x5a, std::size_t(s->pitch) * s->h);
    EXPECT_EQ(static_cast<std::uint8_t*>(s->pixels)[std::size_t(s->pitch) * s->h - 1], 0x5a);
    SDL_FreeSurface(s);

    SDL_free(p);
    SDL_free(zeroed);
    SDL_free(large);
    SDL_free(before);
    SDL_free(nullptr);
}

}  // namespace
}  // namespace platform::test
