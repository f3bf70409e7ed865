/*
 * Turns sprite and font references from scene data into shared, cached assets. A sprite reference
 * is split into a path and its tint and swap options, the path is checked, and the file then goes
 * one of two ways: raster art is decoded, recoloured and kept as an ARGB surface, while SVG art
 * stays as text, with its swaps already made, until SpriteData::rasterize draws it at a given
 * size. Failures come back as an empty asset with an error text and are not cached. The field
 * loaders reach the cache through the running engine.
 */
#include "platform/render/Assets.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/Engine.hpp"
#include "platform/render/SvgHeader.hpp"
#include "platform/storage/AssetFile.hpp"

namespace platform {

namespace {

// The whole text has to be digits: for "12g456" from_chars stops at the g, so `end` falls short
// and the text is refused. `out` may have been written even then.
bool parseHex(std::string_view text, std::uint32_t& out) {
    if (text.size() != 6 && text.size() != 8) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool readFile(const std::filesystem::path& file, std::string& out) {
    AssetFile read = readAssetFile(file);
    out = std::move(read.bytes);
    return bool(read);
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string hex6(std::uint32_t rgb) {
    // Six digits and the terminator fit because the mask drops anything above 24 bits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06x", rgb & 0xffffffu);
    return buf;
}

// Swaps colours written as "#rrggbb" in the SVG text, so edges blend with the new colour.
std::string substitute(std::string svg, const std::vector<ColorSwap>& swaps) {
    if (swaps.empty()) return svg;
    // The lower-case copy makes the match ignore case while the rest of the SVG keeps its own.
    // Both texts get the same six-character replacement, so an index into one stays valid in the
    // other.
    std::string low = lower(svg);
    for (std::size_t i = 0; i + 7 <= low.size(); ++i) {
        if (low[i] != '#') continue;
        const std::string_view code(low.data() + i + 1, 6);
        for (const ColorSwap& s : swaps) {
            if (code == hex6(s.from)) {
                const std::string to = hex6(s.to);
                svg.replace(i + 1, 6, to);
                low.replace(i + 1, 6, to);
                // The first matching swap wins and its result is not matched again, so a pair such
                // as a to b and b to a exchanges the two colours.
                break;
            }
        }
    }
    return svg;
}

// Takes over `surface` and frees it whether or not the conversion works; the caller owns the
// result, which is null on failure.
SDL_Surface* toArgb(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

// Raster art: exact-colour swaps, then the tint multiplied in.
void recolour(SDL_Surface* s, const SpriteReference& ref, bool swapPixels) {
    // Art with the default tint and no pixel swaps to make is left untouched, which spares the
    // walk over its pixels.
    if (!s || (ref.tint == Color{} && (!swapPixels || ref.swaps.empty()))) return;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are found by pitch in bytes, since a surface may pad them beyond its width.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            std::uint32_t p = row[x];
            if (swapPixels)
                for (const ColorSwap& sw : ref.swaps)
                    if ((p & 0xffffffu) == sw.from) {
                        // The comparison ignores alpha and the swap keeps it, so half-transparent
                        // edge pixels of that colour change too.
                        p = (p & 0xff000000u) | sw.to;
                        break;
                    }
            // Adding 0.5 rounds to nearest: 255 at a tint of 0.5 is 127.5 and becomes 128. The
            // tint must stay within 0..1, as parse gives it, or a channel would spill into the
            // next one's bits.
            const auto a = static_cast<std::uint32_t>(((p >> 24) & 0xff) * ref.tint.a + 0.5f);
            const auto r = static_cast<std::uint32_t>(((p >> 16) & 0xff) * ref.tint.r + 0.5f);
            const auto g = static_cast<std::uint32_t>(((p >> 8) & 0xff) * ref.tint.g + 0.5f);
            const auto b = static_cast<std::uint32_t>((p & 0xff) * ref.tint.b + 0.5f);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockSurface(s);
}

// FNV-1a: a stable name for the art's text across runs.
std::uint64_t contentHash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    // Without the cast, bytes above 127 would be sign-extended where char is signed, and the hash
    // would differ between platforms.
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// SDL_image rasterises SVG into RGBA bytes: swapped to ARGB8888 in place and cut to `width` x
// `height` there, so a full-screen raster never has a second copy beside it. The pixels move to
// a new surface header, which SDL frees as it would have freed them with the first.
SDL_Surface* argbInPlace(SDL_Surface* s, int width, int height) {
    const int w = std::min(s->w, width), h = std::min(s->h, height);
    auto* bytes = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(bytes + std::ptrdiff_t(y) * s->pitch);
        // Rows close up from the top, so each lands at or before where it was read.
        auto* to = reinterpret_cast<std::uint32_t*>(bytes + std::ptrdiff_t(y) * w * 4);
        // Left to right matters as well: each pixel is written at or before the place it is read
        // from, so no unread pixel is overwritten.
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = from[x];
            // Alpha and green stay in place while red and blue trade places: 0xff112233 becomes
            // 0xff332211.
            to[x] = (p & 0xff00ff00u) | (p & 0xffu) << 16 | (p >> 16 & 0xffu);
        }
    }
    SDL_Surface* argb =
        SDL_CreateRGBSurfaceWithFormatFrom(bytes, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!argb) {
        // The first surface still owns the pixels at this point, so freeing it releases
        // everything.
        SDL_FreeSurface(s);
        return nullptr;
    }
    // A surface made from existing pixels carries SDL_PREALLOC, which tells SDL not to free them.
    // Clearing it here and setting it on `s` hands the buffer over, so freeing `s` drops only its
    // header. The alignment flag goes along because SDL picks the matching free function by it.
    argb->flags = (argb->flags & ~Uint32(SDL_PREALLOC)) | (s->flags & SDL_SIMD_ALIGNED);
    s->flags = (s->flags | SDL_PREALLOC) & ~Uint32(SDL_SIMD_ALIGNED);
    SDL_FreeSurface(s);
    return argb;
}

SDL_Surface* loadSvg(const std::string& svg, int width, int height) {
    // The stream reads straight from `svg` without a copy, so the text has to stay alive and
    // unchanged until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = width > 0 ? IMG_LoadSizedSVG_RW(rw, width, height) : IMG_LoadSVG_RW(rw);
    // SDL_image's SVG loaders leave the stream open, so it is closed here whether or not they
    // succeeded.
    SDL_RWclose(rw);
    // SDL_image rounds the art's size times its scale up, and float noise can take that a pixel
    // past the size asked for (756 x 973 for 756 x 972): the raster keeps the size asked, so it
    // is drawn unscaled.
    // A raster in any other form (not one SDL_image gives today) is brought to its RGBA first.
    if (s && (s->format->format != SDL_PIXELFORMAT_ABGR8888 || SDL_MUSTLOCK(s))) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(s);
        s = rgba;
    }
    if (!s) return nullptr;
    return argbInPlace(s, width > 0 ? width : s->w, height > 0 ? height : s->h);
}

}  // namespace

// Splits "art.svg?tint=ff8000&swap=112233:445566" at the question mark, then at each ampersand. A
// later tint replaces an earlier one, while swaps add up in order. On failure `error` says why,
// and `out` may hold the options read so far.
bool SpriteReference::parse(std::string_view text, SpriteReference& out, std::string& error) {
    out = {};
    const auto q = text.find('?');
    out.path = std::string(text.substr(0, q));
    if (q == std::string_view::npos) return true;
    std::string_view rest = text.substr(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view part = rest.substr(0, amp);
        // An ampersand at the very end is accepted because nothing is left to read, but two in a
        // row leave an empty key, which is refused as unknown.
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        const auto eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        if (key == "tint") {
            std::uint32_t v = 0;
            if (!parseHex(value, v)) {
                error = "tint \"" + std::string(value) + "\" is not RRGGBB or RRGGBBAA";
                return false;
            }
            // Six digits mean opaque: ff8000 becomes ff8000ff, so one unpacking serves both
            // lengths.
            if (value.size() == 6) v = (v << 8) | 0xffu;
            out.tint = {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f,
                        ((v >> 8) & 0xff) / 255.0f, (v & 0xff) / 255.0f};
        } else if (key == "swap") {
            std::string_view list = value;
            while (!list.empty()) {
                const auto comma = list.find(',');
                const std::string_view pair = list.substr(0, comma);
                list =
                    comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
                const auto colon = pair.find(':');
                ColorSwap s;
                // The sizes are tested here because parseHex also accepts eight digits, and a swap
                // has no alpha.
                if (colon == std::string_view::npos || pair.substr(0, colon).size() != 6 ||
                    pair.substr(colon + 1).size() != 6 ||
                    !parseHex(pair.substr(0, colon), s.from) ||
                    !parseHex(pair.substr(colon + 1), s.to)) {
                    error = "swap \"" + std::string(pair) + "\" is not RRGGBB:RRGGBB";
                    return false;
                }
                out.swaps.push_back(s);
            }
        } else {
            error = "unknown sprite option \"" + std::string(key) + "\" (tint, swap)";
            return false;
        }
    }
    return true;
}

SpriteData::~SpriteData() {
    if (surface) SDL_FreeSurface(surface);
}

// Only vector art can be drawn anew; raster art gives null. The caller owns the surface. The clamp
// to at least 1 also keeps loadSvg on its sized path.
SDL_Surface* SpriteData::rasterize(int w, int h) const {
    if (!vector) return nullptr;
    SDL_Surface* s = loadSvg(svg, std::clamp(w, 1, maxSvgSide), std::clamp(h, 1, maxSvgSide));
    // Swaps were already made in the SVG text, so only the tint is applied to the pixels.
    recolour(s, source, false);
    return s;
}

Sprite Sprite::fromPixels(int width, int height, const std::vector<std::uint8_t>& rgb,
                          float pixelsPerUnit, Vec2 pivot) {
    // Three bytes a pixel are needed, so 4 x 2 takes at least 24, and extra bytes are ignored. The
    // product is taken in size_t because it could overflow an int.
    if (width <= 0 || height <= 0 || rgb.size() < std::size_t(width) * std::size_t(height) * 3)
        return {};
    auto data = std::make_shared<SpriteData>();
    data->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!data->surface) return {};
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3,
                      SDL_PIXELFORMAT_ARGB8888, data->surface->pixels, data->surface->pitch);
    data->width = width;
    data->height = height;
    data->pixelsPerUnit = pixelsPerUnit;
    data->pivot = pivot;
    return Sprite(std::move(data));
}

