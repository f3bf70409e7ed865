#pragma once

#include "app/CommandLine.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace app {

// Exit statuses of the automation contract.
inline constexpr int exitNormal = 0;
inline constexpr int exitCouldNotStart = 3;

// Every component type of the engine and the game, by name for scene files and scripts.
void registerGameTypes(platform::ComponentRegistry& registry);

// Runs the game as the options say: windowed or headless, under a script or not. Returns the
// process exit status.
[[nodiscard]] int runGame(const Options& options);

}  // namespace app
