/*
 * Moves the content vertically inside its view and keeps a linked scroll bar in step. Positions
 * are derived from the content's centre, not stored, so the transform is the one source of truth.
 */
#include "platform/ui/ScrollRect.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

float ScrollRect::travel() const {
    if (!content) return 0;
    // Content 1000 tall in a view of 400 gives 300: its centre runs from -300 at the top to 300 at
    // the bottom. Content that fits gives zero or less.
    return (content->rectSize().y - content->parentSize().y) / 2;
}

float ScrollRect::contentCenterY() const {
    return content ? content->centerInParent().y : 0;
}

float ScrollRect::verticalNormalizedPosition() const {
    const float t = travel();
    if (t <= 0) return 1;
    return std::clamp((1 - contentCenterY() / t) / 2, 0.0f, 1.0f);
}

void ScrollRect::placeContent(float position) {
    if (!content) return;
    // Position 1 gives -travel, the top. Content that fits is also aligned to the top, whatever
    // the position.
    const float target = travel() > 0 ? travel() * (1 - 2 * position) : -travel();
    Transform& t = content->transform();
    Vec3 p = t.localPosition();
    // Adding the difference keeps the anchors' offset, which contentCenterY includes but the local
    // position does not.
    p.y += target - contentCenterY();
    t.setLocalPosition(p);
}

void ScrollRect::setVerticalNormalizedPosition(float position) {
    position = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    placeContent(position);
    if (verticalScrollbar) verticalScrollbar->followView(position);
}

void ScrollRect::dragContent(float startCenterY, float screenDelta, const CameraView& view) {
    if (!content) return;
    const Transform* parent = content->transform().parent();
    const float scale = parent ? std::abs(parent->lossyScale().y) : 1.0f;
    if (scale <= 0 || view.pixelsPerUnit <= 0) return;
    const float t = std::max(0.0f, travel());
    // Pixels become parent units here. Measuring from the drag's start keeps clamped movement from
    // piling up between calls.
    const float target =
        std::clamp(startCenterY + screenDelta / (view.pixelsPerUnit * scale), -t, t);
    Transform& tr = content->transform();
    Vec3 p = tr.localPosition();
    p.y += target - contentCenterY();
    tr.setLocalPosition(p);
    if (verticalScrollbar) verticalScrollbar->followView(verticalNormalizedPosition());
}

void ScrollRect::OnEnable() {
    if (!verticalScrollbar) return;
    verticalScrollbar->view_ = this;
    verticalScrollbar->setValueWithoutNotify(verticalNormalizedPosition());
}

}  // namespace platform
