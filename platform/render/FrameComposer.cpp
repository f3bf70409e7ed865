#include "platform/render/FrameComposer.hpp"

#include <SDL_events.h>
#include <SDL_surface.h>

#include "platform/render/PixelBlend.hpp"
#include "platform/render/TurnedPicture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace platform {

namespace {

bool empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect join(const SDL_Rect& a, const SDL_Rect& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

long long area(const SDL_Rect& r) {
    return empty(r) ? 0 : (long long)r.w * r.h;
}

// The whole pixels a float rectangle can reach, a pixel more on each side for SDL's rounding.
SDL_Rect reach(float x0, float y0, float x1, float y1) {
    const int l = int(std::floor(x0)) - 1, t = int(std::floor(y0)) - 1;
    return {l, t, int(std::ceil(x1)) + 1 - l, int(std::ceil(y1)) + 1 - t};
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool sameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Whether `c` draws, clipped to any area that holds its bounds, only part of what it draws
// whole: scaled and turned copies and textured triangles (which SDL may turn into scaled
// copies) place their clipped part by rounding of their own.
bool loose(const DrawCommand& c) {
    switch (c.kind) {
        case DrawCommand::Kind::Fill:
            return false;
        case DrawCommand::Kind::Copy:
            return c.src.w != int(c.dst.w) || c.src.h != int(c.dst.h);
        case DrawCommand::Kind::CopyEx:
            return true;
        case DrawCommand::Kind::Geometry:
            return c.texture != nullptr;
    }
    return true;
}

// Art rasterised at a size between whole pixels has a soft last column or row: a texture
// opaque but for up to `maxRim` pixels at its sides carries as its user data one of these
// marks, its index the four rims' widths (two bits each: left, top, right, bottom).
constexpr int maxRim = 3;
char opaqueMarks[256];

// Art with soft or clear parts away from its rims (rounded panels, round buttons, garments) is
// noted as pieces: rectangles of opaque pixels, copied unblended, and of the rest, blended;
// clear ones are left out. `solid` is the largest opaque piece.
struct ArtPiece {
    SDL_Rect rect;
    bool opaque;
};
struct ArtShape {
    std::vector<ArtPiece> pieces;
    SDL_Rect solid{};
};

// The shapes of the textures noted, each texture's user data pointing to its own (so a texture
// made at the address of one freed unnoted is never taken for it).
std::unordered_map<SDL_Texture*, std::shared_ptr<const ArtShape>>& shapes() {
    static std::unordered_map<SDL_Texture*, std::shared_ptr<const ArtShape>> kept;
    return kept;
}

std::shared_ptr<const ArtShape> shapeOf(SDL_Texture* texture) {
    const auto it = shapes().find(texture);
    if (it == shapes().end() || SDL_GetTextureUserData(texture) != it->second.get()) return {};
    return it->second;
}

void setShape(SDL_Texture* texture, std::shared_ptr<const ArtShape> shape) {
    SDL_SetTextureUserData(texture, const_cast<ArtShape*>(shape.get()));
    shapes()[texture] = std::move(shape);
}

void destroyTexture(SDL_Texture* texture) {
    shapes().erase(texture);
    SDL_DestroyTexture(texture);
}

// The part of `texture` every pixel of which is opaque (empty: none known).
SDL_Rect solidPart(SDL_Texture* texture) {
    const auto* mark = static_cast<const char*>(SDL_GetTextureUserData(texture));
    if (mark < opaqueMarks || mark >= opaqueMarks + sizeof opaqueMarks) {
        const auto shape = shapeOf(texture);
        return shape ? shape->solid : SDL_Rect{};
    }
    const int rims = int(mark - opaqueMarks);
    const int l = rims & 3, t = rims >> 2 & 3, r = rims >> 4 & 3, b = rims >> 6 & 3;
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return {l, t, w - l - r, h - t - b};
}

// Art smaller than this is not worth its pieces; larger art would take its first frame too
// long to cut into them.
constexpr int minShaped = 64 * 64, maxShaped = 512 * 512;

// Notes `texture` as opaque but for rims of up to `maxRim` pixels; false when it is not.
bool noteRims(SDL_Texture* texture, SDL_Surface* surface);

// What drawing pixels costs SDL, in nanoseconds: blended by kind (clear, soft, opaque), copied
// (opaque), and each copy handed to it.
constexpr double blendCost[3] = {0.7, 2.8, 2.5};
constexpr double copyCost = 0.3, pieceCost = 300;
enum : std::uint8_t { clearPixel, softPixel, opaquePixel };

// A band of rows: each column's kind (opaque or clear when it is in every row, else soft) as
// runs, with the runs too small to pay for a copy of their own blended with their neighbours.
struct BandRun {
    int x = 0, width = 0;
    std::uint8_t kind = softPixel;
    double blended = 0;  // its pixels' cost blended, per row
};
double bandRuns(const std::vector<std::uint8_t>& kinds, int rows, std::vector<BandRun>& runs) {
    runs.clear();
    const auto keep = [rows](const BandRun& r) {
        const double own = r.kind == opaquePixel ? copyCost * r.width * rows + pieceCost : 0;
        return r.kind != softPixel && r.blended * rows + pieceCost > own;
    };
    for (int x = 0; x < int(kinds.size());) {
        BandRun r{x, 0, kinds[std::size_t(x)], 0};
        while (x < int(kinds.size()) && kinds[std::size_t(x)] == r.kind) ++x;
        r.width = x - r.x;
        r.blended = blendCost[r.kind] * r.width;
        if (!keep(r)) r.kind = softPixel;
        if (!runs.empty() && runs.back().kind == softPixel && r.kind == softPixel) {
            runs.back().width += r.width;
            runs.back().blended += r.blended;
        } else {
            runs.push_back(r);
        }
    }
    double cost = 0;
    for (const BandRun& r : runs)
        cost += r.kind == clearPixel    ? 0
                : r.kind == opaquePixel ? copyCost * r.width * rows + pieceCost
                                        : r.blended * rows + pieceCost;
    return cost;
}

// The pieces of `surface` (32-bit, with alpha): rows gathered into bands while a band costs
// less to draw than its rows apart.
std::shared_ptr<const ArtShape> shapeOfPixels(const SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    const Uint32 amask = surface->format->Amask;
    auto shape = std::make_shared<ArtShape>();
    std::vector<std::uint8_t> band(std::size_t(w), 0), row(band), merged(band);
    std::vector<BandRun> runs;
    int first = 0, rows = 0;
    double cost = 0;
    bool stale = false;
    const auto close = [&] {
        bandRuns(band, rows, runs);
        for (const BandRun& r : runs) {
            if (r.kind == clearPixel) continue;
            shape->pieces.push_back({{r.x, first, r.width, rows}, r.kind == opaquePixel});
            if (r.kind == opaquePixel && area(shape->pieces.back().rect) > area(shape->solid))
                shape->solid = shape->pieces.back().rect;
        }
    };
    for (int y = 0; y < h; ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch);
        for (int x = 0; x < w; ++x) {
            const Uint32 a = pixels[x] & amask;
            row[std::size_t(x)] = a == amask ? opaquePixel : a == 0 ? clearPixel : softPixel;
        }
        // A row like the band's joins it (which only saves copies); the band's cost is
        // counted again at the next row unlike it.
        if (rows > 0 && row == band) {
            ++rows;
            stale = true;
            continue;
        }
        if (stale) cost = bandRuns(band, rows, runs);
        stale = false;
        const double alone = bandRuns(row, 1, runs);
        if (rows > 0) {
            for (std::size_t x = 0; x < band.size(); ++x)
                merged[x] = band[x] == row[x] ? band[x] : std::uint8_t(softPixel);
            if (const double together = bandRuns(merged, rows + 1, runs);
                together <= cost + alone) {
                band.swap(merged);
                ++rows;
                cost = together;
                continue;
            }
            close();
        }
        band.swap(row);
        row.resize(band.size());
        first = y;
        rows = 1;
        cost = alone;
    }
    if (rows > 0) close();
    return shape;
}

// Whether all of `texture` is opaque (derived pictures keep that mark).
bool wholeOpaque(SDL_Texture* texture) {
    return SDL_GetTextureUserData(texture) == opaqueMarks;
}

// The whole pixels inside a float rectangle.
SDL_Rect inner(const SDL_FRect& r) {
    const int x0 = int(std::ceil(r.x)), y0 = int(std::ceil(r.y));
    return {x0, y0, int(std::floor(r.x + r.w)) - x0, int(std::floor(r.y + r.h)) - y0};
}

// Whether `c` is a flat fill over all of an output of `width` x `height`.
bool fillsOutput(const DrawCommand& c, int width, int height) {
    return c.kind == DrawCommand::Kind::Fill && inside({0, 0, width, height}, c.bounds) &&
           c.dst.x <= 0 && c.dst.y <= 0 && c.dst.x + c.dst.w >= float(width) &&
           c.dst.y + c.dst.h >= float(height);
}

// Whether `v` is two opaque triangles of one colour that make an upright rectangle with its
// corners at whole pixels, and which.
bool flatRectangle(std::span<const SDL_Vertex> v, SDL_FRect& rect) {
    if (v.size() != 6) return false;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const SDL_Vertex& p : v) {
        if (!sameColor(p.color, v[0].color) || p.position.x != std::floor(p.position.x) ||
            p.position.y != std::floor(p.position.y))
            return false;
        x0 = std::min(x0, p.position.x);
        x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y);
        y1 = std::max(y1, p.position.y);
    }
    if (v[0].color.a != 255 || x0 == x1 || y0 == y1) return false;
    // Each triangle holds three corners, and the two share a diagonal: together they cover the
    // rectangle.
    const auto corner = [&](const SDL_Vertex& p) {
        const bool left = p.position.x == x0, top = p.position.y == y0;
        if (!left && p.position.x != x1) return -1;
        if (!top && p.position.y != y1) return -1;
        return int(left) | int(top) << 1;
    };
    int held[2] = {};
    for (std::size_t i = 0; i < 6; ++i) {
        const int c = corner(v[i]);
        if (c < 0 || held[i / 3] & 1 << c) return false;
        held[i / 3] |= 1 << c;
    }
    const int shared = held[0] & held[1];
    if (shared != (1 << 0 | 1 << 3) && shared != (1 << 1 | 1 << 2)) return false;
    rect = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Opaque draws kept per redrawn area to hide what lies under them.
constexpr std::size_t maxCovers = 8;

// Redrawn pieces of the frame kept apart; more are merged into one box.
constexpr std::size_t maxAreas = 4;
constexpr std::size_t maxPieces = 64;
// A match is looked for this many draws ahead, so one draw added or gone does not make every
// later draw count as moved.
constexpr std::size_t lookAhead = 16;

}  // namespace