Vec2 Sprite::pixelSize() const noexcept {
    return data_ ? Vec2{float(data_->width), float(data_->height)} : Vec2{};
}

Vec2 Sprite::worldSize() const noexcept {
    // Art 200 pixels wide at 100 pixels per unit is 2 units wide; an empty sprite measures zero.
    return data_ ? pixelSize() * (1.0f / data_->pixelsPerUnit) : Vec2{};
}

Assets::Assets(std::filesystem::path root) : root_(std::move(root)) {
    // A failed start does not stop the cache: sprites still load, and font() reports the error
    // when a font is asked for.
    ttfStarted_ = TTF_Init() == 0;
}

Assets::~Assets() {
    sprites_.clear();
    if (ttfStarted_) TTF_Quit();
}

// Compares whole path parts, so "a..b.svg" passes while "../b.svg" does not. The root name test
// catches Windows paths such as "C:art.svg", which name a drive without being absolute.
bool Assets::resolve(std::string_view relative, std::filesystem::path& out,
                     std::string& error) const {
    const std::filesystem::path p(relative);
    if (relative.empty() || p.is_absolute() || p.has_root_name() ||
        std::any_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; })) {
        error = "asset path \"" + std::string(relative) +
                "\" must be relative to the asset folder and stay inside it";
        return false;
    }
    out = root_ / p;
    if (!isAssetFile(out)) {
        error = "missing asset file \"" + std::string(relative) + "\"";
        return false;
    }
    return true;
}

