#pragma once

#include <vector>

#include "platform/scene/Binding.hpp"
#include "platform/ui/RectTransform.hpp"

namespace platform {

class ScrollRect;

// A vertical scroll bar, bottom to top: value 1 shows the top of the content, 0 its bottom.
// Linked to a ScrollRect (its verticalScrollbar), setting the value scrolls the content and
// scrolling the content sets the value.
class Scrollbar : public Component {
  public:
    bool interactable = true;
    std::vector<Binding> onValueChanged;
    Ref<RectTransform> handleRect;
    // The handle's share of the bar, 0..1.
    float size = 0.2f;

    [[nodiscard]] float value() const noexcept { return value_; }
    // Clamped to 0..1; scrolls a linked view and runs the bindings when it changes.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // The value a drag from `startValue` reaches after the pointer moved `screenDelta` pixels up.
    [[nodiscard]] float valueAfterDrag(float startValue, float screenDelta,
                                       const CameraView& view) const;

    void Awake() { setValueWithoutNotify(value_); }

    template <class S>
    static void describe(S& s) {
        s.field("interactable", &Scrollbar::interactable);
        s.field("value", &Scrollbar::value_);
        s.field("size", &Scrollbar::size);
        s.field("onValueChanged", &Scrollbar::onValueChanged);
        s.field("handleRect", &Scrollbar::handleRect);
    }

  private:
    friend class ScrollRect;
    void place();
    // The view scrolled: take its position without moving it back.
    void followView(float value);
    float value_ = 1;
    Ref<ScrollRect> view_;
};

}  // namespace platform
