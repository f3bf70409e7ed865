#pragma once

namespace platform {

// Makes every large buffer (a raster, a texture, a frame) a mapping of its own, given back to
// the system whole when freed; SDL's pixels in huge pages where they span whole ones, so new art
// costs a few page faults instead of one every 4 KB. Called once by the renderer, before it
// makes any pixels; harmless to call again. False where SDL's pixels stay with SDL's allocator
// (other C libraries than glibc, AddressSanitizer builds).
bool mapLargeBuffers();

// Gives the pages the heap holds free back to the system, which glibc keeps otherwise: a scene's
// small textures and objects freed at a scene change would stay resident under the next
// scene's. Called once the leaving scene's art is freed.
void releaseFreedMemory();

}  // namespace platform
