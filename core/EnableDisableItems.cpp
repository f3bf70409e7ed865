/*
 * Hides the listed items and shows them again, with buttonsWhichAreFalse carrying from one call to
 * the other which were hidden beforehand.
 */
#include "core/EnableDisableItems.hpp"

#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"

void EnableDisableItems::Start() {
    platform::engine().input().setMultiTouchEnabled(false);
}

void EnableDisableItems::DisableInteractiveItems() {
    SceneObjects::hideAll(buttons, buttonsWhichAreFalse);
}

void EnableDisableItems::setSceneLocked(bool locked) {
    EnableDisableItems* items = instance.get();
    if (!items) return;
    if (locked)
        items->DisableInteractiveItems();
    else
        items->EnableInteractiveItems();
}

void EnableDisableItems::EnableInteractiveItems() {
    SceneObjects::showAllBut(buttons, buttonsWhichAreFalse);
    // Emptied here because DisableInteractiveItems doesn't clear the list before it hands it on.
    buttonsWhichAreFalse.clear();
}
