#pragma once

namespace platform {

// Makes every large buffer (a raster, a texture, a frame) a mapping of its own, given back to
// the system whole when freed. Called once by the renderer; harmless to call again.
void mapLargeBuffers();

}  // namespace platform
