#pragma once

#include <string>
#include <vector>

#include "app/GameState.hpp"
#include "platform/Engine.hpp"
#include "support/TempDir.hpp"

namespace platform::test {

// An engine's settings for a test: data in `dataDir`, log lines kept off the console.
inline EngineConfig quietConfig(const std::filesystem::path& dataDir) {
    EngineConfig c;
    c.dataDir = dataDir;
    c.echoLog = false;
    return c;
}

// An engine on a throw-away data folder, stepping at 60 frames per second.
class EngineTest : public ::testing::Test {
  protected:
    static constexpr double frameTime = 1.0 / 60.0;

    // Each test starts from the game's run-wide statics as a fresh run has them, and leaves
    // them so.
    EngineTest() : engine_(quietConfig(dir_.path())) { app::resetGameState(); }
    ~EngineTest() override { app::resetGameState(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_.runFrame(frameTime);
    }
    // Runs frames until `seconds` of real time have passed.
    void seconds(double s) { frames(static_cast<int>(s / frameTime + 0.5)); }

    World& world() { return engine_.world(); }
    Clock& clock() { return engine_.clock(); }

    TempDir dir_;
    Engine engine_;
};

// Stand-in for the renderer's mapping where a test has none: 100 px per world unit, the world
// origin mid-screen on the 1920 x 1080 design screen.
inline Vec2 standInScreen(Vec3 world) {
    return {960 + world.x * 100, 540 + world.y * 100};
}

// A list of what happened, for tests of ordering.
struct EventLog {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }
};

}  // namespace platform::test
