#include "platform/render/PixelMemory.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void mapLargeBuffers() {
#if defined(__GLIBC__)
    // Rasters and textures are megabytes each and come and go with every scene. glibc raises its
    // mapping threshold to the size of the first large buffer freed; from then on they all land
    // in heaps that shrink only from their top, so a scene's freed art stayed resident under the
    // next scene's (10 to 20 MB at a scene change). A fixed threshold keeps them mapped, at the
    // price of fresh pages for each new raster, which a raster writes whole anyway.
    static const bool fixed = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    (void)fixed;
#endif
}

}  // namespace platform
