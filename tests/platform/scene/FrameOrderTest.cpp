/*
 * Checks the order of work inside a frame, how the clock treats long or scaled frames, and which
 * service calls leave a trace entry. The order test uses two frames: the first lets a component
 * start its coroutine, delayed call and tween, and the second is logged and compared as a whole.
 * Components and stage callbacks write to one shared log.
 */
#include <gmock/gmock.h>

#include "platform/tween/Tweens.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

// The components below write through this without a null check, so it must point at a live log
// before they are created and for as long as their callbacks can run.
EventLog* frameEvents = nullptr;

// On its first frame sets one of each kind of work in motion, all due in the next frame.
struct Worker : Component {
    Routine sequence() {
        co_await waitFrames(1);
        frameEvents->add("sequence");
    }
    void Call() { frameEvents->add("delayed call"); }
    void Start() {
        frameEvents->add("start");
        startCoroutine(sequence());
        invoke("Call", 0.01f);
        // Completion destroys the worker's own object, which places "destroy" between "tween" and
        // "scene load" in the expected order.
        tween::moveLocal(transform(), {1, 0, 0}, 0.02f).onComplete([this] {
            frameEvents->add("tween");
            gameObject().world().destroy(gameObject());
        });
    }
    void Update() { frameEvents->add("update"); }
    void OnDestroy() { frameEvents->add("destroy"); }
    template <class S>
    static void describe(S& s) {
        // Ties the string to the method, which lets invoke("Call", ...) find it by name.
        s.op("Call", &Worker::Call);
    }
};

struct Loaded : Component {
    void Awake() { frameEvents->add("scene load"); }
};

TEST_F(EngineTest, FrameRunsItsStagesInTheFixedOrder) {
    EventLog log;
    frameEvents = &log;
    engine_.addStage(FrameStage::Input, [&] { log.add("input"); });
    engine_.addStage(FrameStage::Physics, [&] { log.add("physics"); });
    engine_.addStage(FrameStage::Render, [&] { log.add("render"); });
    engine_.scenes().setBuildList({{"Next", [](World& w) {
                                        w.createObject("L").addComponent<Loaded>();
                                        return std::vector<std::string>{};
                                    }}});
    world().createObject("Worker").addComponent<Worker>();
    frames(1);
    // Drops what the starting frame logged, leaving the next frame's entries alone for the exact
    // comparison.
    log.events.clear();

    engine_.post([&] { log.add("posted"); });
    engine_.scenes().load("Next");
    frames(1);
    EXPECT_THAT(log.events,
                ::testing::ElementsAre("input", "posted", "physics", "update", "sequence",
                                       "delayed call", "tween", "destroy", "scene load", "render"));
    // The worker is already destroyed, so world teardown has no OnDestroy left that would go
    // through the null pointer.
    frameEvents = nullptr;
}

TEST_F(EngineTest, WindowedFrameTimeIsCappedAndTimeScaleIsTraced) {
    clock().setCapsFrameTime(true);
    // A five-second frame advances game time by just a third of a second, while realtime still
    // moves the full five.
    engine_.runFrame(5.0);
    EXPECT_NEAR(clock().deltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(clock().realtime(), 5.0, 1e-9);
    clock().setTimeScale(0);
    engine_.runFrame(0.1);
    EXPECT_EQ(clock().deltaTime(), 0);
    EXPECT_NEAR(clock().unscaledDeltaTime(), 0.1, 1e-6);
    // Frames count from 0, so two frames give 1, and the time scale set between them is traced
    // under frame 0.
    EXPECT_EQ(clock().frameCount(), 1);
    EXPECT_TRUE(engine_.trace().has(0, "timescale", {{"value", "0"}}));
    // Negative scales are clamped to 0, so time cannot run backwards.
    clock().setTimeScale(-2);
    EXPECT_EQ(clock().timeScale(), 0);
}

TEST_F(EngineTest, LogPrefsAndDeviceCallsReachTheTrace) {
    log().warning("careful");
    prefs().setInt("Consent", 1);
    device().vibrate();
    device().openUrl("market://details?id=com.example");
    // Raises a request that can be read from the engine, and execution carries on to the checks
    // below. No frame has run, so the entries belong to frame 0.
    device().quit();
    auto& trace = engine_.trace();
    EXPECT_TRUE(trace.has(0, "log", {{"level", "warning"}, {"text", "careful"}}));
    EXPECT_TRUE(trace.has(0, "pref", {{"key", "Consent"}, {"value", "1"}}));
    EXPECT_TRUE(trace.has(0, "vibrate", {}));
    EXPECT_TRUE(trace.has(0, "url", {{"url", "market://details?id=com.example"}}));
    EXPECT_TRUE(trace.has(0, "quit", {}));
    EXPECT_TRUE(engine_.quitRequested());
}

}  // namespace
}  // namespace platform::test
