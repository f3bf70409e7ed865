/*
 * Keeps a value in 0..1 and shows it through the anchors of the fill and handle; bindings run
 * after both are placed.
 */
#include "platform/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

void Slider::setValue(float value) {
    value = clamp01(value);
    if (value == value_) return;
    setValueWithoutNotify(value);
    // Runs from a copy, as a binding may edit the list.
    const std::vector<Binding> bindings = onValueChanged;
    for (const Binding& b : bindings) b.invoke();
}

void Slider::setValueWithoutNotify(float value) {
    value_ = clamp01(value);
    place();
}

float Slider::valueAt(Vec2 screen, const CameraView& view) const {
    const auto* rect = getComponent<RectTransform>();
    if (!rect) return value_;
    const float width = rect->rectSize().x;
    // Local x is measured from the centre, hence the half: 50 on a width of 200 gives 0.75.
    return width > 0 ? clamp01(rect->screenToLocal(screen, view).x / width + 0.5f) : value_;
}

void Slider::place() {
    if (fillRect) {
        fillRect->anchorMin = {0, 0};
        fillRect->anchorMax = {value_, 1};
    }
    // Equal anchors pin the handle to a point, so it keeps its own size.
    if (handleRect) handleRect->anchorMin = handleRect->anchorMax = {value_, 0.5f};
}

}  // namespace platform
