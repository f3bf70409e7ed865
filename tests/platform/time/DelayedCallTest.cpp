/*
 * Checks calls scheduled by operation name, using components that record when they were called.
 * Names are registered in describe(), invoke() schedules one after a delay in game time, and
 * frames() moves the engine on until it falls due. Frames are 1/60 s and count from 0.
 */
#include <gmock/gmock.h>

#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

// Blinks like the menu girl: two operations that schedule each other by name.
struct Blinker : Component {
    std::vector<std::string> calls;
    void OpenEyeLid() {
        calls.push_back("open@" + std::to_string(time().frameCount()));
        invoke("CloseEyeLid", 0.5f);
    }
    void CloseEyeLid() {
        calls.push_back("close@" + std::to_string(time().frameCount()));
        invoke("OpenEyeLid", 0.25f);
    }
    // Registered like the others but takes an argument, so a delayed call has to refuse it.
    void Numbered(int) {}
    template <class S>
    static void describe(S& s) {
        s.op("OpenEyeLid", &Blinker::OpenEyeLid);
        s.op("CloseEyeLid", &Blinker::CloseEyeLid);
        s.op("Numbered", &Blinker::Numbered);
    }
};

// First cancels Second, so `calls` shows whether a cancelled call still ran.
struct Canceller : Component {
    std::vector<std::string> calls;
    void First() {
        calls.push_back("first");
        cancelInvoke("Second");
    }
    void Second() { calls.push_back("second"); }
    template <class S>
    static void describe(S& s) {
        s.op("First", &Canceller::First);
        s.op("Second", &Canceller::Second);
    }
};

class DelayedCall : public EngineTest {
  protected:
    Blinker& blinker = world().createObject("Eyes").addComponent<Blinker>();
};

TEST_F(DelayedCall, CallsByNameOnGameTimeAndGoesOnWhileInactive) {
    blinker.invoke("OpenEyeLid", 0.1f);
    frames(6);
    blinker.gameObject().setActive(false);
    frames(45);
    // 0.1 s is 6 frames, ending with frame 5; 0.5 s adds 30 and 0.25 s adds 15, giving 35 and 50.
    EXPECT_THAT(blinker.calls, ::testing::ElementsAre("open@5", "close@35", "open@50"));

    clock().setTimeScale(0);
    frames(100);
    EXPECT_EQ(blinker.calls.size(), 3u);  // frozen while the time scale is 0
}

TEST_F(DelayedCall, CancelAndDestroyEndPendingCalls) {
    blinker.invoke("OpenEyeLid", 0.2f);
    blinker.invoke("CloseEyeLid", 0.2f);
    EXPECT_TRUE(blinker.isInvoking("OpenEyeLid"));
    blinker.cancelInvoke("OpenEyeLid");
    EXPECT_FALSE(blinker.isInvoking("OpenEyeLid"));
    frames(13);
    EXPECT_THAT(blinker.calls, ::testing::ElementsAre("close@11"));

    // close@11 has scheduled another OpenEyeLid by now; destroying the object must drop that one.
    world().destroy(blinker.gameObject());
    frames(60);
    EXPECT_EQ(engine_.scheduler().pendingCalls(), 0u);
}

TEST_F(DelayedCall, UnknownOrArgumentTakingOperationIsLoggedNotScheduled) {
    std::vector<std::string> errors;
    engine_.log().addListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    blinker.invoke("Wink", 1);
    blinker.invoke("Numbered", 1);
    EXPECT_EQ(engine_.scheduler().pendingCalls(), 0u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("no operation \"Wink\""));
    EXPECT_THAT(errors[1], ::testing::HasSubstr("needs an argument"));
}

TEST_F(DelayedCall, ACallCancellingAnotherDueInTheSameFrameStopsIt) {
    auto& c = world().createObject("C").addComponent<Canceller>();
    c.invoke("Second", 0.1f);
    c.invoke("First", 0.05f);
    frames(1);  // let the two fall due in one frame
    // One long step passes both due times. First is due earlier, though scheduled later, so it
    // runs first and cancels Second.
    engine_.runFrame(0.2);
    EXPECT_THAT(c.calls, ::testing::ElementsAre("first"));
}

}  // namespace
}  // namespace platform::test
