/*
 * Places colliders in a world, runs frames, and checks which Stay and Exit reports the physics
 * service delivers, to whom, and in what order. object() gives its object a TriggerProbe, whose
 * handlers write a line into the fixture's log; take() hands the lines over and empties the log,
 * so a check covers what happened since the previous one. The probes reach the log through a
 * file-wide pointer that the fixture sets on construction and clears on destruction, so they can
 * report only while a fixture lives. Exact frame numbers in the expectations count from the first
 * frame, which is 0.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/PhysicsService.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Probes are created by addComponent without arguments, so they find the log here instead of being
// handed it.
EventLog* triggerEvents = nullptr;

// Writes "frame object.Stay(other tag)" and "frame object.Exit(other tag)".
struct TriggerProbe : Component {
    void OnTriggerStay2D(Collider2D& other) { note("Stay", other); }
    void OnTriggerExit2D(Collider2D& other) { note("Exit", other); }
    // Needs triggerEvents to be set. The other side is written by tag, which object() makes the
    // same as its name, so both halves of a line use the same words.
    void note(const char* what, Collider2D& other) {
        triggerEvents->add(std::to_string(time().frameCount()) + " " + gameObject().name() + "." +
                           what + "(" + other.gameObject().tag() + ")");
    }
};

class TriggerTest : public EngineTest {
  protected:
    TriggerTest() : physics_(installPhysics(engine_)) { triggerEvents = &log_; }
    ~TriggerTest() override { triggerEvents = nullptr; }

    template <class C = BoxCollider2D>
    C& object(const std::string& name, Vec3 position, bool trigger) {
        GameObject& o = world().createObject(name);
        o.setTag(name);
        o.transform().setPosition(position);
        o.addComponent<TriggerProbe>();
        C& c = o.addComponent<C>();
        // Set before the next frame runs, so the first physics step already sees the right kind of
        // collider.
        c.isTrigger = trigger;
        return c;
    }
    // Empties the log as it reads it; calling it without using the result discards events a test
    // doesn't care about.
    std::vector<std::string> take() { return std::exchange(log_.events, {}); }
    // For reports that come between frames, where the frame number says nothing.
    std::vector<std::string> takeWithoutFrames() {
        std::vector<std::string> out = take();
        // Cuts through the first space: "3 soap.Exit(dirt)" becomes "soap.Exit(dirt)". The tag in
        // brackets is untouched.
        for (std::string& e : out) e.erase(0, e.find(' ') + 1);
        return out;
    }

    PhysicsService& physics_;
    EventLog log_;
};

TEST_F(TriggerTest, StayIsReportedEveryStepOfAnOverlapAndExitOnce) {
    BoxCollider2D& soap = object("soap", {0, 0}, false);
    object("dirt", {0.5f, 0}, true);
    frames(3);
    EXPECT_THAT(take(), ElementsAre("0 soap.Stay(dirt)", "0 dirt.Stay(soap)", "1 soap.Stay(dirt)",
                                    "1 dirt.Stay(soap)", "2 soap.Stay(dirt)", "2 dirt.Stay(soap)"));

    soap.transform().setPosition({3, 0});
    // Three frames but one expected pair of exits: the later two must stay silent.
    frames(3);
    EXPECT_THAT(take(), ElementsAre("3 soap.Exit(dirt)", "3 dirt.Exit(soap)"));
}

TEST_F(TriggerTest, ExitIsReportedOnceWhenAColliderStopsBeingATrigger) {
    object("soap", {0, 0}, false);
    BoxCollider2D& dirt = object("dirt", {0.9f, 0.9f}, true);  // corners overlap
    frames(1);
    take();
    // The boxes still overlap, so it is the changed flag alone that ends the pair.
    dirt.isTrigger = false;  // the spot is rinsed
    frames(3);
    EXPECT_THAT(take(), ElementsAre("1 soap.Exit(dirt)", "1 dirt.Exit(soap)"));

    dirt.isTrigger = true;
    frames(1);
    // Frames 1 to 3 ran with the flag off, so the first step that sees it on again is frame 4.
    EXPECT_THAT(take(), ElementsAre("4 soap.Stay(dirt)", "4 dirt.Stay(soap)"));
}

TEST_F(TriggerTest, AColliderGoingAwayEndsItsOverlapsAtOnce) {
    struct Case {
        const char* how;
        std::function<void(World&, BoxCollider2D&)> goAway;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // A switched-off collider on a live object still hears the end of its own overlap.
        {"disabled",
         [](World&, BoxCollider2D& c) { c.setEnabled(false); },
         {"soap.Exit(dirt)", "dirt.Exit(soap)"}},
        {"deactivated",
         [](World&, BoxCollider2D& c) { c.gameObject().setActive(false); },
         {"soap.Exit(dirt)"}},
        {"destroyed",
         [](World& w, BoxCollider2D& c) {
             w.destroy(c.gameObject());
             // destroy() alone waits for the end of a frame; this carries it out now, so that the
             // exit can be checked without running one.
             w.processDestroys();
         },
         {"soap.Exit(dirt)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        object("soap", {0, 0}, false);
        BoxCollider2D& dirt = object("dirt", {0.5f, 0}, true);
        frames(1);
        take();
        c.goAway(world(), dirt);
        // Read before any further frame runs: the exit has to come from the change itself, not
        // from the next physics step.
        EXPECT_EQ(takeWithoutFrames(), c.expected);
        frames(2);
        EXPECT_THAT(take(), IsEmpty());
        // Silence could also mean a forgotten pair that is no longer reported; the count shows
        // that none is kept.
        EXPECT_EQ(physics_.overlapCount(), 0u);
        for (GameObject* root : world().roots()) world().destroy(*root);
        // Carries out the destroys, and the take() after it drops the exits they cause, so the
        // next case starts with an empty world and log.
        frames(1);
        take();
    }
}

TEST_F(TriggerTest, AColliderPlacedBeyondTheWorldIsLeftOutWithOneErrorUntilItComesBack) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vec3 position, scale, parentScale;
    };
    // The second case overflows: 1e38 times the parent's 10 is beyond the largest float, about
    // 3.4e38, so the world scale becomes infinite. The last two put an infinity and a NaN straight
    // into the position.
    const Case cases[] = {
        {"a huge scale", {0, 0}, {1e38f, 1e38f, 1}, {1, 1, 1}},
        {"a huge scale under a scaled parent", {0, 0}, {1e38f, 1e38f, 1}, {10, 10, 1}},
        {"far away", {1e30f, 0}, {1, 1, 1}, {1, 1, 1}},
        {"an infinite place", {inf, 0}, {1, 1, 1}, {1, 1, 1}},
        {"no number", {std::nanf(""), 0}, {1, 1, 1}, {1, 1, 1}},
    };
    std::vector<std::string> errors;
    engine_.log().addListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    for (const Case& c : cases) {
        errors.clear();
        GameObject& girl = world().createObject("Girl");
        girl.transform().setLocalScale(c.parentScale);
        BoxCollider2D& face = object("Face", {0, 0}, true);
        face.transform().setParent(&girl.transform(), false);
        face.transform().setLocalPosition(c.position);
        face.transform().setLocalScale(c.scale);
        object("soap", {0, 0}, false);
        frames(3);
        EXPECT_THAT(takeWithoutFrames(), IsEmpty()) << c.what;
        // Three frames have run, so an error repeated each step would give three.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_THAT(errors[0], HasSubstr("physics: Girl/Face: the collider is placed at ("))
            << c.what;
        EXPECT_THAT(errors[0], HasSubstr("outside the physics world of +-1e6 units; it takes "
                                         "no part in contacts"))
            << c.what;

        // Undoes position and both scales, which puts the face back on the soap; the overlap must
        // be found in the very next frame, without recreating the collider.
        face.transform().setLocalPosition({});
        face.transform().setLocalScale({1, 1, 1});
        girl.transform().setLocalScale({1, 1, 1});
        frames(1);
        EXPECT_THAT(takeWithoutFrames(), ElementsAre("Face.Stay(soap)", "soap.Stay(Face)"))
            << c.what;
        world().destroy(girl);
        world().destroy(*world().find("soap"));
        frames(1);
        take();
    }
}

TEST_F(TriggerTest, NothingIsReportedWhileTheTimeScaleIsZero) {
    BoxCollider2D& soap = object("soap", {5, 0}, false);
    object("dirt", {0, 0}, true);
    frames(1);
    clock().setTimeScale(0);
    soap.transform().setPosition({0.5f, 0});
    frames(5);
    EXPECT_THAT(take(), IsEmpty());

    clock().setTimeScale(1);
    frames(1);
    // The frame count goes on while time stands still: frame 0 ran, 1 to 5 were paused, so the
    // overlap is first seen in frame 6.
    EXPECT_THAT(take(), ElementsAre("6 soap.Stay(dirt)", "6 dirt.Stay(soap)"));

    clock().setTimeScale(0);
    soap.transform().setPosition({5, 0});
    frames(5);
    EXPECT_THAT(take(), IsEmpty()) << "the end of the overlap waits for time to run";
    clock().setTimeScale(1);
    frames(1);
    // Frames 7 to 11 were paused, so the exit comes with frame 12.
    EXPECT_THAT(take(), ElementsAre("12 soap.Exit(dirt)", "12 dirt.Exit(soap)"));
}

TEST_F(TriggerTest, StaysOfAStepComeBeforeItsExits) {
    // The soap leaves one spot while still on another: the contact sound hears the stay first,
    // so the loop it stops on the exit starts again at the next step.
    BoxCollider2D& soap = object("soap", {0, 0}, false);
    object<CircleCollider2D>("dirtA", {-0.8f, 0}, true);
    object<CircleCollider2D>("dirtB", {0.8f, 0}, true);
    frames(1);
    take();
    // The soap was 0.8 from both spots; now it is 0.2 from dirtB and 1.4 from dirtA, so one step
    // holds both a stay and an exit.
    soap.transform().setPosition({0.6f, 0});
    frames(1);
    EXPECT_THAT(take(), ElementsAre("1 soap.Stay(dirtB)", "1 dirtB.Stay(soap)",
                                    "1 soap.Exit(dirtA)", "1 dirtA.Exit(soap)"));
}

TEST_F(TriggerTest, OnlyPairsWithATriggerOnDifferentObjectsReport) {
    object("faceA", {0, 0}, false);
    object("faceB", {0.5f, 0}, false);
    BoxCollider2D& own = object("tool", {10, 0}, true);
    // Both colliders sit at the same place and one is a trigger, so only the shared object keeps
    // this pair silent.
    own.gameObject().addComponent<CircleCollider2D>();  // the tool's second collider
    frames(2);
    EXPECT_THAT(take(), IsEmpty());
    // The two faces and the tool's two colliders: all four were registered, so the silence above
    // isn't due to missing colliders.
    EXPECT_EQ(physics_.colliderCount(), 4u);
}

TEST_F(TriggerTest, BodiesFollowScaleRotationAndSizeChanges) {
    BoxCollider2D& soap = object("soap", {0, 0}, true);
    object("dirt", {2, 0}, false);
    frames(1);
    EXPECT_THAT(take(), IsEmpty());

    soap.transform().setLocalScale({3.2f, 1, 1});  // reaches x = 1.6, the dirt starts at 1.5
    frames(1);
    EXPECT_THAT(take(), ElementsAre("1 soap.Stay(dirt)", "1 dirt.Stay(soap)"));

    soap.transform().setLocalScale({1, 1, 1});
    soap.transform().setLocalEulerAngles({0, 0, 90});
    // After the turn the bar is 0.2 wide and reaches x = 0.1, far short of the dirt's edge at 1.5.
    // Unturned it would reach 1.6 and still touch.
    soap.size = {3.2f, 0.2f};  // a thin bar, turned upright: misses the dirt
    frames(1);
    EXPECT_THAT(take(), ElementsAre("2 soap.Exit(dirt)", "2 dirt.Exit(soap)"));

    // A quarter turn takes (0, -1.7) to (1.7, 0), so the bar covers x from 1.6 to 1.8, inside the
    // dirt.
    soap.offset = {0, -1.7f};  // in the bar's own frame: after the turn, to the right
    frames(1);
    EXPECT_THAT(take(), ElementsAre("3 soap.Stay(dirt)", "3 dirt.Stay(soap)"));
}

TEST_F(TriggerTest, AHandlerSwitchingItsPartnerOffEndsThePairWithoutAStaleStay) {
    struct Rinser : Component {
        void OnTriggerStay2D(Collider2D& other) { other.gameObject().setActive(false); }
    };
    BoxCollider2D& shower = object("shower", {0, 0}, true);
    shower.gameObject().addComponent<Rinser>();
    object("dirt", {0.5f, 0}, false);
    frames(2);
    // The dirt is switched off while the stay is being delivered, so its own stay must be dropped
    // and, being inactive, it hears no exit either. Frame 1 adds nothing.
    EXPECT_THAT(take(), ElementsAre("0 shower.Stay(dirt)", "0 shower.Exit(dirt)"));
}

}  // namespace
}  // namespace platform::test