void noteOpaque(SDL_Texture* texture, const SDL_Surface* pixels) {
    auto* surface = const_cast<SDL_Surface*>(pixels);
    Uint8 alphaMod = 0;
    if (!texture || !surface || SDL_HasColorKey(surface) ||
        SDL_GetSurfaceAlphaMod(surface, &alphaMod) != 0 || alphaMod != 255)
        return;
    shapes().erase(texture);
    if (!noteRims(texture, surface) && surface->format->BytesPerPixel == 4 &&
        surface->format->Amask != 0 && surface->w * surface->h >= minShaped &&
        surface->w * surface->h <= maxShaped)
        setShape(texture, shapeOfPixels(surface));
}

SDL_Texture* readableTexture(SDL_Renderer* sdl, SDL_Surface* pixels) {
    SDL_RendererInfo info;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    if (!pixels || SDL_MUSTLOCK(pixels) || SDL_HasColorKey(pixels) ||
        SDL_GetSurfaceColorMod(pixels, &r, &g, &b) != 0 || (r & g & b) != 255 ||
        SDL_GetSurfaceAlphaMod(pixels, &a) != 0 || a != 255 || pixels->format->Amask == 0 ||
        SDL_GetRendererInfo(sdl, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0)
        return SDL_CreateTextureFromSurface(sdl, pixels);
    // The pixels go straight into the texture, in the renderer's format.
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       pixels->w, pixels->h);
    void* to = nullptr;
    int pitch = 0;
    if (t && (SDL_LockTexture(t, nullptr, &to, &pitch) != 0 ||
              SDL_ConvertPixels(pixels->w, pixels->h, pixels->format->format, pixels->pixels,
                                pixels->pitch, SDL_PIXELFORMAT_ARGB8888, to, pitch) != 0)) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    if (t) SDL_UnlockTexture(t);
    return t;
}

SDL_Surface* lockedPixels(SDL_Texture* texture, int width, int height) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!view) SDL_UnlockTexture(texture);
    return view;
}

