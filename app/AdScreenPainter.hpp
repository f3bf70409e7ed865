#pragma once

#include "platform/ads/TestAdNetwork.hpp"
#include "platform/render/Drawable.hpp"

namespace app {

// Draws what the built-in test ad network shows: the banner strip and the full-screen ads,
// over everything else. `ctx` works in screen pixels.
void paintAdScreen(platform::DrawContext& ctx, const platform::AdScreen& screen,
                   const platform::Font& font);

}  // namespace app
