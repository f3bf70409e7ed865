#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Assets.hpp"
#include "platform/render/Camera.hpp"

namespace platform {

class DrawList;
class Renderer;

// A part of a texture, 0..1 from its top-left corner.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A corner of a triangle in world units, with its colour and texture coordinate.
struct Vertex {
    Vec2 position;
    Color color;
    Vec2 uv;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One draw of the world or the UI onto the screen or a render target: the camera mapping and
// the drawing primitives the components use, recorded into the frame's draw list. Positions
// are world units.
class DrawContext {
  public:
    DrawContext(Renderer& renderer, DrawList& list, CameraView view, Vec2 outputSize);

    [[nodiscard]] const CameraView& view() const noexcept { return view_; }
    [[nodiscard]] Vec2 outputSize() const noexcept { return output_; }
    // World point to output pixels, y down as the output stores them.
    [[nodiscard]] Vec2 toPixels(Vec3 world) const;

    // `sprite` over a rectangle of `size` centred on `center`, turned by `angleDegrees`
    // anticlockwise; `uv` picks part of the sprite (fills) and the colour multiplies it.
    void drawSprite(const Sprite& sprite, Vec3 center, Vec2 size, float angleDegrees, Color color,
                    UvRect uv = {}, bool flipX = false, bool flipY = false);
    // Triangles (three vertices each); an empty sprite draws plain colour. `pixelHeight` is
    // about how tall the sprite shows, for picking its raster.
    void drawTriangles(const Sprite& sprite, std::span<const Vertex> vertices,
                       float pixelHeight = 64);
    // Text inside a world rectangle, `pixelSize` high on the output, wrapped to its width.
    void drawText(const Font& font, float pixelSize, std::string_view text, Vec3 center, Vec2 size,
                  TextAnchor anchor, Color color);

    // Clips what follows to a screen rectangle (intersected with any clip already set).
    void pushClip(ScreenRect screen);
    void popClip();

  private:
    void applyClip();

    Renderer& renderer_;
    DrawList& list_;
    CameraView view_;
    Vec2 output_;
    std::vector<ScreenRect> clips_;
};

// Sprite, line and particle renderers: drawn by sorting layer ("Default_Layer" then
// "Drag_Layer"), then sorting order, then scene order.
class WorldDrawable : public Component {
  public:
    std::string sortingLayerName = "Default_Layer";
    int sortingOrder = 0;

    // Layers drawn in this order; any other name is refused by the scene loader.
    static constexpr std::string_view layers[] = {"Default_Layer", "Drag_Layer"};
    [[nodiscard]] int sortingLayerIndex() const noexcept;
    void validate(FieldContext& ctx) const;

    virtual void draw(DrawContext& ctx) = 0;

  protected:
    template <class S>
    static void describeSorting(S& s) {
        s.field("sortingLayerName", &WorldDrawable::sortingLayerName);
        s.field("sortingOrder", &WorldDrawable::sortingOrder);
    }
};

// Axis-aligned world box, min and max corners (z from the object, zero depth).
struct RenderBounds {
    Vec3 min, max;
    [[nodiscard]] Vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] Vec3 size() const { return max - min; }
};

}  // namespace platform