namespace {

// Whether `texture` is one readableTexture makes (`width` x `height`).
bool readable(SDL_Texture* texture, int& width, int& height) {
    Uint32 format = 0;
    int access = 0;
    return SDL_QueryTexture(texture, &format, &access, &width, &height) == 0 &&
           format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING;
}

// Whether each of the `count` pixels from `p` has all of `alpha`.
bool allOpaque(const std::uint32_t* p, int count, std::uint32_t alpha) {
    int i = 0;
    for (; i + 8 <= count; i += 8)
        if ((p[i] & p[i + 1] & p[i + 2] & p[i + 3] & p[i + 4] & p[i + 5] & p[i + 6] & p[i + 7] &
             alpha) != alpha)
            return false;
    for (; i < count; ++i)
        if ((p[i] & alpha) != alpha) return false;
    return true;
}

bool noteRims(SDL_Texture* texture, SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface->format;
    const int w = surface->w, h = surface->h;
    if (f->Amask == 0) {
        SDL_SetTextureUserData(texture, opaqueMarks);
        return true;
    }
    if (f->BytesPerPixel != 4 || w <= 2 * maxRim || h <= 2 * maxRim) return false;
    // Every clear or soft pixel must lie in a rim; each is cut off by its column's rim, or its
    // row's, whichever the two ways to choose leave more.
    int byColumn[4] = {}, byRow[4] = {};  // left, top, right, bottom
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + std::ptrdiff_t(y) * surface->pitch);
        const bool rowRim = y < maxRim || y >= h - maxRim;
        // Between the top and bottom rims, all of a row but its side rims must be opaque (a
        // background's millions of pixels: eight checked at a time).
        if (!rowRim && !allOpaque(row + maxRim, w - 2 * maxRim, f->Amask)) return false;
        for (int x = 0; x < w; ++x) {
            if (!rowRim && x == maxRim) x = w - maxRim;
            if ((row[x] & f->Amask) == f->Amask) continue;
            const bool columnRim = x < maxRim || x >= w - maxRim;
            if (!columnRim && !rowRim) return false;
            const auto cut = [x, y, w, h](int* rims, bool column) {
                if (column)
                    x < maxRim ? rims[0] = std::max(rims[0], x + 1)
                               : rims[2] = std::max(rims[2], w - x);
                else
                    y < maxRim ? rims[1] = std::max(rims[1], y + 1)
                               : rims[3] = std::max(rims[3], h - y);
            };
            cut(byColumn, columnRim);
            cut(byRow, !rowRim);
        }
    }
    const auto left = [w, h](const int* rims) {
        return (long long)(w - rims[0] - rims[2]) * (h - rims[1] - rims[3]);
    };
    const int* rims = left(byColumn) >= left(byRow) ? byColumn : byRow;
    SDL_SetTextureUserData(texture,
                           opaqueMarks + (rims[0] | rims[1] << 2 | rims[2] << 4 | rims[3] << 6));
    return true;
}

}  // namespace

void DrawList::clear(int width, int height, bool snap) {
    snap_ = snap;
    commands_.clear();
    vertices_.clear();
    clipped_ = false;
    width_ = width;
    height_ = height;
}

void DrawList::setClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
}

void DrawList::add(DrawCommand c, SDL_Rect reached) {
    c.clipped = clipped_;
    if (clipped_) {
        c.clip = clip_;
        reached = meet(reached, clip_);
    }
    c.bounds = meet(reached, {0, 0, width_, height_});
    commands_.push_back(c);
}

void DrawList::fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    c.dst = snapped(rect);
    c.color = color;
    c.blend = blend;
    add(c, reach(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h));
}

void DrawList::copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                    SDL_Color mod) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Copy;
    c.texture = texture;
    // SDL keeps the source inside the texture: the part it copies decides whether it scales.
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    c.src = meet(src, {0, 0, w, h});
    c.dst = snapped(dst);
    c.color = mod;
    add(c, reach(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h));
}

void DrawList::copyEx(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                      SDL_Color mod, double angle, int flip) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::CopyEx;
    c.texture = texture;
    c.src = src;
    c.dst = dst;
    c.color = mod;
    c.angle = angle;
    c.flip = static_cast<std::uint8_t>(flip);
    // Turned about its centre: the box of its turned corners, and a pixel or two for SDL's
    // rounding of the turned picture's size.
    const double turn = angle * 3.14159265358979323846 / 180;
    const float cosA = float(std::abs(std::cos(turn))), sinA = float(std::abs(std::sin(turn)));
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    const float rx = (dst.w * cosA + dst.h * sinA) / 2 + 2;
    const float ry = (dst.w * sinA + dst.h * cosA) / 2 + 2;
    add(c, reach(cx - rx, cy - ry, cx + rx, cy + ry));
}

void DrawList::geometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices) {
    if (vertices.empty()) return;
    // Two opaque triangles of one colour making a rectangle at whole pixels (a flat banner) fill
    // the same pixels as the rectangle, which SDL fills far faster than it draws triangles.
    if (SDL_FRect rect; !texture && flatRectangle(vertices, rect)) {
        fill(rect, vertices[0].color, SDL_BLENDMODE_NONE);
        return;
    }
    DrawCommand c;
    c.kind = DrawCommand::Kind::Geometry;
    c.texture = texture;
    c.color = {255, 255, 255, 255};
    c.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    c.vertexCount = static_cast<std::uint32_t>(vertices.size());
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    add(c, reach(x0, y0, x1, y1));
}

SDL_FRect DrawList::snapped(const SDL_FRect& r) const {
    if (!snap_) return r;
    return {float(int(r.x)), float(int(r.y)), float(int(r.w)), float(int(r.h))};
}

bool DrawList::same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const {
    if (a.freed || b.freed || a.kind != b.kind || a.texture != b.texture ||
        a.clipped != b.clipped || a.blend != b.blend || a.flip != b.flip ||
        !sameColor(a.color, b.color) || !sameRect(a.src, b.src) || a.angle != b.angle ||
        a.dst.x != b.dst.x || a.dst.y != b.dst.y || a.dst.w != b.dst.w || a.dst.h != b.dst.h ||
        a.vertexCount != b.vertexCount || (a.clipped && !sameRect(a.clip, b.clip)))
        return false;
    // SDL_Vertex is floats and bytes without padding, so equal bytes are equal vertices.
    return a.vertexCount == 0 ||
           std::memcmp(vertices_.data() + a.firstVertex, other.vertices_.data() + b.firstVertex,
                       a.vertexCount * sizeof(SDL_Vertex)) == 0;
}

