#pragma once

#include <string>

#include "platform/ui/Graphic.hpp"

namespace platform {

// A line (or wrapped lines) of text in the object's rectangle. Labels are not touch targets
// by default, so a press on a button's caption reaches the button.
class Text : public Graphic {
  public:
    std::string text;
    Font font;          // none: Comfortaa Regular
    int fontSize = 32;  // design pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;

    Text() { raycastTarget = false; }

    void drawUi(DrawContext& ctx, const RectTransform& rect, Color tint) override;

    template <class S>
    static void describe(S& s) {
        s.field("text", &Text::text);
        s.field("font", &Text::font);
        s.field("fontSize", &Text::fontSize);
        s.field("alignment", &Text::alignment);
        describeGraphic(s);
    }
};

}  // namespace platform
