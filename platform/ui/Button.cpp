#include "platform/ui/Button.hpp"

namespace platform {

void Button::click() {
    // A bound operation may change the list (or destroy this button), so run a copy.
    const std::vector<Binding> bindings = onClick;
    for (const Binding& b : bindings) b.invoke();
}

Color Button::tint() const noexcept {
    if (!interactable) return disabledTint;
    return held_ ? pressedTint : Color{};
}

}  // namespace platform
