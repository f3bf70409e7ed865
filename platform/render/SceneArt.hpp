#pragma once

#include <string_view>
#include <vector>

#include "platform/render/RasterCache.hpp"

namespace platform {

class Assets;

// The vector art a scene's file shows as it opens, at the pixel sizes it is drawn at on a screen
// `screenHeight` pixels tall (`drawnRasterSize` with `cutsToWhole`): sprites in the world by
// their transforms' scales and the camera's size, UI images by their rects (or their own size) on
// the canvas. What the file hides (inactive objects, disabled components) is left out. For the
// loading screen to make a scene's art before the scene has ever been drawn; empty when the scene
// or its file is unknown or unreadable.
[[nodiscard]] std::vector<RasterCache::Drawn> sceneArt(Assets& assets, std::string_view scene,
                                                       float screenHeight, bool cutsToWhole);

}  // namespace platform