bool DrawList::opaqueBase() const {
    if (commands_.empty()) return false;
    const DrawCommand& c = commands_.front();
    return (c.blend == SDL_BLENDMODE_NONE || c.color.a == 255) && fillsOutput(c, width_, height_);
}

std::size_t DrawList::veil() const {
    if (!opaqueBase()) return 0;
    for (std::size_t i = commands_.size(); i-- > 1;) {
        const DrawCommand& c = commands_[i];
        if (c.blend == SDL_BLENDMODE_BLEND && c.color.a > 0 && c.color.a < 255 &&
            fillsOutput(c, width_, height_))
            return i;
    }
    return 0;
}

DrawList DrawList::below(std::size_t count) const {
    DrawList list;
    list.clear(width_, height_, snap_);
    list.commands_.assign(commands_.begin(), commands_.begin() + std::ptrdiff_t(count));
    std::size_t used = 0;
    for (const DrawCommand& c : list.commands_)
        used = std::max<std::size_t>(used, c.firstVertex + c.vertexCount);
    list.vertices_.assign(vertices_.begin(), vertices_.begin() + std::ptrdiff_t(used));
    return list;
}

SDL_Rect DrawList::cover(const DrawCommand& c) const {
    SDL_Rect r{};
    SDL_BlendMode blend{};
    if (c.kind == DrawCommand::Kind::Fill) {
        if (c.blend != SDL_BLENDMODE_NONE && c.color.a != 255) return {};
        r = inner(c.dst);
    } else if (snap_ && c.kind == DrawCommand::Kind::Copy && !loose(c) &&
               sameColor(c.color, {255, 255, 255, 255}) &&
               SDL_GetTextureBlendMode(c.texture, &blend) == 0 && blend == SDL_BLENDMODE_BLEND) {
        // A plain copy at whole pixels: its solid part lands where it lies in the source.
        const SDL_Rect part = meet(solidPart(c.texture), c.src);
        if (empty(part)) return {};
        r = {int(c.dst.x) + part.x - c.src.x, int(c.dst.y) + part.y - c.src.y, part.w, part.h};
    } else {
        return {};
    }
    return meet(c.clipped ? meet(r, c.clip) : r, {0, 0, width_, height_});
}

bool DrawList::plain(const DrawCommand& c, const SDL_Rect& clip) const {
    if (c.kind != DrawCommand::Kind::Copy) return false;
    const SDL_Rect solid = cover(c);
    const SDL_Rect drawn = meet({int(c.dst.x), int(c.dst.y), c.src.w, c.src.h}, clip);
    return !empty(solid) && inside(drawn, solid);
}

std::vector<bool> DrawList::hiddenIn(const SDL_Rect& region) const {
    std::vector<bool> hidden(commands_.size());
    if (!opaqueBase()) return hidden;
    // From the top down: each draw against the opaque ones drawn after it.
    std::vector<SDL_Rect> covers;
    for (std::size_t i = commands_.size(); i-- > 0;) {
        const SDL_Rect shown = meet(commands_[i].bounds, region);
        if (empty(shown)) continue;
        hidden[i] = std::any_of(covers.begin(), covers.end(),
                                [&shown](const SDL_Rect& r) { return inside(shown, r); });
        if (hidden[i] || covers.size() >= maxCovers) continue;
        if (const SDL_Rect r = meet(cover(commands_[i]), region); !empty(r)) covers.push_back(r);
    }
    return hidden;
}

std::vector<SDL_Rect> DrawList::changedSince(const DrawList& before) const {
    // Draws matched in order leave every pixel only they touch as it was; what is left over
    // (added, gone, changed or moved in order) is redrawn where it was and where it is.
    std::vector<SDL_Rect> pieces;
    SDL_Rect box{};
    auto dirty = [&](const SDL_Rect& r) {
        if (empty(r)) return;
        box = join(box, r);
        if (pieces.size() <= maxPieces) pieces.push_back(r);
    };
    const auto& old = before.commands_;
    std::size_t i = 0, j = 0;
    while (i < old.size() && j < commands_.size()) {
        if (same(commands_[j], before, old[i])) {
            ++i, ++j;
            continue;
        }
        std::size_t gone = 0, added = 0;
        for (std::size_t k = 1; k <= lookAhead && !gone && !added; ++k) {
            if (i + k < old.size() && same(commands_[j], before, old[i + k]))
                gone = k;
            else if (j + k < commands_.size() && same(commands_[j + k], before, old[i]))
                added = k;
        }
        if (gone) {
            for (; gone > 0; --gone) dirty(old[i++].bounds);
        } else if (added) {
            for (; added > 0; --added) dirty(commands_[j++].bounds);
        } else {
            dirty(old[i++].bounds);
            dirty(commands_[j++].bounds);
        }
    }
    for (; i < old.size(); ++i) dirty(old[i].bounds);
    for (; j < commands_.size(); ++j) dirty(commands_[j].bounds);
    if (pieces.size() > maxPieces) return {box};
    // Overlapping pieces become one; then the pair whose box wastes least until few are left.
    for (bool merged = true; merged;) {
        merged = false;
        std::size_t bestA = 0, bestB = 0;
        long long bestWaste = -1;
        for (std::size_t a = 0; a < pieces.size(); ++a)
            for (std::size_t b = a + 1; b < pieces.size(); ++b) {
                const bool overlap = !empty(meet(pieces[a], pieces[b]));
                const long long waste =
                    overlap ? 0
                            : area(join(pieces[a], pieces[b])) - area(pieces[a]) - area(pieces[b]);
                if ((overlap || pieces.size() > maxAreas) && (bestWaste < 0 || waste < bestWaste)) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        if (bestWaste >= 0) {
            pieces[bestA] = join(pieces[bestA], pieces[bestB]);
            pieces.erase(pieces.begin() + std::ptrdiff_t(bestB));
            merged = true;
        }
    }
    return pieces;
}

SDL_Rect DrawList::settle(SDL_Rect region) const {
    for (bool grown = true; grown;) {
        grown = false;
        for (const DrawCommand& c : commands_)
            if (loose(c) && !empty(meet(c.bounds, region)) && !inside(c.bounds, region)) {
                region = join(region, c.bounds);
                grown = true;
            }
    }
    return region;
}

bool DrawList::drawPieces(SDL_Renderer* sdl, const DrawCommand& c, const SDL_Rect& clip) const {
    SDL_BlendMode blend{};
    if (c.kind != DrawCommand::Kind::Copy || !snap_ || loose(c) ||
        !sameColor(c.color, {255, 255, 255, 255}) ||
        SDL_GetTextureBlendMode(c.texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND)
        return false;
    const auto shape = shapeOf(c.texture);
    int tw = 0;
    if (!shape || SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, nullptr) != 0) return false;
    // From the texture to the output, and the texture's part that shows.
    const int dx = int(c.dst.x) - c.src.x, dy = int(c.dst.y) - c.src.y;
    const SDL_Rect shown = meet(c.src, {clip.x - dx, clip.y - dy, clip.w, clip.h});
    // SDL copies rows whose both ends sit at 16 bytes through streaming stores, which its
    // unaligned tail makes up to ten times slower than a blend: such a copy leaves its last
    // column to the blend.
    const auto streamed = [&](const SDL_Rect& r) {
        return tw % 4 == 0 && width_ % 4 == 0 && r.x % 4 == 0 && (r.x + dx) % 4 == 0 &&
               r.w % 4 == 0 && r.w > 1;
    };
    std::vector<SDL_Rect> blended;
    // Other draws of the texture may have left it modulated.
    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.texture, 255);
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
    for (const ArtPiece& piece : shape->pieces) {
        SDL_Rect r = meet(piece.rect, shown);
        if (empty(r)) continue;
        if (!piece.opaque) {
            blended.push_back(r);
            continue;
        }
        if (streamed(r)) blended.push_back({r.x + --r.w, r.y, 1, r.h});
        const SDL_Rect to{r.x + dx, r.y + dy, r.w, r.h};
        SDL_RenderCopy(sdl, c.texture, &r, &to);
    }
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    for (const SDL_Rect& r : blended) {
        const SDL_Rect to{r.x + dx, r.y + dy, r.w, r.h};
        SDL_RenderCopy(sdl, c.texture, &r, &to);
    }
    return true;
}

