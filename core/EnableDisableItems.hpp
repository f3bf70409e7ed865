#pragma once

#include <vector>

#include "platform/scene/GameObject.hpp"

// The scene's lock on interactive items: pop-ups and panels hide every listed item while they
// are open and bring back exactly those that were visible before. Not nestable: callers pair
// each disable with one enable.
class EnableDisableItems : public platform::Component {
  public:
    static inline platform::Ref<EnableDisableItems> instance;
    std::vector<platform::Ref<platform::GameObject>> buttons;

  private:
    // Indices into `buttons` of the items already hidden when the lock was applied.
    std::vector<int> buttonsWhichAreFalse;

  public:
    void Awake() { instance = this; }
    // One touch at a time in every scene that has the lock.
    void Start();
    void DisableInteractiveItems();
    void EnableInteractiveItems();
    // The current scene's lock applied or lifted; a scene without one has nothing to lock.
    static void setSceneLocked(bool locked);

    template <class S>
    static void describe(S& s) {
        s.staticField("instance", &instance);
        s.field("buttons", &EnableDisableItems::buttons);
        s.field("buttonsWhichAreFalse", &EnableDisableItems::buttonsWhichAreFalse, platform::state);
        s.op("DisableInteractiveItems", &EnableDisableItems::DisableInteractiveItems);
        s.op("EnableInteractiveItems", &EnableDisableItems::EnableInteractiveItems);
    }
};
