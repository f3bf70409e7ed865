/*
 * Feeds made-up SDL events to a headless backend and checks what being away does to the clock, the
 * focus listener, the trace and idling. Reasons to be away can overlap: the first one suspends the
 * clock and records "lost", and only the end of the last one resumes it and records "back". The
 * last test covers waiting while idle, where a frame is drawn again only for a window that was
 * uncovered.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderFixture.hpp"
#include "platform/sdl/SdlBackend.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

// Fills in only the type and the kind of window event; every other field, the window id included,
// stays zero.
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

    // Two reasons to be away in a row, yet the listener and the trace may report a single loss.
    for (Uint8 e : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED})
        backend->handleEvent(windowEvent(e));
    EXPECT_TRUE(engine.clock().suspended());
    engine.runFrame(0.5);
    // The frame was given half a second, but a suspended clock adds none of it to game time.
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

// Focus states of the trace, in order.
std::vector<std::string> focusStates(Engine& engine) {
    std::vector<std::string> states;
    for (const auto& r : engine.trace().records())
        if (r["kind"] == "focus") states.push_back(r["state"]);
    return states;
}

// The members are declared in the order they need one another: the folder for the engine's config,
// the engine for the backend. Destruction runs the other way round, so the backend goes first.
class WindowAway : public ::testing::Test {
  protected:
    WindowAway() : engine_(quietConfig(dir_.path())), backend_(headlessBackend(engine_)) {}
    void send(std::initializer_list<Uint8> events) {
        for (Uint8 e : events) backend_->handleEvent(windowEvent(e));
    }

    TempDir dir_;
    Engine engine_;
    std::unique_ptr<SdlBackend> backend_;
};

TEST_F(WindowAway, TheWindowIdlesWhileAnyReasonToBeAwayHolds) {
    ASSERT_TRUE(backend_);
    struct Case {
        const char* what;
        // The events in stillAway end some reasons but not the last one, so the window must stay
        // idle until back is sent. An empty list just repeats the check.
        std::initializer_list<Uint8> away, stillAway, back;
    };
    const Case cases[] = {
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED}, {}, {SDL_WINDOWEVENT_RESTORED}},
        {"hidden", {SDL_WINDOWEVENT_HIDDEN}, {}, {SDL_WINDOWEVENT_SHOWN}},
        {"unfocused", {SDL_WINDOWEVENT_FOCUS_LOST}, {}, {SDL_WINDOWEVENT_FOCUS_GAINED}},
        {"minimised and unfocused, restored first",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED},
         {SDL_WINDOWEVENT_RESTORED},
         {SDL_WINDOWEVENT_FOCUS_GAINED}},
        {"hidden, then shown and maximised without focus",
         {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_FOCUS_LOST},
         {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_MAXIMIZED},
         {SDL_WINDOWEVENT_FOCUS_GAINED}},
    };
    // One engine serves all the cases, so its trace keeps growing and the expected length is a
    // running total: 2 after the first case, 10 after the fifth.
    std::size_t changes = 0;
    for (const Case& c : cases) {
        EXPECT_FALSE(backend_->idle()) << c.what;
        send(c.away);
        EXPECT_TRUE(backend_->idle()) << c.what;
        EXPECT_TRUE(engine_.clock().suspended()) << c.what;
        send(c.stillAway);
        EXPECT_TRUE(backend_->idle()) << c.what;
        send(c.back);
        EXPECT_FALSE(backend_->idle()) << c.what;
        EXPECT_FALSE(engine_.clock().suspended()) << c.what;
        changes += 2;
        EXPECT_EQ(focusStates(engine_).size(), changes) << c.what << ": one lost, one back";
    }

    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    backend_->handleEvent(background);
    EXPECT_TRUE(backend_->idle());
    background.type = SDL_APP_DIDENTERFOREGROUND;
    backend_->handleEvent(background);
    EXPECT_FALSE(backend_->idle());

    // A script's focus loss stops game time but keeps frames running.
    backend_->setFocused(false);
    EXPECT_TRUE(engine_.clock().suspended());
    EXPECT_FALSE(backend_->idle());
    backend_->setFocused(true);
    const auto states = focusStates(engine_);
    // 10 entries from the five cases, 2 from the background pair and 2 from setFocused make 14.
    ASSERT_EQ(states.size(), changes + 4);
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i], i % 2 == 0 ? "lost" : "back") << i;
}

TEST_F(WindowAway, WaitingWhileIdleDrawsOnlyForAnUncoveredWindow) {
    ASSERT_TRUE(backend_);
    // Events left in SDL's queue by the start-up could otherwise end the waits below or draw a
    // frame of their own.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine_.runFrame(1.0 / 60);
    send({SDL_WINDOWEVENT_HIDDEN});
    const std::uint64_t drawn = backend_->renderer().framesDrawn();
    backend_->waitEvents(20);  // nothing comes: back after the timeout, nothing drawn
    EXPECT_EQ(backend_->renderer().framesDrawn(), drawn);

    // The window is still hidden here, so no frame loop would repaint it and the wait has to do
    // so.
    SDL_Event exposed = windowEvent(SDL_WINDOWEVENT_EXPOSED);
    SDL_PushEvent(&exposed);
    backend_->waitEvents(5000);
    EXPECT_EQ(backend_->renderer().framesDrawn(), drawn + 1) << "the last frame drawn again";

    SDL_Event shown = windowEvent(SDL_WINDOWEVENT_SHOWN);
    SDL_PushEvent(&shown);
    // The order matters: once the shown event is handled the window is no longer idle, so the
    // exposed event behind it draws nothing and the count stays at drawn + 1.
    SDL_PushEvent(&exposed);
    backend_->waitEvents(5000);
    EXPECT_FALSE(backend_->idle());
    EXPECT_EQ(backend_->renderer().framesDrawn(), drawn + 1) << "the frame loop draws again";
}

}  // namespace
}  // namespace platform::test