bool DrawList::drawOwn(SDL_Renderer* sdl, const DrawCommand& c, const SDL_Rect& clip,
                       bool unblended) const {
    SDL_BlendMode blend{};
    int tw = 0, th = 0;
    if (!canvas_ || c.kind != DrawCommand::Kind::Copy || loose(c) ||
        SDL_GetTextureBlendMode(c.texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND ||
        !readable(c.texture, tw, th) || !inside(c.src, {0, 0, tw, th}) ||
        SDL_GetRenderTarget(sdl) != nullptr)
        return false;
    const bool tinted = !sameColor(c.color, {255, 255, 255, 255});
    const int dx = int(c.dst.x) - c.src.x, dy = int(c.dst.y) - c.src.y;
    const SDL_Rect to = meet(meet({int(c.dst.x), int(c.dst.y), c.src.w, c.src.h}, clip),
                             {0, 0, canvas_->w, canvas_->h});
    if (empty(to)) return true;
    void* pixels = nullptr;
    int pitch = 0;
    // What SDL was asked to draw before lands first; a streaming texture on the software
    // renderer is its own pixels, handed out as they are.
    if (SDL_RenderFlush(sdl) != 0 || SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) != 0)
        return false;
    for (int y = to.y; y < to.y + to.h; ++y) {
        const auto* from = static_cast<const std::uint8_t*>(pixels) +
                           std::ptrdiff_t(y - dy) * pitch + std::ptrdiff_t(to.x - dx) * 4;
        auto* onto = static_cast<std::uint8_t*>(canvas_->pixels) +
                     std::ptrdiff_t(y) * canvas_->pitch + std::ptrdiff_t(to.x) * 4;
        if (unblended)
            std::memcpy(onto, from, std::size_t(to.w) * 4);
        else if (tinted)
            tintPixels(from, onto, std::size_t(to.w), c.color);
        else
            blendPixels(from, onto, std::size_t(to.w));
    }
    SDL_UnlockTexture(c.texture);
    return true;
}

void DrawList::run(SDL_Renderer* sdl, const DrawCommand& c, const SDL_Rect& clip, bool base) const {
    const bool unblended = base && plain(c, clip);
    if (drawOwn(sdl, c, clip, unblended)) return;
    if (base && !unblended && drawPieces(sdl, c, clip)) return;
    switch (c.kind) {
        case DrawCommand::Kind::Fill:
            SDL_SetRenderDrawBlendMode(sdl, c.blend);
            SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
            SDL_RenderFillRectF(sdl, &c.dst);
            break;
        case DrawCommand::Kind::Copy:
        case DrawCommand::Kind::CopyEx:
            SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
            SDL_SetTextureAlphaMod(c.texture, c.color.a);
            if (unblended) {
                // A plain row copy: SDL blends even opaque pixels one by one.
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
                SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            } else if (c.kind == DrawCommand::Kind::Copy)
                SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
            else
                SDL_RenderCopyExF(sdl, c.texture, &c.src, &c.dst, c.angle, nullptr,
                                  static_cast<SDL_RendererFlip>(c.flip));
            break;
        case DrawCommand::Kind::Geometry:
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            if (c.texture) {
                SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(c.texture, 255);
            }
            SDL_RenderGeometry(sdl, c.texture, vertices_.data() + c.firstVertex,
                               static_cast<int>(c.vertexCount), nullptr, 0);
            break;
    }
}

