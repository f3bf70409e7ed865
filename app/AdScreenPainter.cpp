/*
 * Paints the test ads from plain rectangles and centred text, reading the screen state afresh on
 * each call and keeping none. The banner and the full-screen overlay are independent, so either,
 * both or neither may be drawn.
 */
#include "app/AdScreenPainter.hpp"

#include <array>

namespace app {

using namespace platform;

namespace {

void fill(DrawContext& ctx, ScreenRect r, Color color) {
    const Vec2 a{r.x, r.y}, b{r.x + r.width, r.y}, c{r.x + r.width, r.y + r.height},
        d{r.x, r.y + r.height};
    // Two triangles, a-b-c and a-c-d, share the diagonal from a to c.
    const std::array<Vertex, 6> quad{Vertex{a, color, {}}, Vertex{b, color, {}},
                                     Vertex{c, color, {}}, Vertex{a, color, {}},
                                     Vertex{c, color, {}}, Vertex{d, color, {}}};
    ctx.drawTriangles({}, quad, r.height);
}

void label(DrawContext& ctx, const Font& font, ScreenRect r, float size, std::string_view text,
           Color color) {
    ctx.drawText(font, size, text, r.center(), {r.width, r.height}, TextAnchor::MiddleCenter,
                 color);
}

}  // namespace

void paintAdScreen(DrawContext& ctx, const AdScreen& screen, const Font& font) {
    if (screen.banner) {
        const ScreenRect strip = *screen.banner;
        fill(ctx, strip, {0.16f, 0.5f, 0.86f, 1});
        label(ctx, font, strip, strip.height * 0.5f, "Test banner ad", {1, 1, 1, 1});
    }
    // The overlay comes after the banner so that it covers it where they overlap.
    if (!screen.overlay) return;
    const AdOverlayView& ad = *screen.overlay;
    const ScreenRect area = ad.area;
    fill(ctx, area, {0.08f, 0.09f, 0.16f, 0.96f});
    // Text sizes scale with the area: a height of 1080 gives a line of 90, a title box 135 high
    // and countdown text of size 54.
    const float line = area.height / 12;
    label(ctx, font, {area.x, area.y + area.height * 0.5f, area.width, line * 1.5f}, line, ad.title,
          {1, 1, 1, 1});
    if (!ad.countdownText.empty())
        label(ctx, font, {area.x, area.y + area.height * 0.35f, area.width, line}, line * 0.6f,
              ad.countdownText, {1, 0.85f, 0.4f, 1});
    fill(ctx, ad.closeButton, {1, 1, 1, 0.9f});
    label(ctx, font, ad.closeButton, ad.closeButton.height * 0.6f, "X", {0.1f, 0.1f, 0.2f, 1});
}

}  // namespace app
