#pragma once

#include "platform/ui/Graphic.hpp"

namespace platform {

// A sprite (or plain colour when it has none) over the object's rectangle. Filled images show
// only `fillAmount` of it: horizontally from the left (fillOrigin 0) or right (1), or radially,
// clockwise from the top.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Radial360 };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;

    [[nodiscard]] float fillAmount() const noexcept { return fillAmount_; }
    // Clamped to 0..1.
    void setFillAmount(float amount) noexcept;
    // The rectangle takes the sprite's own size in design pixels.
    void setNativeSize();

    void Awake() { setFillAmount(fillAmount_); }
    void drawUi(DrawContext& ctx, const RectTransform& rect, Color tint) override;

    template <class S>
    static void describe(S& s) {
        s.field("sprite", &Image::sprite);
        describeGraphic(s);
        // "type" names the component itself in scene files.
        s.field("imageType", &Image::type);
        s.field("fillMethod", &Image::fillMethod);
        s.field("fillOrigin", &Image::fillOrigin);
        s.field("fillAmount", &Image::fillAmount_);
    }

  private:
    float fillAmount_ = 1;
};

}  // namespace platform
