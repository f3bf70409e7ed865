/*
 * Runs a Rope2D inside the test engine and checks how its chain of points hangs, follows its ends,
 * pauses, falls asleep, wakes, and loads from scene text. A test builds a chain with hose(),
 * shifts ends through place(), lets the engine run by frames or seconds, and then reads the point
 * transforms back through at() and its relatives. The point transforms are the shared state: the
 * tests write them as input and the rope writes them as output. Reading a result therefore makes
 * sense after at least one frame has run since the last change.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rope2D.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

class Rope2DTest : public EngineTest {
  protected:
    // A hose object whose `count` children are its points, laid in a straight line from `first`
    // to `last` (world), with `segment` between neighbours (0: measured when it starts).
    Rope2D& hose(Vec2 first, Vec2 last, int count, float segment = 0,
                 GameObject* parent = nullptr) {
        GameObject& o = world().createObject("Hose", parent);
        auto& rope = o.addComponent<Rope2D>();
        // Set before any frame runs, because a zero here is replaced by the measured spacing when
        // the rope starts.
        rope.segmentLength = segment;
        for (int i = 0; i < count; ++i) {
            GameObject& p = world().createObject("p" + std::to_string(i), &o);
            // Needs a count of at least 2, since a count of 1 divides zero by zero. Five points
            // get t = 0, 0.25, 0.5, 0.75 and 1, so both ends are hit exactly.
            const float t = static_cast<float>(i) / static_cast<float>(count - 1);
            // The point is already a child of the rope's object, so the world position is set
            // here; a local one would be turned and scaled by the parent.
            p.transform().setPosition({lerp(first.x, last.x, t), lerp(first.y, last.y, t), 0});
            rope.points.emplace_back(p.transform());
        }
        return rope;
    }

    // Dereferences the point without a check, so the index must belong to a point whose object
    // still exists. middle(), positions() and expectSpacing() carry the same condition, the last
    // two for the whole chain.
    static Vec2 at(const Rope2D& rope, std::size_t i) { return rope.points[i]->position().xy(); }
    // The true middle for an odd number of points: 9 points give index 4, 5 give index 2.
    static Vec2 middle(const Rope2D& rope) { return at(rope, rope.points.size() / 2); }
    static std::vector<Vec2> positions(const Rope2D& rope) {
        std::vector<Vec2> out;
        for (const auto& p : rope.points) out.push_back(p->position().xy());
        return out;
    }
    // Compares with the rope's current segmentLength. For a chain built with 0 that is the
    // measured length, so a frame must have run first.
    static void expectSpacing(const Rope2D& rope, float tolerance) {
        for (std::size_t i = 1; i < rope.points.size(); ++i)
            EXPECT_NEAR(distance(at(rope, i - 1), at(rope, i)), rope.segmentLength, tolerance)
                << "between points " << i - 1 << " and " << i;
    }
    // Keeps the point's own z, so that moving an end in the plane doesn't disturb its depth.
    static void place(const Rope2D& rope, std::size_t i, Vec2 p) {
        rope.points[i]->setPosition({p.x, p.y, rope.points[i]->position().z});
    }
    // Frames until the chain falls asleep, at most 20 s of them; false if it never does.
    bool settle(const Rope2D& rope) {
        // The sleep state is tested before a frame is run, so a chain that is already asleep
        // returns at once. After a change, run a frame first, or the old sleep is taken for the
        // new rest.
        for (int n = 0; n < 20 * 60 && !rope.asleep(); ++n) frames(1);
        return rope.asleep();
    }
    // Largest move of any point over `n` more frames.
    float movementOver(const Rope2D& rope, int n) {
        // Net displacement between two snapshots, not the path travelled: a point that swings out
        // and returns to its place within the n frames counts as still.
        const auto before = positions(rope);
        frames(n);
        float most = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            most = std::max(most, distance(before[i], at(rope, i)));
        return most;
    }
};

TEST_F(Rope2DTest, SagsBelowItsEndsAndSettlesAtItsSegmentLength) {
    // 6 units of hose between ends 4 apart: a hanging chain of that length sags about 2.0.
    Rope2D& rope = hose({-2, 0}, {2, 0}, 9, 0.75f);
    seconds(8);
    const Vec2 low = middle(rope);
    // Check of the 2.0: with half the hose 3 long and a sag of 2, the catenary's parameter is (9 -
    // 4) / 4 = 1.25, and 1.25 * sinh(2 / 1.25) is 2.97, close to the 3 required.
    EXPECT_NEAR(low.y, -2.0f, 0.1f);
    EXPECT_NEAR(low.x, 0, 1e-3f);
    // Walks inwards from both ends at once: i = 1 compares points 1 and 0, then 8 and 7; i = 4
    // compares 4 and 3, then 5 and 4, so both halves meet at the lowest point.
    for (std::size_t i = 1; i <= 4; ++i) {
        EXPECT_LT(at(rope, i).y, at(rope, i - 1).y) << "falls towards the middle at " << i;
        EXPECT_GT(at(rope, 9 - i).y, at(rope, 8 - i).y) << "rises from the middle at " << 9 - i;
    }
    expectSpacing(rope, 0.005f);
    // Right spacing alone would also hold for a chain that still swings; this shows that it has
    // come to rest.
    EXPECT_LT(movementOver(rope, 30), 1e-3f);
    // Exact equality, because the end points are held where they were put and the simulation must
    // not write them even slightly off.
    EXPECT_EQ(at(rope, 0), (Vec2{-2, 0}));
    EXPECT_EQ(at(rope, 8), (Vec2{2, 0}));
}

TEST_F(Rope2DTest, WorksInWorldSpaceUnderAMovedTurnedScaledParentAndKeepsEachPointsZ) {
    GameObject& shower = world().createObject("Shower");
    shower.transform().setPosition({1, 2, 0});
    shower.transform().setLocalEulerAngles({0, 0, 90});
    shower.transform().setLocalScale({2, 2, 1});
    Rope2D& rope = hose({0, 0}, {2, 0}, 5, 0, &shower);
    for (const auto& p : rope.points) p->setPosition({p->position().x, p->position().y, 0.25f});
    // The first frame starts the rope and measures its spacing, so it has to run while the ends
    // are still 2 apart, before the end is moved below.
    frames(1);
    // The ends are 2 apart with 4 links, giving 0.5. Measured in the parent's space, which is
    // scaled by 2, it would come out as 0.25.
    EXPECT_NEAR(rope.segmentLength, 0.5f, 1e-5f) << "measured in world units";

    // Brings the ends to 1 apart with 2 units of cord between them, so there is slack to sag.
    place(rope, 4, {1, 0});
    seconds(8);
    EXPECT_LT(middle(rope).y, -0.5f);
    expectSpacing(rope, 0.005f);
    for (const auto& p : rope.points) EXPECT_NEAR(p->position().z, 0.25f, 1e-6f);
}

TEST_F(Rope2DTest, MovingTheLastEndDragsTheChainAlong) {
    Rope2D& rope = hose({-2, 0}, {2, 0}, 9, 0.75f);
    seconds(8);
    const float startX = middle(rope).x;
    // The shower slides a unit right over a second, then rests.
    for (int frame = 1; frame <= 60; ++frame) {
        // By frame 60 the end is at x = 3, which makes the span 5, still shorter than the 6 units
        // of hose, so the chain stays slack throughout.
        place(rope, 8, {2 + static_cast<float>(frame) / 60, 0});
        const float before = middle(rope).x;
        frames(1);
        // The pull has to travel link by link from point 8 to point 4, so the first ten frames are
        // not judged.
        if (frame > 10) {
            EXPECT_GT(middle(rope).x, before) << "follows at frame " << frame;
        }
    }
    seconds(8);
    // The ends were centred on x = 0 and are now at -2 and 3, centred on 0.5.
    EXPECT_NEAR(middle(rope).x, startX + 0.5f, 0.02f) << "hangs midway between the new ends";
    EXPECT_LT(middle(rope).y, -1);
    expectSpacing(rope, 0.005f);
    EXPECT_EQ(at(rope, 0), (Vec2{-2, 0}));
}

TEST_F(Rope2DTest, MovingTheRopeObjectCarriesTheChainWithoutSettingItSwinging) {
    Rope2D& rope = hose({-2, 0}, {2, 0}, 9, 0.75f);
    seconds(8);
    const auto hanging = positions(rope);
    Transform& hoseObject = rope.transform();
    // The points are children of this object, so the ends and the inner points shift together and
    // the shape is unchanged.
    hoseObject.setPosition(hoseObject.position() + Vec3(1, 3, 0));
    // The snapshot inside movementOver() is taken after the shift, so the shift itself is not
    // counted. What would show up is a rope that mistook the jump for speed and began to swing.
    EXPECT_LT(movementOver(rope, 30), 1e-3f);
    for (std::size_t i = 0; i < hanging.size(); ++i) {
        EXPECT_NEAR(at(rope, i).x, hanging[i].x + 1, 1e-3f) << "point " << i;
        EXPECT_NEAR(at(rope, i).y, hanging[i].y + 3, 1e-3f) << "point " << i;
    }
}

TEST_F(Rope2DTest, NothingMovesWhileTheTimeScaleIsZero) {
    Rope2D& rope = hose({-2, 0}, {2, 0}, 9, 0.75f);
    // The chain starts straight with slack to take up and is still falling after ten frames, so a
    // step wrongly run during the pause would show.
    frames(10);
    clock().setTimeScale(0);
    const auto held = positions(rope);
    place(rope, 8, {3, 1});
    frames(30);
    // Stops before point 8, which the test itself moved during the pause.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(at(rope, i), held[i]) << "point " << i;

    clock().setTimeScale(1);
    frames(1);
    EXPECT_NE(at(rope, 7), held[7]);
}

TEST_F(Rope2DTest, TheSameInputGivesTheSameMotionAtAnyFrameRate) {
    // Half a second at rest, then the shower swings in over a second and stops; sampled after 2 s
    // of game time.
    auto run = [this](int framesPerSecond) {
        // Starts each run from an empty world, so that no chain of an earlier run is simulated
        // alongside.
        world().clear();
        Rope2D& rope = hose({-2, 0}, {2, 0}, 9, 0.75f);
        for (int frame = 1; frame <= 2 * framesPerSecond; ++frame) {
            const float end = static_cast<float>(frame) / static_cast<float>(framesPerSecond);
            // Stays 0 until 0.5 s, rises to 1 at 1.5 s and then holds. At 1 s it is 0.5, which
            // puts the end at (0.5, 1); the swing finishes at (-1, 2).
            const float t = std::clamp(end - 0.5f, 0.0f, 1.0f);
            place(rope, 8, {2 - 3 * t, 2 * t});
            engine_.runFrame(1.0 / framesPerSecond);
        }
        return positions(rope);
    };
    const auto first = run(60);
    EXPECT_EQ(run(60), first) << "two runs at the same rate agree exactly";
    // At 20 fps the end jumps three times as far per frame as at 60, and at 120 half as far. These
    // runs may differ by a thousandth, whereas equal rates must match exactly.
    for (int rate : {30, 120, 20}) {
        const auto other = run(rate);
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_NEAR(other[i].x, first[i].x, 1e-3f) << rate << " fps, point " << i;
            EXPECT_NEAR(other[i].y, first[i].y, 1e-3f) << rate << " fps, point " << i;
        }
    }
}

TEST_F(Rope2DTest, AChainPulledFarBeyondItsLengthStaysFiniteAndRecovers) {
    Rope2D& rope = hose({0, 0}, {2, 0}, 5, 0.5f);
    frames(2);
    // The cord is 2 units long and this end is now more than 1000 away, so no link can come near
    // its length.
    place(rope, 4, {1000, 300});  // in one frame
    for (int frame = 0; frame < 180; ++frame) {
        frames(1);
        for (std::size_t i = 0; i < 5; ++i) {
            const Vec2 p = at(rope, i);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "point " << i;
            // The box spans both ends with some margin, so a point flung past either of them
            // fails. ASSERT stops at the first bad frame instead of repeating the failure for the
            // rest.
            ASSERT_TRUE(p.x >= -1 && p.x <= 1001 && p.y >= -10 && p.y <= 301)
                << "point " << i << " at " << p.x << ", " << p.y << " after frame " << frame;
        }
    }
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(at(rope, i).x, at(rope, i - 1).x);

    place(rope, 4, {1.5f, 0});
    seconds(10);
    EXPECT_LT(middle(rope).y, -0.2f);
    expectSpacing(rope, 0.005f);
}

TEST_F(Rope2DTest, APointWhoseObjectIsGoneIsLeftOutWithoutShorteningTheCord) {
    Rope2D& rope = hose({-1, 0}, {1, 0}, 5, 0.75f);
    frames(10);
    // The entry stays in the points list, so the other indices keep their meaning; index 2 must no
    // longer be read through at().
    world().destroy(rope.points[2]->gameObject());
    seconds(8);
    // The gap is bridged by two links' worth of cord, 2 * 0.75. expectSpacing() can't be used
    // here, as it would read the missing point.
    EXPECT_NEAR(distance(at(rope, 1), at(rope, 3)), 1.5f, 0.01f);
    EXPECT_NEAR(distance(at(rope, 0), at(rope, 1)), 0.75f, 0.005f);
    EXPECT_LT(at(rope, 1).y, -0.5f);

    // Without its anchor the cord hangs straight down from the shower.
    world().destroy(rope.points[0]->gameObject());
    seconds(8);
    const Vec2 shower = at(rope, 4);
    EXPECT_NEAR(at(rope, 3).x, shower.x, 0.01f);
    EXPECT_NEAR(at(rope, 3).y, shower.y - 0.75f, 0.01f);
    EXPECT_NEAR(at(rope, 1).x, shower.x, 0.01f);
    // Three links below the remaining end, although one of the points between is missing: 3 * 0.75
    // = 2.25.
    EXPECT_NEAR(at(rope, 1).y, shower.y - 2.25f, 0.02f);
}

TEST_F(Rope2DTest, ACopyOfATemplateMovesItsOwnPoints) {
    GameObject& model = world().createTemplate("Hose");
    auto& rope = model.addComponent<Rope2D>();
    rope.segmentLength = 0.75f;
    for (int i = 0; i < 5; ++i) {
        GameObject& p = world().createObject("p" + std::to_string(i), &model);
        p.transform().setLocalPosition({static_cast<float>(i) * 0.5f, 0, 0});
        rope.points.emplace_back(p.transform());
    }
    GameObject& copy = world().instantiate(model);
    auto& copied = *copy.getComponent<Rope2D>();
    ASSERT_EQ(copied.points.size(), 5u);
    // The copied references must lead to the copy's own children; left pointing at the template,
    // the copy would move the template's points.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(copied.points[i].get(), copy.transform().child(i)) << "point " << i;
    seconds(4);
    EXPECT_LT(middle(copied).y, -0.5f);
    // Point 2 is still at 2 * 0.5 = 1, where it was laid out.
    EXPECT_EQ(middle(rope), (Vec2{1, 0})) << "the template runs nothing";
}

TEST_F(Rope2DTest, AChainAtRestSleepsWhereItHangsAndAnyChangeWakesItInThatFrame) {
    struct Case {
        const char* change;
        void (*apply)(Rope2D&, World&);
        // False means that point 7 is not checked, not that it has to stay where it is.
        bool carriesTheNeighbour;  // point 7 moves in the same frame
        bool atFrameEnd = false;   // the change itself waits for the end of the next frame
    };
    const Case cases[] = {
        {"the last end slides a thousandth of a unit",
         [](Rope2D& r, World&) {
             place(r, 8, at(r, 8) + Vec2{1e-3f, 0});
         },
         true},
        {"the first end moves by the least a float can",
         [](Rope2D& r, World&) {
             // One float step from -2 towards zero is about 1.2e-7, so any tolerance in noticing a
             // moved end would miss it.
             place(r, 0, {std::nextafter(at(r, 0).x, 0.0f), at(r, 0).y});
         },
         false},
        {"others move a middle point",
         [](Rope2D& r, World&) {
             place(r, 4, at(r, 4) + Vec2{0.1f, 0});
         },
         false},
        {"the rope's object moves",
         [](Rope2D& r, World&) {
             r.transform().setPosition(r.transform().position() + Vec3(0, 1, 0));
         },
         true},
        {"a middle point's object is destroyed",
         [](Rope2D& r, World& w) { w.destroy(r.points[6]->gameObject()); }, true, true},
        {"gravity turns",
         [](Rope2D& r, World&) {
             r.gravity = {3, -9.81f};
         },
         true},
        {"the segments lengthen", [](Rope2D& r, World&) { r.segmentLength = 0.8f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        world().clear();
        // 6 units of hose between ends 4 apart.
        Rope2D& rope = hose({-2, 0}, {2, 0}, 9, 0.75f);
        ASSERT_TRUE(settle(rope));
        EXPECT_NEAR(middle(rope).y, -2.0f, 0.1f) << "asleep where it hangs";
        expectSpacing(rope, 0.005f);
        const auto resting = positions(rope);
        frames(120);
        EXPECT_TRUE(rope.asleep());
        EXPECT_EQ(positions(rope), resting) << "nothing moves while it sleeps";

        c.apply(rope, world());
        // The object goes away at the end of this frame, after the rope has had its turn, so the
        // rope can first notice it in the frame that follows.
        if (c.atFrameEnd) {
            frames(1);
            EXPECT_TRUE(rope.asleep()) << "asleep until the change is made";
        }
        frames(1);
        EXPECT_FALSE(rope.asleep()) << "woken in the frame of the change";
        if (c.carriesTheNeighbour) {
            EXPECT_NE(at(rope, 7), resting[7]);
        }
        // The check above has seen the chain awake, so settle() really waits for a new rest here.
        ASSERT_TRUE(settle(rope)) << "comes to rest again";
    }
}

TEST_F(Rope2DTest, AChainStretchedBeyondItsLengthSleepsStraightAndWakesWhenItsEndsMeet) {
    // 2 units of cord between ends 3 apart: no link can be as short as it should be.
    Rope2D& rope = hose({0, 0}, {3, 0}, 5, 0.5f);
    // Sleep must depend on the points having stopped, not on the links having reached their
    // length, which they can't do here.
    ASSERT_TRUE(settle(rope));
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_GT(at(rope, i).x, at(rope, i - 1).x) << "in order at " << i;
        EXPECT_NEAR(at(rope, i).y, 0, 1e-3f) << "straight at " << i;
    }
    const auto resting = positions(rope);
    seconds(5);
    EXPECT_EQ(positions(rope), resting);

    // Now 2 units of cord span 1.5, so the chain has slack again and has to wake to use it.
    place(rope, 4, {1.5f, 0});
    frames(1);
    EXPECT_FALSE(rope.asleep());
    ASSERT_TRUE(settle(rope));
    EXPECT_LT(middle(rope).y, -0.2f) << "hangs slack";
    expectSpacing(rope, 0.005f);
}

class Rope2DSceneTest : public Rope2DTest {
  protected:
    // The registry has to know the Rope2D type before SceneLoader meets it in the scene text.
    Rope2DSceneTest() { registerPhysicsTypes(engine_.registry()); }
    // A hose object "Hose" with children A, B and C, carrying a Rope2D with `fields`.
    std::vector<std::string> load(const std::string& fields) {
        // The fields are spliced in right after a comma, so they must be one or more JSON members
        // without a trailing comma.
        const std::string scene =
            R"({"objects": [{"name": "Hose", "components": [{"type": "Rope2D", )" + fields +
            R"(}], "children": [{"name": "A"}, {"name": "B", "transform": {"localPosition": [0.5, 0]}},
              {"name": "C", "transform": {"localPosition": [0.6, 0]}}]}]})";
        // The scene comes from memory; the file name merely labels the errors. An empty result
        // means it loaded.
        return SceneLoader(engine_.registry()).loadText(world(), scene, "spa.json");
    }
};

TEST_F(Rope2DSceneTest, LoadsFromASceneFile) {
    ASSERT_THAT(load(R"("points": ["Hose/A", "Hose/B", "Hose/C"], "segmentLength": 0.5,
                        "gravity": [0, -5], "damping": 0.9, "iterations": 4)"),
                IsEmpty());
    GameObject* hoseObject = world().findPath("Hose");
    ASSERT_TRUE(hoseObject);
    const Rope2D& rope = *hoseObject->getComponent<Rope2D>();
    ASSERT_EQ(rope.points.size(), 3u);
    EXPECT_EQ(rope.points[1].get(), &world().findPath("Hose/B")->transform());
    EXPECT_EQ(rope.gravity, (Vec2{0, -5}));
    EXPECT_FLOAT_EQ(rope.damping, 0.9f);
    EXPECT_EQ(rope.iterations, 4);
    seconds(4);
    // Two links of 0.5 span the 0.6 between A and C, which leaves enough slack for B to drop this
    // far.
    EXPECT_LT(middle(rope).y, -0.2f);
}

TEST_F(Rope2DSceneTest, BadFieldsAreRejectedNamingTheField) {
    const std::string two = R"("points": ["Hose/A", "Hose/C"])";
    struct Case {
        std::string fields, message;
    };
    const Case cases[] = {
        {R"("points": ["Hose/A"])", "components[0].points: a rope needs at least 2 points (has 1)"},
        {R"("damping": 0.5)", "components[0].points: a rope needs at least 2 points (has 0)"},
        {R"("points": ["Hose/A", null, "Hose/C"])",
         "components[0].points[1]: a rope's point cannot be empty"},
        {two + R"(, "damping": 1.5)", "components[0].damping: damping must be between 0 and 1"},
        {two + R"(, "damping": -0.1)", "components[0].damping: damping must be between 0 and 1"},
        {two + R"(, "iterations": 0)", "components[0].iterations: iterations must be at least 1"},
        {two + R"(, "segmentLength": -1)",
         "components[0].segmentLength: segmentLength cannot be negative"},
    };
    // ElementsAre with a single matcher also demands that a bad field gives exactly one error,
    // with no follow-up errors.
    for (const Case& c : cases)
        EXPECT_THAT(load(c.fields), ElementsAre(HasSubstr("spa.json: objects[0]." + c.message)))
            << c.fields;
    EXPECT_THAT(load(two + R"(, "damping": 1, "iterations": 1, "segmentLength": 0)"), IsEmpty())
        << "the limits themselves are allowed";
}

}  // namespace
}  // namespace platform::test
