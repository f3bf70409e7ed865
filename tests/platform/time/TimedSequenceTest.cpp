/*
 * Checks coroutines that wait in game time, real time or frames, and what ends them early.
 * Components start their own sequences with startCoroutine() and record each step reached, while
 * the tests advance the engine in frames of 1/60 s. Stopping, deactivating or destroying the owner
 * must end a sequence for good.
 */
#include <gmock/gmock.h>

#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

// Records when its sequences reach each step, in frames.
struct Waiter : Component {
    std::vector<std::string> reached;

    Routine gameThenReal() {
        co_await waitSeconds(0.5f);
        reached.push_back("game@" + std::to_string(time().frameCount()));
        co_await waitRealtime(0.5f);
        reached.push_back("real@" + std::to_string(time().frameCount()));
    }
    Routine realOnly() {
        co_await waitRealtime(0.25f);
        reached.push_back("real@" + std::to_string(time().frameCount()));
    }
    // `name` is taken by value so that the coroutine keeps its own copy across waits. The loop has
    // no end of its own; a sequence like this has to be stopped from outside.
    Routine forever(std::string name) {
        for (;;) {
            co_await waitFrames(1);
            reached.push_back(name);
        }
    }
    Routine stopsItself() {
        co_await waitFrames(1);
        reached.push_back("before stop");
        stopAllCoroutines();
        reached.push_back("after stop");  // the current step runs to its next wait
        co_await waitFrames(1);
        reached.push_back("never");
    }
};

struct Leaver : Component {
    bool left = false;
    Routine GoToNextScene() {
        co_await waitSeconds(0.8f);
        left = true;
    }
    template <class S>
    static void describe(S& s) {
        // Registers a coroutine as an operation, so calling it by name has to start the sequence
        // as well.
        s.op("GoToNextScene", &Leaver::GoToNextScene);
    }
};

class TimedSequence : public EngineTest {
  protected:
    Waiter& waiter = world().createObject("Waiter").addComponent<Waiter>();
};

TEST_F(TimedSequence, GameTimeWaitStandsStillAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
    waiter.startCoroutine(waiter.realOnly());
    waiter.startCoroutine(waiter.gameThenReal());
    clock().setTimeScale(0);
    frames(120);
    // Only the real-time wait has finished, after 15 frames of 1/60 s (frames 0 to 14).
    EXPECT_THAT(waiter.reached, ::testing::ElementsAre("real@14"));

    clock().setTimeScale(1);
    frames(30 + 30);
    // Game time starts moving at frame 120, so 0.5 s or 30 frames end at 149; the real-time wait
    // begins there and takes 30 more, to 179.
    EXPECT_THAT(waiter.reached, ::testing::ElementsAre("real@14", "game@149", "real@179"));
}

TEST_F(TimedSequence, WaitsCountFromTheFrameTheyBeginAndNeverResumeInTheSameFrame) {
    struct Starter : Component {
        std::vector<std::int64_t> resumed;
        Routine zero() {
            co_await waitSeconds(0);
            resumed.push_back(time().frameCount());
            co_await waitFrames(3);
            resumed.push_back(time().frameCount());
        }
        void Update() {
            // Starting in frame 2 makes the rule visible: a wait of 0 s resumes in frame 3, not 2,
            // and three more frames lead to 6.
            if (time().frameCount() == 2) startCoroutine(zero());
        }
    };
    auto& s = world().createObject("S").addComponent<Starter>();
    frames(10);
    EXPECT_THAT(s.resumed, ::testing::ElementsAre(3, 6));
}

TEST_F(TimedSequence, StopAllEndsEverySequenceOfTheComponentOnly) {
    Waiter& other = world().createObject("Other").addComponent<Waiter>();
    waiter.startCoroutine(waiter.forever("a"));
    waiter.startCoroutine(waiter.forever("b"));
    other.startCoroutine(other.forever("c"));
    frames(2);
    waiter.stopAllCoroutines();
    frames(2);
    // A one-frame wait begun before frame 0 first resumes in frame 1, so two frames give one entry
    // each; the other component goes on through frames 1, 2 and 3.
    EXPECT_THAT(waiter.reached, ::testing::ElementsAre("a", "b"));
    EXPECT_THAT(other.reached, ::testing::ElementsAre("c", "c", "c"));
}

TEST_F(TimedSequence, StopAllFromInsideASequenceEndsItAtItsNextWait) {
    waiter.startCoroutine(waiter.stopsItself());
    frames(5);
    EXPECT_THAT(waiter.reached, ::testing::ElementsAre("before stop", "after stop"));
    // The stopped sequence must also leave the scheduler, not just stay silent.
    EXPECT_EQ(engine_.scheduler().runningSequences(), 0u);
}

TEST_F(TimedSequence, SequenceOfDestroyedComponentNeverResumes) {
    // The coroutine writes into its component when it resumes; ASan catches a resume after
    // the component is freed, and the probe below catches it in any build.
    static bool resumedAfterDestroy = false;
    struct Victim : Component {
        Routine run() {
            co_await waitSeconds(1);
            // Writes to a static instead of a member, so the check afterwards does not read the
            // destroyed component.
            resumedAfterDestroy = true;
        }
    };
    GameObject& o = world().createObject("Victim");
    auto& v = o.addComponent<Victim>();
    v.startCoroutine(v.run());
    frames(10);
    world().destroy(o);
    // Well past the 1 s wait, which was still pending when the object was destroyed.
    frames(120);
    EXPECT_FALSE(resumedAfterDestroy);
    EXPECT_EQ(engine_.scheduler().runningSequences(), 0u);
}

TEST_F(TimedSequence, DeactivatingTheObjectEndsItsSequences) {
    waiter.startCoroutine(waiter.forever("tick"));
    frames(3);
    waiter.gameObject().setActive(false);
    frames(3);
    waiter.gameObject().setActive(true);
    frames(3);
    // Both ticks come from frames 1 and 2; switching the object on again does not revive the
    // sequence.
    EXPECT_THAT(waiter.reached, ::testing::ElementsAre("tick", "tick"));
}

// The start is dropped, not put off: activating the object afterwards brings no tick.
TEST_F(TimedSequence, StartingOnAnInactiveObjectIsRefused) {
    waiter.gameObject().setActive(false);
    waiter.startCoroutine(waiter.forever("tick"));
    waiter.gameObject().setActive(true);
    frames(3);
    EXPECT_TRUE(waiter.reached.empty());
}

TEST_F(TimedSequence, OperationThatIsASequenceStartsWhenCalledByName) {
    auto& l = world().createObject("L").addComponent<Leaver>();
    ComponentType::of<Leaver>().op("GoToNextScene")->call(l, 0);
    // 0.8 s is 48 frames, so after 47 the wait must still be running.
    frames(47);
    EXPECT_FALSE(l.left);
    frames(1);
    EXPECT_TRUE(l.left);  // exactly 48 frames of 1/60 s
}

}  // namespace
}  // namespace platform::test
