#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/SdlBackend.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

SDL_Event windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

TEST(WindowFocus, LossAndReturnSuspendTheClockTellTheListenerAndTraceEachChangeOnce) {
    TempDir dir;
    Engine engine(quietConfig(dir.path()));
    BackendOptions options;
    options.headless = true;
    options.assetDir = GLOW_ASSET_DIR;
    std::string error;
    auto backend = SdlBackend::create(engine, options, error);
    ASSERT_TRUE(backend) << error;
    std::vector<bool> heard;
    backend->setFocusListener([&heard](bool focused) { heard.push_back(focused); });

    for (Uint8 e : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED})
        backend->handleEvent(windowEvent(e));
    EXPECT_TRUE(engine.clock().suspended());
    engine.runFrame(0.5);
    EXPECT_EQ(engine.clock().time(), 0);
    for (Uint8 e : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED})
        backend->handleEvent(windowEvent(e));
    EXPECT_FALSE(engine.clock().suspended());

    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    const auto& records = engine.trace().records();
    std::vector<std::string> states;
    for (const auto& r : records)
        if (r["kind"] == "focus") states.push_back(r["state"]);
    EXPECT_EQ(states, (std::vector<std::string>{"lost", "back"}));
}

}  // namespace
}  // namespace platform::test