Sprite Assets::sprite(std::string_view reference, std::string& error) {
    // The key is the full reference text, so the same file with another tint, or with its options
    // in another order, is a separate entry.
    if (auto it = sprites_.find(std::string(reference)); it != sprites_.end()) return it->second;
    SpriteReference ref;
    std::string why;
    if (!SpriteReference::parse(reference, ref, why)) {
        error = "sprite \"" + std::string(reference) + "\": " + why;
        return {};
    }
    std::filesystem::path file;
    if (!resolve(ref.path, file, error)) return {};
    auto data = std::make_shared<SpriteData>();
    data->reference = std::string(reference);
    data->source = ref;
    const std::string ext = lower(file.extension().string());
    if (ext == ".svg") {
        std::string text;
        if (!readFile(file, text)) {
            error = "cannot read \"" + ref.path + "\"";
            return {};
        }
        // SDL_image leaks its parse of text it cannot size, and rasterises whole at every size
        // the art is drawn at, so the text is checked and its cost bounded before it gets it.
        data->svg = substitute(std::move(text), ref.swaps);
        SvgHeader header;
        if (!SvgHeader::read(data->svg, ref.path, SpriteData::maxSvgSide, SpriteData::maxSvgShapes,
                             header, error))
            return {};
        // Art that was cut short still loads, with a warning when an engine is running to log it.
        if (!header.cutShort.empty())
            if (Engine* engine = Engine::currentOrNull()) engine->log().warning(header.cutShort);
        data->vector = true;
        // Taken after the swaps but without the tint, so two tints of the same art share this
        // hash.
        data->contentHash = contentHash(data->svg);
        // Fractions round up, so art 10.2 wide counts as 11 pixels and its edge is not lost.
        data->width = static_cast<int>(std::ceil(header.width));
        data->height = static_cast<int>(std::ceil(header.height));
        if (header.flatColour) {
            // The header was read from the swapped text, so this colour needs only the tint. Its
            // alpha is the tint's alone.
            const std::uint32_t c = *header.flatColour;
            const Color& t = ref.tint;
            data->flatColor =
                Color{((c >> 16) & 0xff) / 255.0f * t.r, ((c >> 8) & 0xff) / 255.0f * t.g,
                      (c & 0xff) / 255.0f * t.b, t.a};
        }
    } else {
        data->surface = toArgb(IMG_Load(file.string().c_str()));
        // Null covers both an undecodable file and a failed conversion, since toArgb passes a null
        // surface through.
        if (!data->surface) {
            error = "broken image \"" + ref.path + "\": " + SDL_GetError();
            return {};
        }
        recolour(data->surface, ref, true);
        data->width = data->surface->w;
        data->height = data->surface->h;
    }
    Sprite sprite(std::move(data));
    sprites_.emplace(std::string(reference), sprite);
    return sprite;
}

