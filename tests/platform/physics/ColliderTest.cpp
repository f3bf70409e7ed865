/*
 * The first half checks the geometry of colliders: world bounds under rotation, scale and parents,
 * the centre of an object's collider, and loading their fields. The second half follows a press
 * from the pointer through the screen-to-world hook to the collider shapes, and on to OnMouseDown
 * of the objects that were hit. Bounds are computed when asked for and need no frame, while clicks
 * are delivered by running frames after the input.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/PhysicsService.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Compares with a small tolerance because turned corners come from sines and cosines and are not
// exact.
void expectBounds(const Bounds& b, Vec3 min, Vec3 max) {
    EXPECT_NEAR(b.min().x, min.x, 1e-5f);
    EXPECT_NEAR(b.min().y, min.y, 1e-5f);
    EXPECT_NEAR(b.min().z, min.z, 1e-5f);
    EXPECT_NEAR(b.max().x, max.x, 1e-5f);
    EXPECT_NEAR(b.max().y, max.y, 1e-5f);
    EXPECT_NEAR(b.max().z, max.z, 1e-5f);
}

class ColliderTest : public EngineTest {};

TEST_F(ColliderTest, BoundsOfARotatedAndScaledColliderEncloseItsWorldShape) {
    // Sine and cosine of 45 degrees. A square of half size 1 reaches its corner at the square root
    // of 2 when turned an eighth, which is 2 * d.
    const float d = std::sqrt(2.0f) / 2;
    struct Case {
        const char* what;
        Vec3 position, euler, scale;
        Vec2 size, offset;
        Vec3 min, max;
    };
    // Plain row: centre (3, 4) with half size (1, 0.5) gives 2 to 4 and 3.5 to 4.5. Mirroring
    // moves the offset from 1 to -1, hence -1.5 to -0.5. Tilting about x and y neither narrows the
    // box nor gives it depth.
    const Case cases[] = {
        {"plain", {3, 4, 2}, {}, {1, 1, 1}, {2, 1}, {}, {2, 3.5f, 2}, {4, 4.5f, 2}},
        // Scaled (2, 3): half size (2, 1.5); offset scaled to (2, 0), then turned up to (0, 2).
        {"turned a quarter and scaled",
         {3, 4, 2},
         {0, 0, 90},
         {2, 3, 1},
         {2, 1},
         {1, 0},
         {1.5f, 4, 2},
         {4.5f, 8, 2}},
        {"turned an eighth",
         {0, 0, 0},
         {0, 0, 45},
         {1, 1, 1},
         {2, 2},
         {},
         {-2 * d, -2 * d},
         {2 * d, 2 * d}},
        {"mirrored", {0, 0, 0}, {}, {-1, 1, 1}, {1, 1}, {1, 0}, {-1.5f, -0.5f}, {-0.5f, 0.5f}},
        {"tilted about x and y: still flat",
         {0, 0, -1},
         {30, 60, 0},
         {1, 1, 1},
         {1, 1},
         {},
         {-0.5f, -0.5f, -1},
         {0.5f, 0.5f, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = world().createObject(c.what);
        o.transform().setPosition(c.position);
        o.transform().setLocalEulerAngles(c.euler);
        o.transform().setLocalScale(c.scale);
        auto& box = o.addComponent<BoxCollider2D>();
        box.size = c.size;
        box.offset = c.offset;
        expectBounds(box.bounds(), c.min, c.max);
    }
}

TEST_F(ColliderTest, BoundsFollowTheParentChainAtOnce) {
    GameObject& face = world().createObject("face");
    face.transform().setPosition({1, 1, 0});
    face.transform().setLocalScale({2, 2, 1});
    face.transform().setLocalEulerAngles({0, 0, 90});
    GameObject& area = world().createObject("area", &face);
    // The parent scales (1, 0) to (2, 0), turns it to (0, 2) and adds its own position (1, 1),
    // which puts the circle at (1, 3).
    area.transform().setLocalPosition({1, 0, 0});  // two units up once turned and scaled
    auto& circle = area.addComponent<CircleCollider2D>();
    circle.radius = 0.5f;
    // The larger world scale (2 x 3 = 6) sizes the circle: radius 3 around (1, 3).
    area.transform().setLocalScale({1, 3, 1});
    expectBounds(circle.bounds(), {-2, 0, 0}, {4, 6, 0});

    // Only the parent moves, by -1 on both axes, and the child's bounds must shift by the same
    // amount on the very next read.
    face.transform().setPosition({0, 0, 0});  // no physics step needed
    expectBounds(circle.bounds(), {-3, -1, 0}, {3, 5, 0});
}

TEST_F(ColliderTest, BoundsContainAndIntersectWithTouchingBordersCounting) {
    // Given as centre and half size, so this box runs from -1 to 1. It has no depth, and z counts
    // like the other axes: a point 0.001 in front is outside.
    const Bounds a{{0, 0, 0}, {1, 1, 0}};
    EXPECT_TRUE(a.contains({1, -1, 0}));
    EXPECT_FALSE(a.contains({1, -1, 0.001f}));
    EXPECT_TRUE(a.intersects({{2, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(a.intersects({{2.01f, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(a.intersects({{0, 0, 1}, {1, 1, 0}}));
}

TEST_F(ColliderTest, ColliderCenterIsTheCentreOfTheFirstEnabledCollidersBounds) {
    GameObject& o = world().createObject("soap");
    o.transform().setPosition({2, 3, 0});
    // Without a collider there is no centre, and the result is empty.
    EXPECT_FALSE(colliderCenter(o));
    auto& off = o.addComponent<CircleCollider2D>();
    off.offset = {5, 5};
    off.setEnabled(false);
    auto& box = o.addComponent<BoxCollider2D>();
    box.offset = {1, 0};
    // The circle was added first but is off, so the box decides: (2, 3) plus its offset (1, 0).
    EXPECT_EQ(*colliderCenter(o), Vec3(3, 3, 0));
    box.setEnabled(false);
    // With every collider off, the result is not empty: the first one is used after all, giving (2
    // + 5, 3 + 5).
    EXPECT_EQ(*colliderCenter(o), Vec3(7, 8, 0));
}

TEST_F(ColliderTest, SceneFieldsLoadAndNegativeSizesAreRejected) {
    // The types must be registered before they can be looked up by name.
    registerPhysicsTypes(engine_.registry());
    const ComponentType* box = engine_.registry().find("BoxCollider2D");
    const ComponentType* circle = engine_.registry().find("CircleCollider2D");
    ASSERT_TRUE(box && circle);
    GameObject& o = world().createObject("dirt");
    Component& b = o.addComponent(*box);
    FieldContext ctx;
    // Loading accepts the negative number; the range is checked only by validate, which adds its
    // message to the context.
    EXPECT_TRUE(box->field("size")->load(&b, Json::array({-1, 2}), ctx));
    EXPECT_TRUE(box->field("isTrigger")->load(&b, true, ctx));
    EXPECT_TRUE(box->field("offset")->load(&b, Json::array({0.5, 0}), ctx));
    EXPECT_TRUE(static_cast<BoxCollider2D&>(b).isTrigger);
    box->validate(b, ctx);
    Component& c = o.addComponent(*circle);
    EXPECT_TRUE(circle->field("radius")->load(&c, -0.5, ctx));
    circle->validate(c, ctx);
    // Exactly two messages, in the order of the validate calls, so the correct fields added none.
    EXPECT_THAT(ctx.errors(), ElementsAre(HasSubstr("size cannot be negative"),
                                          HasSubstr("radius cannot be negative")));
}

// Presses go through the screen-to-world hook: here 100 pixels a unit, origin at the centre of a
// 1920x1080 screen.
struct Clickable : Component {
    int clicks = 0;
    void OnMouseDown() { ++clicks; }
};

class ClickTest : public EngineTest {
  protected:
    ClickTest() : physics_(installPhysics(engine_)) {
        // For example, screen (990, 540) becomes world (0.3, 0).
        physics_.setScreenToWorld([](Vec2 screen) -> std::optional<Vec2> {
            return Vec2{(screen.x - 960) / 100, (screen.y - 540) / 100};
        });
    }
    Clickable& clickable(const std::string& name, Vec3 position, float angle = 0) {
        GameObject& o = world().createObject(name);
        o.transform().setPosition(position);
        o.transform().setLocalEulerAngles({0, 0, angle});
        o.addComponent<BoxCollider2D>();
        return o.addComponent<Clickable>();
    }
    // The frame between down and up lets the press be handled, and the one after the release makes
    // the next tap a new press.
    void tap(Vec2 screen) {
        engine_.input().pointerDown(screen);
        frames(1);
        engine_.input().pointerUp(screen);
        frames(1);
    }
    PhysicsService& physics_;
};

TEST_F(ClickTest, PressSendsOnMouseDownToObjectsWhoseColliderIsUnderThePointer) {
    Clickable& thread = clickable("thread", {0, 0});
    Clickable& under = clickable("under", {0.4f, 0});
    Clickable& away = clickable("away", {3, 0});
    // The world point (0.3, 0) lies in both boxes near the origin. Both are clicked: the one in
    // front does not shield the other.
    tap({960 + 30, 540});
    EXPECT_EQ(thread.clicks, 1);
    EXPECT_EQ(under.clicks, 1);
    EXPECT_EQ(away.clicks, 0);

    engine_.input().pointerDown({960, 540});
    frames(5);  // held: one press, one click
    EXPECT_EQ(thread.clicks, 2);
}

TEST_F(ClickTest, ClicksTestTheShapeNotItsBoundsAndSkipSwitchedOffColliders) {
    Clickable& diamond = clickable("diamond", {0, 0}, 45);
    tap({960 + 45, 540 + 45});  // inside the bounds, outside the turned square
    EXPECT_EQ(diamond.clicks, 0);
    // At 0.6 the point is beyond the half width of an unturned unit square, but within the corner
    // that the turn moves out to about 0.71.
    tap({960 + 60, 540});
    EXPECT_EQ(diamond.clicks, 1);

    diamond.getComponent<BoxCollider2D>()->setEnabled(false);
    tap({960, 540});
    EXPECT_EQ(diamond.clicks, 1);
}

TEST_F(ClickTest, ClicksWorkWhileTheTimeScaleIsZero) {
    Clickable& c = clickable("button", {1, 1});
    // A paused game must still take presses, so clicks cannot depend on scaled time moving on.
    clock().setTimeScale(0);
    tap({960 + 100, 540 + 100});
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(ClickTest, WithoutAScreenMappingNothingIsClicked) {
    Clickable& c = clickable("button", {0, 0});
    // There are two ways to have no mapping, no function at all and a function that returns
    // nothing. Each gets a tap, and the count at the end covers both.
    physics_.setScreenToWorld(nullptr);
    tap({960, 540});
    physics_.setScreenToWorld([](Vec2) { return std::optional<Vec2>(); });
    tap({960, 540});
    EXPECT_EQ(c.clicks, 0);
}

}  // namespace
}  // namespace platform::test
