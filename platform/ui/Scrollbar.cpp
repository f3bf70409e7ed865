/*
 * Holds the bar's value and places its handle by anchors. A value set here moves the linked view,
 * while one coming from the view enters by followView, which does not push it back.
 */
#include "platform/ui/Scrollbar.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollRect.hpp"

namespace platform {

namespace {
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
void run(const std::vector<Binding>& list) {
    // Copied because a binding may change the list while it runs.
    const std::vector<Binding> bindings = list;
    for (const Binding& b : bindings) b.invoke();
}
}  // namespace

void Scrollbar::setValue(float value) {
    value = clamp01(value);
    if (value == value_) return;
    setValueWithoutNotify(value);
    // The content moves before the bindings run, so they see it in its new place.
    if (view_) view_->placeContent(value_);
    run(onValueChanged);
}

void Scrollbar::setValueWithoutNotify(float value) {
    value_ = clamp01(value);
    place();
}

void Scrollbar::followView(float value) {
    value = clamp01(value);
    if (value == value_) return;
    setValueWithoutNotify(value);
    run(onValueChanged);
}

float Scrollbar::valueAfterDrag(float startValue, float screenDelta, const CameraView& view) const {
    const auto* rect = getComponent<RectTransform>();
    if (!rect) return value_;
    // The handle's free path: a bar 500 pixels tall with size 0.2 leaves 400, so dragging 100
    // pixels up adds 0.25.
    const float track = std::abs(rect->worldSize().y) * view.pixelsPerUnit * (1 - size);
    return track > 0 ? clamp01(startValue + screenDelta / track) : value_;
}

void Scrollbar::place() {
    if (!handleRect) return;
    const float s = std::clamp(size, 0.0f, 1.0f);
    // Value 0.5 with size 0.2 puts the handle between 0.4 and 0.6.
    const float bottom = value_ * (1 - s);
    handleRect->anchorMin = {0, bottom};
    handleRect->anchorMax = {1, bottom + s};
}

}  // namespace platform
