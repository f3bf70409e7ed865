#pragma once

#include <string_view>
#include <vector>

#include "platform/render/RasterCache.hpp"

namespace platform {

class Assets;

// The vector art a scene's file shows as it opens, at the pixel sizes it is drawn at on a screen
// `screenHeight` pixels tall (`drawnRasterSize` with `cutsToWhole`): sprites in the world by
// their transforms' scales and the camera's size, UI images by their rects (or their own size) on
// the canvas. What the file hides (inactive objects, disabled components) is left out, but for
// the art its components list for renderers to show later (a makeover layer's picks, a toggle's
// other icon): each sprite of a list at the size every renderer of art from a file of that list,
// shown or hidden, would draw it. For the loading screen to make a scene's art before the scene
// has ever been drawn, and a window to make its art at the window's size; empty when the scene
// or its file is unknown or unreadable.
[[nodiscard]] std::vector<RasterCache::Drawn> sceneArt(Assets& assets, std::string_view scene,
                                                       float screenHeight, bool cutsToWhole);

}  // namespace platform