void DrawList::draw(SDL_Renderer* sdl, std::size_t first, std::size_t end) const {
    const SDL_Rect output{0, 0, width_, height_};
    const std::vector<bool> hidden = hiddenIn(output);
    const bool base = opaqueBase();
    for (std::size_t i = first; i < std::min(end, commands_.size()); ++i) {
        if (hidden[i]) continue;
        const DrawCommand& c = commands_[i];
        SDL_RenderSetClipRect(sdl, c.clipped ? &c.clip : nullptr);
        run(sdl, c, c.clipped ? meet(c.clip, output) : output, base);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

void DrawList::draw(SDL_Renderer* sdl, const SDL_Rect& region) const {
    const std::vector<bool> hidden = hiddenIn(region);
    const bool base = opaqueBase();
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const DrawCommand& c = commands_[i];
        if (hidden[i] || empty(meet(c.bounds, region))) continue;
        const SDL_Rect clip = c.clipped ? meet(c.clip, region) : region;
        if (empty(clip)) continue;
        SDL_RenderSetClipRect(sdl, &clip);
        run(sdl, c, clip, base);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

FrameComposer::FrameComposer(SDL_Renderer* sdl, SDL_Surface* canvas) : sdl_(sdl) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // A software renderer without a window draws on a surface the game made, which nothing else
    // touches: the frame is kept there, without a target and its full-screen copy each frame.
    // A window's surface is SDL's, which may swap buffers at each present (SDL_GetWindowSurface),
    // and other renderers may drop the back buffer: they keep the target.
    ownPicture_ = software_ && SDL_RenderGetWindow(sdl) == nullptr;
    // The composer's loops give SDL's own pixels where SDL blends through its x86-64 blitters.
#if defined(__x86_64__) || defined(_M_X64)
    if (ownPicture_ && canvas && canvas->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        !SDL_MUSTLOCK(canvas))
        canvas_ = canvas;
#else
    (void)canvas;
#endif
    SDL_AddEventWatch(watch, this);
}

FrameComposer::~FrameComposer() {
    SDL_DelEventWatch(watch, this);
    dropUnused(true);
    dropVeil();
    if (target_) SDL_DestroyTexture(target_);
}

int FrameComposer::watch(void* self, SDL_Event* event) {
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
        static_cast<FrameComposer*>(self)->lost_ = true;
    return 0;
}

DrawList& FrameComposer::begin(int width, int height) {
    lists_[current_].clear(width, height, software_);
    lists_[current_].canvas_ =
        canvas_ && canvas_->w == width && canvas_->h == height ? canvas_ : nullptr;
    return lists_[current_];
}

template <class Pick>
void FrameComposer::dropKept(const Pick& drop) {
    const auto destroy = [&drop](auto& kept) {
        std::erase_if(kept, [&drop](const auto& entry) {
            if (drop(entry)) destroyTexture(entry.second.texture);
            return drop(entry);
        });
    };
    destroy(scaled_);
    destroy(turned_);
    destroy(tinted_);
}

void FrameComposer::forget(SDL_Texture* texture) {
    shapes().erase(texture);
    underValid_ = false;
    std::vector<SDL_Texture*> freed{texture};
    const auto made = [texture](const auto& entry) { return std::get<0>(entry.first) == texture; };
    dropKept([&](const auto& entry) {
        if (!made(entry)) return false;
        freed.push_back(entry.second.texture);
        return true;
    });
    std::erase_if(sources_, made);
    std::erase_if(tintSeen_, made);
    // A new texture may come at a freed one's address: the draws of it (or of a copy made from
    // it) already recorded never match a later draw, so only where they lay is drawn again.
    for (DrawList& list : lists_)
        for (DrawCommand& c : list.commands_)
            if (std::find(freed.begin(), freed.end(), c.texture) != freed.end()) c.freed = true;
}

void FrameComposer::dropUnused(bool all) {
    // Those unused this frame are in neither list the next frame compares, so their addresses
    // can come back without harm.
    const auto unused = [this, all](const auto& entry) {
        return all || entry.second.lastUsed + 2 < frame_;
    };
    dropKept(unused);
    std::erase_if(sources_, unused);
    std::erase_if(tintSeen_,
                  [this, all](const auto& seen) { return all || seen.second + 2 < frame_; });
    if (all || veiledAt_ + 2 < frame_) dropVeil();
}

void FrameComposer::dropVeil() {
    if (under_) SDL_DestroyTexture(under_);
    if (band_) SDL_DestroyTexture(band_);
    under_ = band_ = nullptr;
    underValid_ = false;
    underList_.clear(0, 0, software_);
}

// Rows veiled at a time: 0.5 MB at 1920 pixels a row.
constexpr int veilBand = 64;

bool FrameComposer::drawVeiled(const DrawList& now, std::size_t veil, SDL_Texture* output) {
    const int w = now.width(), h = now.height();
    const SDL_Rect whole{0, 0, w, h};
    const SDL_Color color = now.commands_[veil].color;
    // On the composer's own canvas what lies under the veil is drawn whole and veiled where it
    // lies, about as fast as a kept picture read back, and without one (a full-screen buffer
    // while a fade lasts, at the peak of every scene change).
    if (SDL_Surface* canvas = now.canvas_) {
        now.draw(sdl_, 0, veil);
        if (SDL_RenderFlush(sdl_) != 0) return false;
        for (int y = 0; y < h; ++y)
            veilPixels(
                static_cast<std::uint8_t*>(canvas->pixels) + std::ptrdiff_t(y) * canvas->pitch,
                std::size_t(w), color);
        now.draw(sdl_, veil + 1);
        return true;
    }
    if (!under_) {
        under_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        underValid_ = false;
    }
    if (!band_) {
        band_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w,
                                  std::min(h, veilBand));
        if (band_) SDL_SetTextureBlendMode(band_, SDL_BLENDMODE_NONE);
    }
    if (!under_ || !band_ || SDL_SetRenderTarget(sdl_, under_) != 0) {
        SDL_SetRenderTarget(sdl_, output);
        dropVeil();
        return false;
    }
    veiledAt_ = frame_;
    // The picture under the veil is brought up to date as the frame is.
    DrawList under = now.below(veil);
    std::vector<SDL_Rect> regions;
    if (underValid_) {
        regions = under.changedSince(underList_);
        long long redrawn = 0;
        for (SDL_Rect& r : regions) {
            r = meet(under.settle(r), whole);
            redrawn += area(r);
        }
        underValid_ = redrawn * 10 <= (long long)w * h * 6;
    }
    if (!underValid_)
        under.draw(sdl_);
    else
        for (const SDL_Rect& r : regions) under.draw(sdl_, r);
    underList_ = std::move(under);
    // Each band read into the band texture, veiled there and copied into the output (a lock
    // waits for the band's last copy to be drawn).
    underValid_ = true;
    for (int top = 0; top < h && underValid_; top += veilBand) {
        const SDL_Rect rows{0, top, w, std::min(veilBand, h - top)};
        const SDL_Rect inBand{0, 0, w, rows.h};
        void* pixels = nullptr;
        int pitch = 0;
        underValid_ = SDL_SetRenderTarget(sdl_, under_) == 0 &&
                      SDL_LockTexture(band_, &inBand, &pixels, &pitch) == 0;
        if (!underValid_) break;
        underValid_ =
            SDL_RenderReadPixels(sdl_, &rows, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
        for (int y = 0; y < rows.h && underValid_; ++y)
            veilPixels(static_cast<std::uint8_t*>(pixels) + std::ptrdiff_t(y) * pitch,
                       std::size_t(w), color);
        SDL_UnlockTexture(band_);
        underValid_ = underValid_ && SDL_SetRenderTarget(sdl_, output) == 0 &&
                      SDL_RenderSetClipRect(sdl_, nullptr) == 0 &&
                      SDL_RenderCopy(sdl_, band_, &inBand, &rows) == 0;
    }
    if (SDL_SetRenderTarget(sdl_, output) != 0 || !underValid_) return false;
    now.draw(sdl_, veil + 1);
    return true;
}

SDL_Texture* FrameComposer::scaled(SDL_Texture* texture, const SDL_Rect& src, int width,
                                   int height) {
    const auto key = std::make_tuple(texture, src.x, src.y, src.w, src.h, width, height);
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    // Scaled unblended and unmodulated, the way SDL scales into its own in-between picture.
    SDL_Texture* t = canvas_ ? stretched(texture, src, width, height) : nullptr;
    if (!t) t = bake(texture, src, width, height, {255, 255, 255, 255});
    if (!t) return nullptr;
    if (wholeOpaque(texture)) SDL_SetTextureUserData(t, opaqueMarks);
    scaled_.emplace(key, Kept{t, frame_});
    return t;
}

void FrameComposer::useScaled(DrawList& list) {
    if (!software_) return;
    const SDL_Rect output{0, 0, list.width(), list.height()};
    for (DrawCommand& c : list.commands_) {
        if (c.kind != DrawCommand::Kind::Copy || !loose(c)) continue;
        const SDL_Rect dst{int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)};
        if (empty(dst) || dst.w > 4096 || dst.h > 4096) continue;
        SDL_ScaleMode mode{};
        SDL_BlendMode blend{};
        if (SDL_GetTextureScaleMode(c.texture, &mode) != 0 || mode != SDL_ScaleModeLinear ||
            SDL_GetTextureBlendMode(c.texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND)
            continue;
        // Inside the output SDL scales straight onto it, clipped: the same pixels only when
        // the clip cuts nothing off. Reaching out of it, SDL scales whole first.
        const SDL_Rect clip = c.clipped ? meet(c.clip, output) : output;
        if (inside(dst, output) && !inside(dst, clip)) continue;
        if (SDL_Texture* t = scaled(c.texture, c.src, dst.w, dst.h)) {
            c.texture = t;
            c.src = {0, 0, dst.w, dst.h};
        }
    }
}

SDL_Texture* FrameComposer::bake(SDL_Texture* texture, const SDL_Rect& src, int width, int height,
                                 SDL_Color mod) {
    SDL_Texture* t =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(texture, mod.a);
    const bool ok = SDL_SetRenderTarget(sdl_, t) == 0 &&
                    SDL_RenderSetClipRect(sdl_, nullptr) == 0 &&
                    SDL_RenderCopy(sdl_, texture, &src, nullptr) == 0;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(sdl_, nullptr);
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture* FrameComposer::stretched(SDL_Texture* texture, const SDL_Rect& src, int width,
                                      int height) {
    int tw = 0, th = 0;
    if (!readable(texture, tw, th) || !inside(src, {0, 0, tw, th})) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       width, height);
    SDL_Surface* whole = t ? lockedPixels(texture, tw, th) : nullptr;
    SDL_Surface* into = whole ? lockedPixels(t, width, height) : nullptr;
    const bool ok = into && SDL_SoftStretchLinear(whole, &src, into, nullptr) == 0;
    if (into) {
        SDL_FreeSurface(into);
        SDL_UnlockTexture(t);
    }
    if (whole) {
        SDL_FreeSurface(whole);
        SDL_UnlockTexture(texture);
    }
    if (!ok) {
        if (t) SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SDL_Texture* FrameComposer::tinted(SDL_Texture* texture, const SDL_Rect& src, SDL_Color mod) {
    const auto key =
        std::make_tuple(texture, src.x, src.y, src.w, src.h, mod.r, mod.g, mod.b, mod.a);
    if (auto it = tinted_.find(key); it != tinted_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    // Seen first, it is drawn modulated as it is; the same again the next frame, it is made.
    if (auto [it, added] = tintSeen_.try_emplace(key, frame_); added || it->second + 1 < frame_) {
        it->second = frame_;
        return nullptr;
    }
    SDL_Texture* t = bake(texture, src, src.w, src.h, mod);
    if (!t) return nullptr;
    if (wholeOpaque(texture) && mod.a == 255) SDL_SetTextureUserData(t, opaqueMarks);
    // Modulated in colour only, the whole keeps its pieces.
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (const auto shape = shapeOf(texture); shape && mod.a == 255 && sameRect(src, {0, 0, w, h}))
        setShape(t, shape);
    tinted_.emplace(key, Kept{t, frame_});
    return t;
}

void FrameComposer::useTinted(DrawList& list) {
    // The composer's own loop blends modulated copies on its canvas at the speed of plain ones.
    if (!software_ || canvas_) return;
    for (DrawCommand& c : list.commands_) {
        if (c.kind != DrawCommand::Kind::Copy || loose(c) ||
            (c.color.r & c.color.g & c.color.b & c.color.a) == 255)
            continue;
        SDL_BlendMode blend{};
        if (SDL_GetTextureBlendMode(c.texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND)
            continue;
        if (SDL_Texture* t = tinted(c.texture, c.src, c.color)) {
            c.texture = t;
            c.src = {0, 0, c.src.w, c.src.h};
            c.color = {255, 255, 255, 255};
        }
    }
}

const std::vector<std::uint32_t>* FrameComposer::pixelsOf(SDL_Texture* texture,
                                                          const SDL_Rect& src) {
    const auto key = std::make_tuple(texture, src.x, src.y, src.w, src.h);
    if (auto it = sources_.find(key); it != sources_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.pixels;
    }
    // A texture's pixels are read back through a target it is copied onto unblended.
    SDL_Texture* t =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, src.w, src.h);
    if (!t) return nullptr;
    std::vector<std::uint32_t> pixels(std::size_t(src.w) * std::size_t(src.h));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const bool ok =
        SDL_SetRenderTarget(sdl_, t) == 0 && SDL_RenderSetClipRect(sdl_, nullptr) == 0 &&
        SDL_RenderCopy(sdl_, texture, &src, nullptr) == 0 &&
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), src.w * 4) ==
            0;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_DestroyTexture(t);
    if (!ok) return nullptr;
    return &sources_.emplace(key, Pixels{std::move(pixels), frame_}).first->second.pixels;
}

void FrameComposer::useTurned(DrawList& list) {
    if (!software_) return;
    const SDL_Rect output{0, 0, list.width(), list.height()};
    for (DrawCommand& c : list.commands_) {
        if (c.kind != DrawCommand::Kind::CopyEx || c.dst.w < 1 || c.dst.h < 1) continue;
        SDL_ScaleMode mode{};
        SDL_BlendMode blend{};
        int tw = 0, th = 0;
        if (SDL_GetTextureScaleMode(c.texture, &mode) != 0 || mode != SDL_ScaleModeLinear ||
            SDL_GetTextureBlendMode(c.texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND ||
            SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) != 0)
            continue;
        const SDL_Rect src = meet(c.src, {0, 0, tw, th});
        if (empty(src)) continue;
        // Angles in steps that move the picture's far corners half a pixel, and its centre in
        // quarter pixels: it lies within a quarter pixel of its place, and a slowly swaying
        // picture is turned again only every few frames and left as it is in between.
        const double radius = std::hypot(c.dst.w, c.dst.h) / 2;
        const double step = 0.5 / radius * 180 / 3.14159265358979323846;
        const long steps = std::lround(c.angle / step);
        // Only flipped, it sits where SDL puts it (at whole pixels), texel on pixel, unblurred.
        const float x = steps == 0 ? float(int(c.dst.x)) : c.dst.x;
        const float y = steps == 0 ? float(int(c.dst.y)) : c.dst.y;
        const long qx = std::lround((x + c.dst.w / 2) * 4);
        const long qy = std::lround((y + c.dst.h / 2) * 4);
        const long px = qx >= 0 ? qx / 4 : -((3 - qx) / 4), py = qy >= 0 ? qy / 4 : -((3 - qy) / 4);
        const Turn turn{float(qx - px * 4) / 4,
                        float(qy - py * 4) / 4,
                        c.dst.w,
                        c.dst.h,
                        double(steps) * step,
                        (c.flip & SDL_FLIP_HORIZONTAL) != 0,
                        (c.flip & SDL_FLIP_VERTICAL) != 0};
        const TurnedBox box = turnedBox(turn);
        if (box.width > 4096 || box.height > 4096) continue;
        const TurnKey key{c.texture,       src.x,   src.y, src.w,  src.h,
                          c.dst.w,         c.dst.h, steps, c.flip, int(qx - px * 4),
                          int(qy - py * 4)};
        SDL_Texture* t = nullptr;
        if (auto it = turned_.find(key); it != turned_.end()) {
            it->second.lastUsed = frame_;
            t = it->second.texture;
        } else if (const auto* pixels = pixelsOf(c.texture, src)) {
            const std::vector<std::uint32_t> picture =
                turnPicture(*pixels, src.w, src.h, turn, box);
            // Readable on the composer's own canvas (see readableTexture).
            t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888,
                                  canvas_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                  box.width, box.height);
            if (t && SDL_UpdateTexture(t, nullptr, picture.data(), box.width * 4) != 0) {
                SDL_DestroyTexture(t);
                t = nullptr;
            }
            if (t) {
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                turned_.emplace(key, Kept{t, frame_});
            }
        }
        if (!t) continue;
        c.kind = DrawCommand::Kind::Copy;
        c.texture = t;
        c.angle = 0;
        c.flip = 0;
        c.src = {0, 0, box.width, box.height};
        const SDL_Rect placed{int(px) + box.x, int(py) + box.y, box.width, box.height};
        c.dst = {float(placed.x), float(placed.y), float(placed.w), float(placed.h)};
        c.bounds = meet(c.clipped ? meet(placed, c.clip) : placed, output);
    }
}

void FrameComposer::compose() {
    ++frame_;
    if (lost_) dropUnused(true);
    useScaled(lists_[current_]);
    useTurned(lists_[current_]);
    useTinted(lists_[current_]);
    redraw();
}

void FrameComposer::recompose() {
    current_ = 1 - current_;
    redraw();
}

void FrameComposer::redraw() {
    const DrawList& now = lists_[current_];
    const DrawList& before = lists_[1 - current_];
    const int w = now.width(), h = now.height();
    if (w != width_ || h != height_) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = nullptr;
        width_ = w;
        height_ = h;
        valid_ = false;
        dropVeil();
    }
    if (!target_ && !ownPicture_) {
        target_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (target_) SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        valid_ = false;
    }
    const long long whole = (long long)w * h;
    lastRedrawn_ = whole;
    // Without render targets every frame is drawn whole, straight on the screen.
    const bool kept = ownPicture_ ? SDL_SetRenderTarget(sdl_, nullptr) == 0
                                  : target_ && SDL_SetRenderTarget(sdl_, target_) == 0;
    if (!kept) SDL_SetRenderTarget(sdl_, nullptr);
    if (lost_.exchange(false)) valid_ = underValid_ = false;
    bool full = !kept || always_ || !valid_ || !now.opaqueBase();
    std::vector<SDL_Rect> regions;
    if (!full) {
        regions = now.changedSince(before);
        long long redrawn = 0;
        for (SDL_Rect& r : regions) {
            r = now.settle(r);
            redrawn += area(r);
        }
        // Most of the screen redrawn in pieces costs more than once whole.
        full = redrawn * 10 > whole * 6;
        if (!full) lastRedrawn_ = redrawn;
    }
    // Checks draw every frame whole as SDL draws it, the veiled ones too.
    const std::size_t veil = full && kept && software_ && !always_ ? now.veil() : 0;
    if (full && (veil == 0 || !drawVeiled(now, veil, target_)))
        now.draw(sdl_);
    else if (!full)
        for (const SDL_Rect& r : regions) now.draw(sdl_, r);
    if (target_ && kept) {
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_RenderCopy(sdl_, target_, nullptr, nullptr);
    }
    valid_ = kept;
    current_ = 1 - current_;
    dropUnused(false);
}

}  // namespace platform
