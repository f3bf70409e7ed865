#include "core/EnableDisableItems.hpp"

#include <algorithm>

#include "platform/Engine.hpp"

void EnableDisableItems::Start() {
    platform::engine().input().setMultiTouchEnabled(false);
}

void EnableDisableItems::DisableInteractiveItems() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        platform::GameObject* item = buttons[i].get();
        if (!item) continue;
        if (!item->activeSelf()) buttonsWhichAreFalse.push_back(static_cast<int>(i));
        item->setActive(false);
    }
}

void EnableDisableItems::EnableInteractiveItems() {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        platform::GameObject* item = buttons[i].get();
        if (!item) continue;
        const bool wasHidden = std::find(buttonsWhichAreFalse.begin(), buttonsWhichAreFalse.end(),
                                         static_cast<int>(i)) != buttonsWhichAreFalse.end();
        if (!wasHidden) item->setActive(true);
    }
    buttonsWhichAreFalse.clear();
}
