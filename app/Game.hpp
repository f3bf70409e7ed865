#pragma once

#include "app/CommandLine.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace platform {
class Engine;
class SdlBackend;
}  // namespace platform

namespace app {

// Exit statuses of the automation contract.
inline constexpr int exitNormal = 0;
inline constexpr int exitCouldNotStart = 3;

// Every component type of the engine and the game, by name for scene files and scripts.
void registerGameTypes(platform::ComponentRegistry& registry);

// Told of every frame runGame runs, for timing it (the frame harness in bench/).
class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    // Right before the engine steps the frame.
    virtual void frameStarting() = 0;
    // Right after the step, before the frame is presented (headless, nothing is drawn yet).
    virtual void frameRan(platform::Engine& engine, platform::SdlBackend& backend) = 0;
    // Right after the frame is shown (windowed; headless nothing is shown), `waitedSeconds`
    // after it was ready: the wait for its turn on the screen.
    virtual void framePresented(double waitedSeconds) { (void)waitedSeconds; }
};

// Runs the game as the options say: windowed or headless, under a script or not. Returns the
// process exit status.
[[nodiscard]] int runGame(const Options& options, FrameObserver* observer = nullptr);

}  // namespace app
