#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.hpp"

namespace platform {

class Component;

// What the script driver's selectors and the monkey's choice of controls both look through.

// The operations the component's bindings call, alone or in lists, in field order.
[[nodiscard]] std::vector<std::string> boundOperations(const Component& component);
[[nodiscard]] bool bindsOperation(const Component& component, std::string_view operation);

// Calls f on `object` and its descendants that are active in the hierarchy, depth first in
// scene order, until f returns true; whether one did.
template <class F>
bool visitActive(GameObject& object, F& f) {
    if (!object.activeInHierarchy()) return false;
    if (f(object)) return true;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (visitActive(*object.child(i), f)) return true;
    return false;
}

}  // namespace platform
