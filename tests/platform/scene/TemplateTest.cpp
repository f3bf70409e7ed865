/*
 * Checks how a template tree is copied into the live world. The fixture builds a template whose
 * two children refer to each other, to themselves and to one object outside the tree, all through
 * Slice components. References that point inside the tree must lead into the copy afterwards,
 * while the outside one must stay as it is. Copying a live object is held to the same rule for
 * inner references.
 */
#include <gmock/gmock.h>

#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

// A slice that knows its tray, the cucumber it belongs to and an outside helper.
struct Slice : Component {
    Ref<GameObject> tray;
    Ref<Transform> eye;
    Ref<Slice> twin;
    std::vector<Ref<GameObject>> parts;
    Ref<GameObject> outside;
    int size = 1;
    int awakeCount = 0;
    int hiddenState = 0;  // not described: a copy starts from the class default

    void Awake() { ++awakeCount; }

    // Names the fields that a copy takes over. awakeCount and hiddenState are left out, so both
    // start from 0 in a copy.
    template <class S>
    static void describe(S& s) {
        s.field("tray", &Slice::tray);
        s.field("eye", &Slice::eye);
        s.field("twin", &Slice::twin);
        s.field("parts", &Slice::parts);
        s.field("outside", &Slice::outside);
        s.field("size", &Slice::size);
    }
};

class Templates : public EngineTest {
  protected:
    Templates() {
        GameObject& tray = cucumber.transform().child(0)->gameObject();
        tray.setTag("dirt");
        tray.transform().setLocalPosition({1, 2, 0});
        GameObject& eyeArea = world().createObject("EyeArea", &cucumber);
        eyeArea.setActive(false);
        Slice& a = tray.addComponent<Slice>();
        Slice& b = eyeArea.addComponent<Slice>();
        a.tray = tray;
        a.eye = eyeArea.transform();
        a.twin = b;
        // Two inner references and one outer one in the same list, so the elements have to be
        // repointed one by one.
        a.parts = {tray, eyeArea, helper};
        a.outside = helper;
        a.size = 7;
        // Differs from the default 0, so a copy that carried this field along would show it.
        a.hiddenState = 99;
        b.twin = a;
    }
    GameObject& helper = world().createObject("Helper");
    // Members are initialised before the constructor body runs, so Tray is already child 0 there
    // and EyeArea becomes child 1.
    GameObject& cucumber = [this]() -> GameObject& {
        GameObject& t = world().createTemplate("Cucumber");
        world().createObject("Tray", &t);
        return t;
    }();
};

TEST_F(Templates, TemplatesRunNothingAndAreNotFound) {
    frames(2);
    EXPECT_EQ(world().find("Cucumber"), nullptr);
    EXPECT_EQ(world().find("Tray"), nullptr);
    EXPECT_EQ(cucumber.transform().child(0)->gameObject().getComponent<Slice>()->awakeCount, 0);
}

TEST_F(Templates, CopyRepointsInnerReferencesAndKeepsOuterOnes) {
    GameObject& copy = world().instantiate(cucumber);
    GameObject& tray = *copy.child(0);
    GameObject& eyeArea = *copy.child(1);
    Slice* a = tray.getComponent<Slice>();
    Slice* b = eyeArea.getComponent<Slice>();
    ASSERT_TRUE(a && b);

    EXPECT_EQ(a->tray.get(), &tray);
    EXPECT_EQ(a->eye.get(), &eyeArea.transform());
    EXPECT_EQ(a->twin.get(), b);
    EXPECT_EQ(b->twin.get(), a);
    EXPECT_THAT(a->parts, ::testing::ElementsAre(Ref<GameObject>(tray), Ref<GameObject>(eyeArea),
                                                 Ref<GameObject>(helper)));
    EXPECT_EQ(a->outside.get(), &helper);
    EXPECT_EQ(a->size, 7);
    EXPECT_EQ(a->hiddenState, 0);

    // The copy keeps names, tags, active flags and local placement, and it is live.
    EXPECT_EQ(tray.name(), "Tray");
    EXPECT_EQ(tray.tag(), "dirt");
    EXPECT_EQ(tray.transform().localPosition(), (Vec3{1, 2, 0}));
    EXPECT_FALSE(eyeArea.activeSelf());
    EXPECT_EQ(world().find("Tray"), &tray);
    // No frame has run since instantiate, so the active child was woken during the call itself.
    EXPECT_EQ(a->awakeCount, 1);
    EXPECT_EQ(b->awakeCount, 0);  // inactive: wakes when first shown

    // The template itself is untouched.
    Slice* original = cucumber.child(0)->getComponent<Slice>();
    EXPECT_EQ(original->tray.get(), cucumber.child(0));
}

TEST_F(Templates, CopiesUnderAParentAreIndependentOfEachOther) {
    GameObject& holder = world().createObject("Holder");
    GameObject& first = world().instantiate(cucumber, &holder);
    GameObject& second = world().instantiate(cucumber, &holder);
    EXPECT_EQ(holder.childCount(), 2u);
    EXPECT_EQ(first.parent(), &holder);
    world().destroy(first);
    // The child count is read only after a frame, so the test does not depend on destroy taking
    // effect at once.
    frames(1);
    Slice* s = second.child(0)->getComponent<Slice>();
    EXPECT_EQ(s->tray.get(), second.child(0));
    EXPECT_EQ(holder.childCount(), 1u);
}

TEST_F(Templates, LiveObjectsCanBeCopiedToo) {
    GameObject& live = world().instantiate(cucumber);
    frames(1);
    GameObject& again = world().instantiate(live);
    EXPECT_EQ(again.child(0)->getComponent<Slice>()->twin.get(),
              again.child(1)->getComponent<Slice>());
    // The Slice in the live object already counts 1. Its copy starts again from 0 and wakes once,
    // so a 2 would mean the count was copied.
    EXPECT_EQ(again.child(0)->getComponent<Slice>()->awakeCount, 1);
}

}  // namespace
}  // namespace platform::test
