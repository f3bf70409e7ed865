#pragma once

#include <vector>

#include "platform/render/Drawable.hpp"

namespace platform {

// Colours along a line, 0 at its start and 1 at its end; colours and alphas have their own
// keys, each blended linearly between its neighbours.
struct Gradient {
    struct ColorKey {
        Color color;
        float time = 0;
    };
    struct AlphaKey {
        float alpha = 1;
        float time = 0;
    };
    std::vector<ColorKey> colorKeys{{{1, 1, 1, 1}, 0}, {{1, 1, 1, 1}, 1}};
    std::vector<AlphaKey> alphaKeys{{1, 0}, {1, 1}};

    [[nodiscard]] Color evaluate(float t) const;
};

// Written in scenes as {"colorKeys": [[time, r, g, b], ...], "alphaKeys": [[time, a], ...]}.
template <>
struct FieldTraits<Gradient> {
    static constexpr FieldKind kind = FieldKind::Color;
    static std::string text(const Gradient& g);
    static bool load(Gradient& out, const Json& json, FieldContext& ctx);
};

// A strip through a list of points, its width going from startWidth to endWidth and its colour
// following the gradient along its length; the texture, if any, is stretched along it.
class LineRenderer : public WorldDrawable {
  public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f, endWidth = 0.1f;
    Gradient colorGradient;
    Sprite texture;
    // Off: the points are in the object's own space and move with it.
    bool useWorldSpace = true;

    [[nodiscard]] int positionCount() const noexcept { return int(positions.size()); }
    void setPositionCount(int count);
    void setPosition(int index, Vec3 position);
    [[nodiscard]] Vec3 getPosition(int index) const;

    void draw(DrawContext& ctx) override;

    template <class S>
    static void describe(S& s) {
        s.field("positions", &LineRenderer::positions);
        s.field("startWidth", &LineRenderer::startWidth);
        s.field("endWidth", &LineRenderer::endWidth);
        s.field("colorGradient", &LineRenderer::colorGradient);
        s.field("texture", &LineRenderer::texture);
        s.field("useWorldSpace", &LineRenderer::useWorldSpace);
        describeSorting(s);
    }

  private:
    std::vector<Vertex> vertices_;
};

}  // namespace platform
