#pragma once

#include <vector>

#include "platform/scene/Binding.hpp"
#include "platform/ui/RectTransform.hpp"

namespace platform {

// A value from 0 (left) to 1 (right), set by pressing or dragging along the slider. The fill
// rectangle stretches from the left edge to the value; the handle sits at the value.
class Slider : public Component {
  public:
    bool interactable = true;
    // Runs once for every change of the value, whether by dragging or by setValue.
    std::vector<Binding> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    [[nodiscard]] float value() const noexcept { return value_; }
    // Clamped to 0..1; the bindings run when the value changes.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // The value under a screen point.
    [[nodiscard]] float valueAt(Vec2 screen, const CameraView& view) const;

    void Awake() { setValueWithoutNotify(value_); }

    template <class S>
    static void describe(S& s) {
        s.field("interactable", &Slider::interactable);
        s.field("value", &Slider::value_);
        s.field("onValueChanged", &Slider::onValueChanged);
        s.field("fillRect", &Slider::fillRect);
        s.field("handleRect", &Slider::handleRect);
    }

  private:
    void place();
    float value_ = 0;
};

}  // namespace platform
