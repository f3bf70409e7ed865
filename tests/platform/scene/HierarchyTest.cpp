/*
 * Exercises the object tree: how world placement follows from local values, what reparenting and
 * copying preserve, and how lookups choose among matches. The tests share a small tree of Girl
 * with Face beneath her and extend it as needed. Objects and transforms hold separate parent
 * links, so several checks compare the two or write a world position and read the local one back.
 */
#include <gmock/gmock.h>

#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

// Rotation brings rounding error, so composed positions are compared within a small tolerance per
// axis.
void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

class Hierarchy : public EngineTest {
  protected:
    GameObject& girl = world().createObject("Girl");
    // Must stay below girl: members are initialized in declaration order, and this one takes her
    // address as its parent.
    GameObject& face = world().createObject("Face", &girl);
};

TEST_F(Hierarchy, WorldValuesComposeThroughParentRotationAndScale) {
    girl.transform().setLocalPosition({2, 1, 0});
    girl.transform().setLocalEulerAngles({0, 0, 90});
    girl.transform().setLocalScale({2, 2, 1});
    face.transform().setLocalPosition({1, 0, 0});
    face.transform().setLocalEulerAngles({0, 0, 30});
    // Scale comes first, then rotation, then translation: (1, 0) becomes (2, 0), turns by 90
    // degrees to (0, 2), and moves by (2, 1) to (2, 3).
    expectNear(face.transform().position(), {2, 3, 0});
    EXPECT_NEAR(face.transform().eulerAngles().z, 120, 1e-3);
    expectNear(face.transform().lossyScale(), {2, 2, 1});

    // The inverse undoes those steps in reverse: (0, 0) less (2, 1) is (-2, -1), turned back by 90
    // degrees (-1, 2), and halved (-0.5, 1).
    face.transform().setPosition({0, 0, 0});
    expectNear(face.transform().localPosition(), {-0.5f, 1, 0});
    expectNear(face.transform().position(), {0, 0, 0});
}

TEST_F(Hierarchy, APlacementInOneWalkIsExactlyTheWorldPositionRotationAndScale) {
    girl.transform().setLocalPosition({2, 1, 0.5f});
    girl.transform().setLocalEulerAngles({10, 20, 37});
    girl.transform().setLocalScale({1.5f, -0.7f, 1});
    face.transform().setLocalPosition({0.3f, -1.1f, 0});
    face.transform().setLocalEulerAngles({0, 0, -61});
    face.transform().setLocalScale({0.9f, 1.3f, 1});
    GameObject& nose = world().createObject("Nose", &face);
    nose.transform().setLocalPosition({-0.2f, 0.45f, 0.1f});
    nose.transform().setLocalEulerAngles({0, 0, 12.5f});
    // Covers a root, a child and a grandchild. The comparisons are exact, so placement() has to
    // round just as the separate getters do; tilted axes and a negative scale make a differing
    // calculation likely to show.
    for (const GameObject* o : {&girl, &face, &nose}) {
        SCOPED_TRACE(o->name());
        const Transform& t = o->transform();
        const Transform::Placement p = t.placement();
        EXPECT_EQ(p.position, t.position());
        EXPECT_EQ(p.scale, t.lossyScale());
        const Quat q = t.rotation();
        EXPECT_TRUE(p.rotation.x == q.x && p.rotation.y == q.y && p.rotation.z == q.z &&
                    p.rotation.w == q.w);
    }
}

TEST_F(Hierarchy, SetParentKeepsWorldPlacementOrLocalValuesAsAsked) {
    GameObject& tray = world().createObject("Tray");
    tray.transform().setLocalPosition({5, 0, 0});
    tray.transform().setLocalScale({0.5f, 0.5f, 1});
    face.transform().setLocalPosition({1, 1, 0});

    // Keeping the world placement rewrites the local values: (1, 1) less the tray's (5, 0) is (-4,
    // 1), and dividing by its scale of 0.5 gives (-8, 2). The local scale has to double for the
    // world scale to stay 1.
    face.setParent(&tray, true);
    expectNear(face.transform().position(), {1, 1, 0});
    expectNear(face.transform().localPosition(), {-8, 2, 0});
    expectNear(face.transform().lossyScale(), {1, 1, 1});

    // With false the local numbers stay as they are, so the object moves in the world when its new
    // parent is placed differently.
    face.setParent(&girl, false);
    expectNear(face.transform().localPosition(), {-8, 2, 0});
    EXPECT_EQ(girl.childCount(), 1u);
    EXPECT_EQ(tray.childCount(), 0u);

    face.setParent(nullptr);
    EXPECT_EQ(face.parent(), nullptr);
    EXPECT_EQ(world().findPath("Face"), &face);
    girl.setParent(&girl);  // refused: an object cannot be its own ancestor
    EXPECT_EQ(girl.parent(), nullptr);
}

