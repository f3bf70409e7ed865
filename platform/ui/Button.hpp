#pragma once

#include <vector>

#include "platform/scene/Binding.hpp"
#include "platform/scene/GameObject.hpp"

namespace platform {

// Runs its bound operations when a press that began on it is released over it. Graphics on its
// own object show its state: dimmed when not interactable, darker while held.
class Button : public Component {
  public:
    bool interactable = true;
    std::vector<Binding> onClick;

    static constexpr Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    static constexpr Color pressedTint{0.78f, 0.78f, 0.78f, 1};

    // Runs the bindings, in order (the UI router calls this; so may tests and tools).
    void click();
    [[nodiscard]] bool held() const noexcept { return held_; }
    void setHeld(bool held) noexcept { held_ = held; }
    [[nodiscard]] Color tint() const noexcept;

    template <class S>
    static void describe(S& s) {
        s.field("interactable", &Button::interactable);
        s.field("onClick", &Button::onClick);
    }

  private:
    bool held_ = false;
};

}  // namespace platform
