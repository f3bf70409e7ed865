/*
 * Builds a flat triangle strip along a list of points, its width and colour following the distance
 * travelled, and samples and loads the colour gradient it uses. Drawing flattens the points to 2D,
 * sums segment lengths into a 0 to 1 position per point, offsets each point to both sides and
 * joins neighbouring pairs into triangles. The gradient is sampled at that same position, so
 * colour, width and texture stay in step. Loading fills a local gradient and hands it over at the
 * end, so a failed load leaves the old one untouched.
 */
#include "platform/render/LineRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Takes the first key at or after `t` and mixes it with the one before; times outside the keys get
// the nearest end's value. With keys at 0.2 and 0.6, t = 0.3 gives f = 0.1 / 0.4 = 0.25, a quarter
// of the way to the second.
template <class Key, class Get>
auto blend(const std::vector<Key>& keys, float t, Get get) {
    using Value = decltype(get(keys.front()));
    if (keys.empty()) return Value{};
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
            return lerp(get(keys[i - 1]), get(keys[i]), f);
        }
    return get(keys.back());
}

// The length must match exactly. After a failure `out` may be partly filled, so the caller has to
// drop it.
bool readRow(const Json& row, std::size_t n, float* out, FieldContext& ctx) {
    if (!row.is_array() || row.size() != n) {
        ctx.error("expected a list of " + std::to_string(n) + " numbers");
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!row[i].is_number()) {
            ctx.error("expected a list of " + std::to_string(n) + " numbers");
            return false;
        }
        out[i] = row[i].get<float>();
    }
    return true;
}
}  // namespace

Color Gradient::evaluate(float t) const {
    Color c = blend(colorKeys, t, [](const ColorKey& k) { return k.color; });
    if (colorKeys.empty()) c = {};
    // Alpha comes from its own keys and replaces whatever the colour keys carried; without alpha
    // keys the line is opaque.
    c.a = alphaKeys.empty() ? 1 : blend(alphaKeys, t, [](const AlphaKey& k) { return k.alpha; });
    return c;
}

std::string FieldTraits<Gradient>::text(const Gradient& g) {
    return "gradient of " + std::to_string(g.colorKeys.size()) + " colours";
}

bool FieldTraits<Gradient>::load(Gradient& out, const Json& json, FieldContext& ctx) {
    if (!json.is_object()) {
        ctx.error(
            "expected a gradient {\"colorKeys\": [[t, r, g, b]...], \"alphaKeys\": [[t, a]...]}");
        return false;
    }
    // Starts with the default white, opaque keys: a list the JSON leaves out keeps them, while one
    // given as empty ends up with no keys.
    Gradient g;
    for (const auto& [key, value] : json.items()) {
        FieldContext::Scope scope(ctx, "." + key);
        if ((key != "colorKeys" && key != "alphaKeys") || !value.is_array()) {
            ctx.error("expected colorKeys or alphaKeys, each a list");
            return false;
        }
        const bool colours = key == "colorKeys";
        if (colours)
            g.colorKeys.clear();
        else
            g.alphaKeys.clear();
        for (std::size_t i = 0; i < value.size(); ++i) {
            FieldContext::Scope row(ctx, "[" + std::to_string(i) + "]");
            float v[4] = {};
            if (!readRow(value[i], colours ? 4 : 2, v, ctx)) return false;
            // Time is first in the JSON but last in a key: [0.5, 1, 0, 0] becomes red at time 0.5.
            if (colours)
                g.colorKeys.push_back({{v[1], v[2], v[3], 1}, v[0]});
            else
                g.alphaKeys.push_back({v[1], v[0]});
        }
    }
    out = std::move(g);
    return true;
}

// Shrinking drops points from the end, growing appends default ones, and a negative count empties
// the line.
void LineRenderer::setPositionCount(int count) {
    positions.resize(std::size_t(std::max(0, count)));
}

void LineRenderer::setPosition(int index, Vec3 position) {
    if (index >= 0 && index < positionCount()) positions[std::size_t(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[std::size_t(index)] : Vec3{};
}

void LineRenderer::draw(DrawContext& ctx) {
    // One point has no direction to give the strip a side.
    if (positions.size() < 2) return;
    std::vector<Vec2> points;
    points.reserve(positions.size());
    for (const Vec3& p : positions)
        points.push_back((useWorldSpace ? p : transform().transformPoint(p)).xy());
    std::vector<float> along(points.size(), 0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 d = points[i] - points[i - 1];
        along[i] = along[i - 1] + std::sqrt(d.x * d.x + d.y * d.y);
    }
    // When all points coincide the length is 0; dividing by 1 instead puts every point at t = 0.
    const float total = along.back() > 0 ? along.back() : 1;
    // Each point's side offset follows the average direction of its two segments, so joints
    // have no gaps.
    std::vector<Vertex> left, right;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // At either end the missing neighbour is the point itself, which leaves the direction of
        // its one segment.
        const Vec2 a = points[i > 0 ? i - 1 : i], b = points[i + 1 < points.size() ? i + 1 : i];
        Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Neighbours on the same spot, as when a line doubles back on itself, give no direction,
        // so the x axis stands in.
        d = len > 0 ? d * (1 / len) : Vec2{1, 0};
        const float t = along[i] / total;
        const float half = lerp(startWidth, endWidth, t) / 2;
        // The direction turned a quarter and scaled to half the width: (1, 0) with a width of 0.1
        // gives (0, 0.05).
        const Vec2 n{-d.y * half, d.x * half};
        const Color c = colorGradient.evaluate(t);
        left.push_back({points[i] + n, c, {t, 0}});
        right.push_back({points[i] - n, c, {t, 1}});
    }
    vertices_.clear();
    // Two triangles a segment, sharing the diagonal from left[i] to right[i + 1]; four points make
    // 18 vertices.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        vertices_.insert(vertices_.end(),
                         {left[i], left[i + 1], right[i + 1], left[i], right[i + 1], right[i]});
    ctx.drawTriangles(texture, vertices_,
                      std::max(startWidth, endWidth) * ctx.view().pixelsPerUnit);
}

}  // namespace platform
