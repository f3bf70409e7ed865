/*
 * Checks a pair of calls that hides a list of objects and later gives each one back its earlier
 * active flag. The disabling call records which items were already off; the enabling call shows
 * the others and clears that record. The calls are therefore meant to alternate, and one test pins
 * down what happens when they do not. Each test builds its lock with lockOver, and most compare
 * flags by list position.
 */
#include "core/EnableDisableItems.hpp"

#include "SceneFlowFixture.hpp"
#include "platform/input/Input.hpp"

namespace platform::test {
namespace {

class EnableDisableItemsTest : public SceneFlowTest {
  protected:
    // A lock over `count` items, the ones in `hidden` already hidden.
    EnableDisableItems& lockOver(int count, std::vector<int> hidden = {}) {
        // The world holds the lock and its items. Calling this repeatedly in one test creates more
        // items with the same names, so tests reach them through buttons, not by name.
        auto& lock = world().createObject("Lock").addComponent<EnableDisableItems>();
        for (int i = 0; i < count; ++i) {
            GameObject& item = world().createObject("item" + std::to_string(i));
            lock.buttons.push_back(&item);
        }
        for (int i : hidden) lock.buttons[static_cast<std::size_t>(i)]->setActive(false);
        return lock;
    }
    // Reads each item's own flag in list order, whatever the state of its parent.
    [[nodiscard]] static std::vector<bool> shown(const EnableDisableItems& lock) {
        std::vector<bool> out;
        for (const auto& item : lock.buttons) out.push_back(item->activeSelf());
        return out;
    }
};

TEST_F(EnableDisableItemsTest, RegistersItselfAndSwitchesMultiTouchOff) {
    auto& lock = lockOver(1);
    EXPECT_EQ(EnableDisableItems::instance.get(), &lock);
    // The instance is set as soon as the component is added, while multi-touch is looked at only
    // after a frame has run.
    frames(1);
    EXPECT_FALSE(engine_.input().multiTouchEnabled());
}

TEST_F(EnableDisableItemsTest, DisableThenEnableRestoresExactlyThePreviousStates) {
    struct Case {
        int count;
        std::vector<int> hidden;
    };
    // The cases cover none, some, all, a single and the last item hidden. With {4, {1, 3}} the
    // flags go from true, false, true, false to four times false and back.
    const Case cases[] = {{4, {}}, {4, {1, 3}}, {3, {0, 1, 2}}, {1, {0}}, {5, {4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.hidden.size() << " hidden");
        auto& lock = lockOver(c.count, c.hidden);
        const std::vector<bool> before = shown(lock);
        lock.DisableInteractiveItems();
        EXPECT_EQ(shown(lock), std::vector<bool>(static_cast<std::size_t>(c.count), false));
        lock.EnableInteractiveItems();
        EXPECT_EQ(shown(lock), before);
        // The record was cleared: a second round trip does the same.
        lock.DisableInteractiveItems();
        lock.EnableInteractiveItems();
        EXPECT_EQ(shown(lock), before);
    }
}

TEST_F(EnableDisableItemsTest, SecondDisableBeforeEnableLeavesEverythingHidden) {
    auto& lock = lockOver(3, {1});
    lock.DisableInteractiveItems();
    // This call finds all three items off and records them all as already hidden, so the enable
    // that follows has nothing left to show.
    lock.DisableInteractiveItems();
    lock.EnableInteractiveItems();
    EXPECT_EQ(shown(lock), std::vector<bool>({false, false, false}));
    // Once the record is cleared, the next pair works again from there.
    lock.buttons[0]->setActive(true);
    lock.DisableInteractiveItems();
    lock.EnableInteractiveItems();
    EXPECT_EQ(shown(lock), std::vector<bool>({true, false, false}));
}

TEST_F(EnableDisableItemsTest, EmptyListDoesNothing) {
    auto& lock = lockOver(0);
    GameObject& other = world().createObject("notListed");
    lock.DisableInteractiveItems();
    EXPECT_TRUE(other.activeSelf());
    lock.EnableInteractiveItems();
    EXPECT_TRUE(lock.buttons.empty());
    EXPECT_TRUE(other.activeSelf());
}

// With the panel off, the item is inactive in the scene although its own flag is on. Recording the
// combined state would count it as hidden and leave it off after the round trip.
TEST_F(EnableDisableItemsTest, ItemHiddenUnderAnInactiveParentCountsByItsOwnFlag) {
    auto& lock = lockOver(0);
    GameObject& panel = world().createObject("panel");
    GameObject& item = world().createObject("item", &panel);
    lock.buttons.push_back(&item);
    panel.setActive(false);
    lock.DisableInteractiveItems();
    panel.setActive(true);
    lock.EnableInteractiveItems();
    EXPECT_TRUE(item.activeSelf()) << "its own flag was on";
}

}  // namespace
}  // namespace platform::test
