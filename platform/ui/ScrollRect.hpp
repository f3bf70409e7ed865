#pragma once

#include "platform/ui/Scrollbar.hpp"

namespace platform {

// A scroll view: `content` (a child rectangle taller than the view) is dragged up and down
// inside the view's own rectangle, which clips everything below it. With `vertical` off it
// cannot be dragged, but its scroll bar still moves it.
class ScrollRect : public Component {
  public:
    Ref<RectTransform> content;
    bool vertical = true;
    Ref<Scrollbar> verticalScrollbar;

    // 1 with the content's top at the view's top, 0 with its bottom at the view's bottom.
    [[nodiscard]] float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float position);
    // Drags the content by `screenDelta` pixels up from where a drag began.
    void dragContent(float startCenterY, float screenDelta, const CameraView& view);
    [[nodiscard]] float contentCenterY() const;

    void OnEnable();

    template <class S>
    static void describe(S& s) {
        s.field("content", &ScrollRect::content);
        s.field("vertical", &ScrollRect::vertical);
        s.field("verticalScrollbar", &ScrollRect::verticalScrollbar);
    }

  private:
    friend class Scrollbar;
    // Half the distance the content's centre travels from top to bottom.
    [[nodiscard]] float travel() const;
    void placeContent(float position);
};

}  // namespace platform
