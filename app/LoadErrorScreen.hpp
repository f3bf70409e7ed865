#pragma once

#include <string>
#include <vector>

#include "platform/scene/World.hpp"

namespace app {

// A scene that fails to load while the game runs: the current scene stays, covered by a panel
// that says what went wrong and takes every touch (the log has every message).
void showLoadError(platform::World& world, const std::string& scene,
                   const std::vector<std::string>& problems);

}  // namespace app