// The transform keeps its own parent link: it must follow the object's through every way an
// object gets or loses a parent, or world writes would land under the wrong parent.
TEST_F(Hierarchy, TheTransformsParentFollowsTheObjectsThroughEveryChange) {
    // Looks at the object's own link and those of its direct children, not deeper, so lower levels
    // need a call of their own. For a root both links must be null.
    auto expectLinked = [](const GameObject& o) {
        EXPECT_EQ(o.transform().parent(), o.parent() ? &o.parent()->transform() : nullptr)
            << o.name();
        for (std::size_t i = 0; i < o.childCount(); ++i)
            EXPECT_EQ(o.transform().child(i)->parent(), &o.transform()) << o.name();
    };
    girl.transform().setLocalPosition({4, 0, 0});
    expectLinked(face);
    expectLinked(girl);

    GameObject& tray = world().createObject("Tray");
    face.setParent(&tray);
    expectLinked(face);
    face.setParent(nullptr);
    expectLinked(face);
    face.transform().setPosition({1, 2, 0});  // a root: its world position is its local one
    expectNear(face.transform().localPosition(), {1, 2, 0});

    face.setParent(&girl);
    // Copying Girl brings Face along, so links have to be right both for the copy under its new
    // parent and for the child inside it.
    GameObject& copy = world().instantiate(girl, &tray);
    expectLinked(copy);
    expectLinked(*copy.child(0));
    GameObject& rootCopy = world().instantiate(face);
    expectLinked(rootCopy);
    // The copy keeps Girl's x of 4 and Tray sits at the origin, so the world origin lies at -4 in
    // the child's local space.
    copy.child(0)->transform().setPosition({0, 0, 0});
    expectNear(copy.child(0)->transform().localPosition(), {-4, 0, 0});
}

TEST_F(Hierarchy, ReparentingUnderAnInactiveParentDeactivatesInHierarchy) {
    GameObject& panel = world().createObject("Panel");
    panel.setActive(false);
    face.setParent(&panel);
    // The object's own flag survives the move; what changes is the combined state, which also
    // depends on its ancestors.
    EXPECT_TRUE(face.activeSelf());
    EXPECT_FALSE(face.activeInHierarchy());
}

TEST_F(Hierarchy, FindsByNamePathTagAndType) {
    // Created before the other Soap but as a root after Girl, so creation order and depth-first
    // order disagree about which comes first.
    GameObject& hidden = world().createObject("Soap");
    hidden.setActive(false);
    GameObject& shown = world().createObject("Soap", &girl);
    GameObject& dirt1 = world().createObject("Dirt", &face);
    GameObject& dirt2 = world().createObject("Dirt", &face);
    dirt1.setTag("dirt");
    dirt2.setTag("dirt");
    GameObject& dirt3 = world().createObject("Dirt3");
    dirt3.setTag("dirt");
    dirt3.setActive(false);

    EXPECT_EQ(world().find("Soap"), &shown);  // active ones first
    shown.setActive(false);
    EXPECT_EQ(world().find("Soap"), &shown);  // then depth first in scene order
    EXPECT_EQ(world().find("Dirt3"), &dirt3);
    // Among siblings of the same name the first is returned. Each step must name a direct child,
    // which is why "Girl/Dirt" finds nothing.
    EXPECT_EQ(world().findPath("Girl/Face/Dirt"), &dirt1);
    EXPECT_EQ(world().findPath("Girl/Dirt"), nullptr);
    EXPECT_EQ(world().findPath(""), nullptr);
    // Tag lookup leaves out the inactive Dirt3, although find() above returned it.
    EXPECT_THAT(world().findWithTag("dirt"), ::testing::ElementsAre(&dirt1, &dirt2));
    EXPECT_EQ(face.child(1), &dirt2);
    // An index past the last child gives null, so callers can probe without checking the count.
    EXPECT_EQ(face.child(2), nullptr);
    EXPECT_EQ(dirt2.siblingIndex(), 1u);
    EXPECT_EQ(world().findComponents<Transform>().size(), 4u);  // Girl, Face, Dirt, Dirt
    // Passing true adds the three inactive objects: both Soaps and Dirt3.
    EXPECT_EQ(world().findComponents<Transform>(true).size(), 7u);
}

}  // namespace
}  // namespace platform::test
