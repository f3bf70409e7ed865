#include "platform/render/PixelMemory.hpp"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#endif

namespace platform {

#if defined(__GLIBC__)
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

// Buffers this large are mapped on their own.
constexpr std::size_t largeBytes = std::size_t(1) << 20;
constexpr std::size_t hugePage = std::size_t(2) << 20;

// SDL's own allocator, which everything not mapped here still goes to.
struct SdlAllocator {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
SdlAllocator sdl;

// The buffers mapped here, by address, with their sizes; SDL frees from any thread.
std::mutex mappedMutex;
std::unordered_map<void*, std::size_t>& mapped() {
    static auto* m = new std::unordered_map<void*, std::size_t>;
    return *m;
}

// A mapping of `bytes` (all zero) starting on a huge page, in huge pages where it spans whole
// ones: a new raster or texture is then a few faults instead of one for every 4 KB page, which
// the frame that shows new art paid for (2,400 for the spa's background). Its tail past the
// last whole huge page stays in small pages, so it holds no more memory than before.
void* mapBuffer(std::size_t bytes) {
    const std::size_t span = bytes + hugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    const std::size_t pageSize = 4096;
    const std::size_t length = (bytes + pageSize - 1) & ~(pageSize - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (const std::uintptr_t end = aligned + length; end < start + span)
        munmap(reinterpret_cast<void*>(end), start + span - end);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, length, MADV_HUGEPAGE);
    const std::lock_guard lock(mappedMutex);
    mapped().emplace(p, length);
    return p;
}

// The size of a buffer mapped here (taken off the list), or 0 for SDL's own.
std::size_t unlist(void* p) {
    const std::lock_guard lock(mappedMutex);
    const auto it = mapped().find(p);
    if (it == mapped().end()) return 0;
    const std::size_t length = it->second;
    mapped().erase(it);
    return length;
}

void* SDLCALL mallocPixels(std::size_t bytes) {
    return bytes >= largeBytes ? mapBuffer(bytes) : sdl.malloc(bytes);
}

void* SDLCALL callocPixels(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return count * size >= largeBytes ? mapBuffer(count * size) : sdl.calloc(count, size);
}

void SDLCALL freePixels(void* p) {
    if (!p) return;
    if (const std::size_t length = unlist(p)) {
        munmap(p, length);
        return;
    }
    sdl.free(p);
}

void* SDLCALL reallocPixels(void* p, std::size_t bytes) {
    std::size_t length = 0;
    if (p) {
        const std::lock_guard lock(mappedMutex);
        const auto it = mapped().find(p);
        if (it != mapped().end()) length = it->second;
    }
    // SDL's own buffers stay with SDL's allocator, which knows their size.
    if (length == 0) return sdl.realloc(p, bytes);
    if (bytes == 0) bytes = 1;
    void* moved = mallocPixels(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, p, std::min(length, bytes));
    freePixels(p);
    return moved;
}

}  // namespace
#endif

bool mapLargeBuffers() {
#if defined(__GLIBC__)
    static const bool done = [] {
        // Rasters and textures are megabytes each and come and go with every scene. glibc raises
        // its mapping threshold to the size of the first large buffer freed; from then on they
        // all land in heaps that shrink only from their top, so a scene's freed art stayed
        // resident under the next scene's (10 to 20 MB at a scene change). A fixed threshold
        // keeps them mapped.
        mallopt(M_MMAP_THRESHOLD, int(largeBytes));
        // SDL's pixels (surfaces, the software renderer's textures and pictures) are mapped
        // here instead, in huge pages. Buffers SDL made before go back to its own allocator.
        // AddressSanitizer builds keep SDL's pixels in its checked heap, where the game's own
        // loops over them are caught writing past their end.
        if (addressSanitized) return false;
        SDL_GetMemoryFunctions(&sdl.malloc, &sdl.calloc, &sdl.realloc, &sdl.free);
        SDL_SetMemoryFunctions(mallocPixels, callocPixels, reallocPixels, freePixels);
        return true;
    }();
    return done;
#else
    return false;
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    if (!addressSanitized) malloc_trim(0);
#endif
}

}  // namespace platform