Font Assets::font(std::string_view reference, std::string& error) {
    if (auto it = fonts_.find(std::string(reference)); it != fonts_.end()) return it->second;
    std::filesystem::path file;
    if (!resolve(reference, file, error)) return {};
    // Opened at size 12 only to find out now whether the file is a usable font. The probe is
    // closed again, and the cached data keeps just the reference and the path.
    TTF_Font* probe = ttfStarted_ ? TTF_OpenFont(file.string().c_str(), 12) : nullptr;
    if (!probe) {
        error = "broken font \"" + std::string(reference) + "\": " + TTF_GetError();
        return {};
    }
    TTF_CloseFont(probe);
    Font font(std::make_shared<const FontData>(FontData{std::string(reference), file}));
    fonts_.emplace(std::string(reference), font);
    return font;
}

Font Assets::defaultFont() {
    std::string ignored;
    // The error text is dropped, so an empty font is the caller's only sign of failure.
    return font(defaultFontPath, ignored);
}

Assets* assets() noexcept {
    Engine* e = Engine::currentOrNull();
    return e ? e->find<Assets>() : nullptr;
}

namespace {
// Shared by the sprite and font fields. Null is a valid value that clears the field, while a
// failure reports through `ctx` and leaves `out` as it was.
template <class T, class Load>
bool loadAsset(T& out, const Json& json, FieldContext& ctx, Load load) {
    if (json.is_null()) {
        out = {};
        return true;
    }
    if (!json.is_string()) {
        ctx.error("expected an asset path (text) or null");
        return false;
    }
    Assets* a = assets();
    if (!a) {
        ctx.error("no asset cache is running to load \"" + json.get<std::string>() + "\"");
        return false;
    }
    std::string error;
    T value = load(*a, json.get<std::string>(), error);
    // Emptiness is the only failure signal, so `load` has to fill `error` whenever it returns an
    // empty asset.
    if (value.empty()) {
        ctx.error(error);
        return false;
    }
    out = std::move(value);
    return true;
}
}  // namespace

bool FieldTraits<Sprite>::load(Sprite& out, const Json& json, FieldContext& ctx) {
    return loadAsset(out, json, ctx, [](Assets& a, const std::string& ref, std::string& error) {
        return a.sprite(ref, error);
    });
}

bool FieldTraits<Font>::load(Font& out, const Json& json, FieldContext& ctx) {
    return loadAsset(out, json, ctx, [](Assets& a, const std::string& ref, std::string& error) {
        return a.font(ref, error);
    });
}

}  // namespace platform
