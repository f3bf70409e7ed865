#include "platform/render/Renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Engine.hpp"
#include "platform/render/FrameComposer.hpp"
#include "platform/render/ImageWriter.hpp"
#include "platform/render/PixelMemory.hpp"
#include "platform/render/RasterCache.hpp"
#include "platform/render/SceneArt.hpp"

namespace platform {

namespace {

std::uint8_t byteOf(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

SDL_Color sdlColor(Color c) {
    return {byteOf(c.r), byteOf(c.g), byteOf(c.b), byteOf(c.a)};
}

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Flat-colour art (the fader, the dimmers) over a pixel rectangle: a fill, which blends only
// when something shows through it.
void fillFlat(DrawList& list, const SDL_FRect& rect, Color color) {
    const SDL_Color c = sdlColor(color);
    list.fill(rect, c, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// Whether anything of `sprite` drawn in `color` can show: art tinted or drawn fully clear is
// skipped before any texture is made.
bool shows(const SpriteData& sprite, Color color) {
    return color.a > 0 && sprite.source.tint.a > 0;
}

// What the loading screen's art making may take of each frame, so the bar keeps its pace.
constexpr auto prefetchBudget = std::chrono::milliseconds(8);
// Windowed, the art making stops where the frame would end its draw past this, so its present
// and the machine's jitter keep room in its 1/60 s.
constexpr auto frameAim = std::chrono::milliseconds(11);
// Windowed, the worker is handed a few rasters at a time: frames never wait for it, and what a
// scene that leaves meanwhile did not hand it is never made.
constexpr std::size_t aheadInFlight = 4;
// Rasters this small are not timed: the fixed cost of a texture would skew the rate a pixel.
constexpr int timedPixels = 128 * 128;

// Frames a sprite's size stays put before it counts as at rest and gets a raster of its own.
constexpr std::uint64_t settleFrames = 10;
// Drawn frames a text's texture is kept after its last draw.
constexpr std::uint64_t textKeptFrames = 10;

// While a sprite's drawn size keeps changing (a scale tween) and it has no raster near that
// size, it is rasterised at heights on a ladder of 25 % steps and scaled down slightly when
// drawn, so the tween makes a handful of rasters instead of one per frame.
int ladderStep(float drawnHeight) {
    int h = 8;
    while (h < drawnHeight && h < 4096) h = static_cast<int>(std::ceil(h * 1.25f));
    return h;
}

// A raster of `art` `height` pixels tall, in the art's proportions.
RasterSize proportional(const SpriteData& art, int height) {
    return {std::max(1, static_cast<int>(
                            std::lround(float(art.width) * height / std::max(1, art.height)))),
            height};
}

// The key of the raster of vector art `art` of `size` among the kept textures.
std::string rasterKey(const SpriteData* art, RasterSize size) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(art)) + "/" +
           std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Writes into a growing byte buffer, so encoders need no temporary file.
std::size_t writeToVector(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(rw->hidden.unknown.data1);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}
int closeVectorRw(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

Color RgbImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::size_t i = (std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)) * 3;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, 1};
}

std::vector<std::uint8_t> encodeImage(const RgbImage& image, ImageFormat format, std::string& error,
                                      int jpegQuality) {
    const std::size_t size = std::size_t(image.width) * std::size_t(image.height) * 3;
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size) {
        error = "image has no pixels or the wrong number of bytes";
        return {};
    }
    std::vector<std::uint8_t> out;
    switch (format) {
        case ImageFormat::Raw:
            return image.pixels;
        case ImageFormat::Ppm: {
            const std::string header = "P6\n" + std::to_string(image.width) + " " +
                                       std::to_string(image.height) + "\n255\n";
            out.assign(header.begin(), header.end());
            out.insert(out.end(), image.pixels.begin(), image.pixels.end());
            return out;
        }
        case ImageFormat::Png:
            out = encodePng(image);
            if (out.empty()) error = "image encoder failed: deflate";
            return out;
        case ImageFormat::Jpeg:
            break;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 24,
        image.width * 3, SDL_PIXELFORMAT_RGB24);
    SDL_RWops* rw = SDL_AllocRW();
    if (!s || !rw) {
        error = SDL_GetError();
        if (s) SDL_FreeSurface(s);
        if (rw) SDL_FreeRW(rw);
        return {};
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->write = writeToVector;
    rw->close = closeVectorRw;
    rw->hidden.unknown.data1 = &out;
    const int rc = IMG_SaveJPG_RW(s, rw, 1, jpegQuality);
    SDL_FreeSurface(s);
    if (rc != 0 || out.empty()) {
        error = std::string("image encoder failed: ") + IMG_GetError();
        return {};
    }
    return out;
}

DrawContext::DrawContext(Renderer& renderer, DrawList& list, CameraView view, Vec2 outputSize)
    : renderer_(renderer), list_(list), view_(view), output_(outputSize) {}

Vec2 DrawContext::toPixels(Vec3 world) const {
    const Vec2 s = view_.toScreen(world);
    return {s.x, output_.y - s.y};
}

void DrawContext::drawSprite(const Sprite& sprite, Vec3 center, Vec2 size, float angleDegrees,
                             Color color, UvRect uv, bool flipX, bool flipY) {
    if (!sprite || !shows(*sprite.data(), color)) return;
    if (size.x < 0) flipX = !flipX;
    if (size.y < 0) flipY = !flipY;
    const float w = std::abs(size.x) * view_.pixelsPerUnit;
    const float h = std::abs(size.y) * view_.pixelsPerUnit;
    if (w < 0.5f || h < 0.5f) return;
    const Vec2 p = toPixels(center);
    const SDL_FRect dst{p.x - w / 2, p.y - h / 2, w, h};
    if (const auto& flat = sprite.data()->flatColor; flat && std::abs(angleDegrees) < 0.01f) {
        fillFlat(list_, dst, times(*flat, color));
        return;
    }
    const Vec2 full{w / std::max(uv.u1 - uv.u0, 1e-3f), h / std::max(uv.v1 - uv.v0, 1e-3f)};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    renderer_.copySprite(list_, sprite, full, uv, dst, color, -angleDegrees, flip);
}

void DrawContext::drawTriangles(const Sprite& sprite, std::span<const Vertex> vertices,
                                float pixelHeight) {
    if (sprite && !shows(*sprite.data(), {})) return;
    // Flat art is its colour: the triangles are drawn in it without a texture.
    const bool flat = sprite && sprite.data()->flatColor;
    const Color tone = flat ? *sprite.data()->flatColor : Color{};
    std::vector<SDL_Vertex> out;
    out.reserve(vertices.size());
    for (std::size_t i = 0; i + 3 <= vertices.size(); i += 3) {
        if (vertices[i].color.a <= 0 && vertices[i + 1].color.a <= 0 &&
            vertices[i + 2].color.a <= 0)
            continue;
        for (const Vertex& v : vertices.subspan(i, 3)) {
            const Vec2 p = toPixels(v.position);
            out.push_back({{p.x, p.y}, sdlColor(times(tone, v.color)), {v.uv.x, v.uv.y}});
        }
    }
    if (out.empty()) return;
    SDL_Texture* t = nullptr;
    if (sprite && !flat) {
        int tw = 0, th = 0;
        t = renderer_.spriteTexture(sprite, pixelHeight, tw, th);
    }
    list_.geometry(t, out);
}

void DrawContext::drawText(const Font& font, float pixelSize, std::string_view text, Vec3 center,
                           Vec2 size, TextAnchor anchor, Color color) {
    if (font.empty() || text.empty() || color.a <= 0 || pixelSize < 1) return;
    const float boxW = std::abs(size.x) * view_.pixelsPerUnit;
    const float boxH = std::abs(size.y) * view_.pixelsPerUnit;
    const Vec2 c = toPixels(center);
    renderer_.copyText(list_, font, static_cast<int>(pixelSize + 0.5f), text, anchor,
                       {c.x - boxW / 2, c.y - boxH / 2, boxW, boxH}, color);
}

void DrawContext::pushClip(ScreenRect screen) {
    if (!clips_.empty()) {
        const ScreenRect& o = clips_.back();
        const float x0 = std::max(o.x, screen.x), y0 = std::max(o.y, screen.y);
        const float x1 = std::min(o.x + o.width, screen.x + screen.width);
        const float y1 = std::min(o.y + o.height, screen.y + screen.height);
        screen = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(screen);
    applyClip();
}

void DrawContext::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void DrawContext::applyClip() {
    if (clips_.empty()) {
        list_.setClip(nullptr);
        return;
    }
    const ScreenRect& c = clips_.back();
    const int x0 = static_cast<int>(std::floor(c.x));
    const int y0 = static_cast<int>(std::floor(output_.y - (c.y + c.height)));
    const int x1 = static_cast<int>(std::ceil(c.x + c.width));
    const int y1 = static_cast<int>(std::ceil(output_.y - c.y));
    // SDL treats an empty clip as "no clip", so an empty one becomes one pixel off-screen.
    const SDL_Rect r =
        x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{-2, -2, 1, 1};
    list_.setClip(&r);
}

int WorldDrawable::sortingLayerIndex() const noexcept {
    for (std::size_t i = 0; i < std::size(layers); ++i)
        if (sortingLayerName == layers[i]) return static_cast<int>(i);
    return 0;
}

void WorldDrawable::validate(FieldContext& ctx) const {
    if (std::find(std::begin(layers), std::end(layers), sortingLayerName) == std::end(layers))
        ctx.error("unknown sorting layer \"" + sortingLayerName + "\" (Default_Layer, Drag_Layer)");
}

// A raster the worker made, until a frame has room to make its texture.
struct Renderer::MadeAhead {
    RasterCache::Made made;
};

Renderer::Renderer(SDL_Renderer* sdl, Vec2 screenSize, bool headless, SDL_Surface* canvas)
    : sdl_(sdl), screen_(screenSize), headless_(headless) {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    mapLargeBuffers();
    composer_ = std::make_unique<FrameComposer>(sdl_, canvas);
    // Fonts are opened here, so the font library must stay up until they are closed.
    ttfStarted_ = TTF_Init() == 0;
}

Renderer::~Renderer() {
    // Its worker may be making a raster: it finishes before anything of SDL goes.
    cache_.reset();
    for (const MadeAhead& m : madeAhead_) SDL_FreeSurface(m.made.raster.part);
    composer_.reset();
    for (auto& [key, t] : textures_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.pixels) SDL_FreeSurface(t.pixels);
    }
    for (const auto& [t, frame] : retired_) SDL_DestroyTexture(t);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
    if (release_) release_();
}

void Renderer::attach(Engine& engine) {
    engine_ = &engine;
    cache_ = std::make_unique<RasterCache>(engine.dataDir() / "cache" / "rasters");
    engine.addStage(FrameStage::Render, [this, &engine] { runGuiPass(engine); });
    if (!headless_)
        engine.addStage(FrameStage::Input,
                        [this] { frameBegan_ = std::chrono::steady_clock::now(); });
}

void Renderer::addOverlayPass(std::function<void(DrawContext&)> pass) {
    overlays_.push_back(std::move(pass));
}

void Renderer::addScreenPass(std::function<void(DrawContext&)> pass) {
    screenPasses_.push_back(std::move(pass));
}

void Renderer::runGuiPass(Engine& engine) {
    if (const std::string& scene = engine.scenes().activeSceneName(); scene != scene_) {
        dropLeftScene(scene);
        scene_ = scene;
        // Made ready and now on screen: nothing more is kept ahead for it.
        if (aheadScene_ == scene) aheadScene_.clear();
    }
    runPrefetch();
    const auto prefetched = std::chrono::steady_clock::now();
    guiCommands_.clear();
    gui_ = {};
    engine.world().runGUI();
    // Headless the frame is drawn only when a picture is asked for, from these commands.
    if (!headless_) {
        drawFrame();
        afterPrefetch_ = std::chrono::steady_clock::now() - prefetched;
        // A scene already making the next one ready (the loading screen) is about to leave.
        if (foreseen_ != std::pair(scene_, screen_.y) && aheadScene_.empty())
            foreseeSceneOnScreen();
    }
}

void Renderer::guiDrawTexture(ScreenRect rect, const Sprite& texture) {
    guiCommands_.push_back({rect, texture, gui_.color, gui_.depth});
}

void Renderer::drawWorld(DrawContext& ctx, DrawList& list, const Camera* camera) {
    const Color bg = camera ? camera->backgroundColor : Color{0, 0, 0, 1};
    // An opaque fill needs no blending, which the software renderer does pixel by pixel.
    const Vec2 out = ctx.outputSize();
    list.fill({0, 0, out.x, out.y}, {byteOf(bg.r), byteOf(bg.g), byteOf(bg.b), 255},
              SDL_BLENDMODE_NONE);

    struct Item {
        WorldDrawable* drawable;
        int layer, order;
    };
    std::vector<Item> items;
    auto collect = [&items](auto& self, const GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components())
            if (auto* d = dynamic_cast<WorldDrawable*>(c.get()); d && d->enabled())
                items.push_back({d, d->sortingLayerIndex(), d->sortingOrder});
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.child(i));
    };
    if (engine_)
        for (GameObject* root : engine_->world().roots()) collect(collect, *root);
    // Stable, so equal layer and order keep scene order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
    });
    for (const Item& i : items) i.drawable->draw(ctx);
    for (auto& pass : overlays_) pass(ctx);
}

void Renderer::drawFrame() {
    DrawList& list = composer_->begin(static_cast<int>(screen_.x), static_cast<int>(screen_.y));
    const CameraView view = screenView();
    // Only the letterbox bars need clearing; the picture is filled by the camera.
    if (view.viewport != ScreenRect{0, 0, screen_.x, screen_.y})
        list.fill({0, 0, screen_.x, screen_.y}, {0, 0, 0, 255}, SDL_BLENDMODE_NONE);
    DrawContext ctx(*this, list, view, screen_);
    ctx.pushClip(view.viewport);
    drawWorld(ctx, list, Camera::main());
    ctx.popClip();
    drawGui(list);
    if (!screenPasses_.empty()) {
        // One world unit is one screen pixel here.
        DrawContext screen(*this, list, CameraView{{0, 0, screen_.x, screen_.y}, screen_ * 0.5f, 1},
                           screen_);
        for (auto& pass : screenPasses_) pass(screen);
    }
    composer_->compose();
    freeRetired();
    ++framesDrawn_;
    evictUnused();
}

void Renderer::drawGui(DrawList& list) {
    std::stable_sort(guiCommands_.begin(), guiCommands_.end(),
                     [](const GuiCommand& a, const GuiCommand& b) { return a.depth > b.depth; });
    for (const GuiCommand& c : guiCommands_) {
        if (!c.texture || !shows(*c.texture.data(), c.color)) continue;
        const SDL_FRect dst{c.rect.x, screen_.y - c.rect.y - c.rect.height, c.rect.width,
                            c.rect.height};
        if (const auto& flat = c.texture.data()->flatColor) {
            fillFlat(list, dst, times(*flat, c.color));
            continue;
        }
        copySprite(list, c.texture, {c.rect.width, c.rect.height}, {}, dst, c.color, 0, 0);
    }
}

void Renderer::setFullRedraw(bool always) {
    composer_->setFullRedraw(always);
}

void Renderer::composeAgain() {
    composer_->recompose();
}

long long Renderer::lastRedrawnPixels() const {
    return composer_->lastRedrawn();
}

RgbImage Renderer::captureScreen() {
    drawFrame();
    return readScreen();
}

RgbImage Renderer::readScreen(RgbImage image) {
    image.width = static_cast<int>(screen_.x);
    image.height = static_cast<int>(screen_.y);
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height) * 3);
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(),
                             image.width * 3) != 0)
        return {};
    return image;
}

bool Renderer::screenshot(const std::filesystem::path& file, std::string& error) {
    if (!screenshots_) screenshots_ = std::make_unique<ImageWriter>(writeFileBytes);
    drawFrame();
    RgbImage image = readScreen(screenshots_->spare());
    if (image.pixels.empty()) {
        error = std::string("cannot read the screen: ") + SDL_GetError();
        return false;
    }
    screenshots_->write(std::move(image), ImageFormat::Png, file);
    return true;
}

bool Renderer::finishScreenshots(std::filesystem::path& file, std::string& error) {
    if (!screenshots_) return true;
    bool written = true;
    for (ImageWriter::Done& done : screenshots_->takeDone(true)) {
        if (done.error.empty() || !written) continue;
        written = false;
        file = std::move(done.file);
        error = std::move(done.error);
    }
    return written;
}

std::optional<RgbImage> Renderer::renderCamera(const Camera& camera, int width, int height,
                                               std::string& error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        error = "render target size " + std::to_string(width) + "x" + std::to_string(height) +
                " is out of range";
        return std::nullopt;
    }
    SDL_Texture* target =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target || SDL_SetRenderTarget(sdl_, target) != 0) {
        error = std::string("cannot make a render target: ") + SDL_GetError();
        if (target) SDL_DestroyTexture(target);
        return std::nullopt;
    }
    const Vec2 size{float(width), float(height)};
    DrawList list;
    list.clear(width, height, composer_->software());
    DrawContext ctx(*this, list, camera.view({0, 0, size.x, size.y}), size);
    drawWorld(ctx, list, &camera);
    list.draw(sdl_);
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    const bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(),
                                         width * 3) == 0;
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_DestroyTexture(target);
    if (!ok) {
        error = std::string("cannot read the render target: ") + SDL_GetError();
        return std::nullopt;
    }
    return image;
}

Renderer::CachedTexture* Renderer::artTexture(const Sprite& sprite, RasterSize drawn) {
    const SpriteData* data = sprite.data();
    if (!data) return nullptr;
    if (!data->vector) {
        const std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(data)) + "/0";
        if (auto it = textures_.find(key); it != textures_.end()) {
            if (it->second.owner.lock().get() == data) return useTexture(it->second);
            dropTexture(it);
        }
        return data->surface ? keepTexture(key, sprite.shared(), data->surface, true) : nullptr;
    }
    // Drawn at exactly its raster size a sprite takes the software renderer's fast unscaled
    // blit, so a sprite is rasterised at the size it shows unless it is being resized.
    // A raster made ahead counts as made at its first use, so a frame draws the same whether or
    // not the loading screen's worker was done with it.
    CachedTexture* ahead = vectorTexture(data, drawn);
    if (ahead && !ahead->madeAhead) return useTexture(*ahead);
    Miss& miss = lastMiss_[data];
    const std::uint64_t frame = std::max<std::uint64_t>(framesDrawn_, 1);
    if (miss.size != drawn) {
        if (miss.size.height != 0) miss.changed = frame;
        miss.size = drawn;
    }
    miss.frame = frame;
    const bool resizing = miss.changed != 0 && frame - miss.changed < settleFrames;
    if (!resizing) return ahead ? firstUse(*ahead, true) : makeRaster(sprite, drawn, true);
    // Being resized, it is drawn from the raster it has nearest its height, from a tenth
    // smaller to twice as large.
    const int exact = drawn.height;
    std::optional<RasterSize> nearest;
    for (const RasterSize size : rasterSizes_[data])
        if (const int h = size.height;
            h * 10 >= exact * 9 && h <= exact * 2 &&
            (!nearest || std::abs(h - exact) < std::abs(nearest->height - exact)))
            nearest = size;
    if (nearest)
        if (CachedTexture* kept = vectorTexture(data, *nearest)) return useTexture(*kept);
    const RasterSize step = proportional(*data, ladderStep(float(exact)));
    if (CachedTexture* kept = vectorTexture(data, step))
        return kept->madeAhead ? firstUse(*kept, false) : useTexture(*kept);
    return makeRaster(sprite, step, false);
}

SDL_Texture* Renderer::spriteTexture(const Sprite& sprite, float drawnPixelHeight, int& width,
                                     int& height) {
    // Triangles sample their texture wherever they lie: it is kept in the art's proportions.
    const SpriteData* art = sprite.data();
    if (!art) return nullptr;
    const float drawnWidth = drawnPixelHeight * float(art->width) / float(std::max(1, art->height));
    CachedTexture* entry = artTexture(sprite, drawnRasterSize(drawnWidth, drawnPixelHeight, false));
    if (!entry) return nullptr;
    width = entry->width;
    height = entry->height;
    return textureOf(*entry, true);
}

void Renderer::copySprite(DrawList& list, const Sprite& sprite, Vec2 fullSize, UvRect uv,
                          const SDL_FRect& dst, Color color, double angle, int flip) {
    // The software renderer copies at whole pixels, cut towards zero.
    const bool software = composer_->software();
    CachedTexture* entry = artTexture(sprite, drawnRasterSize(fullSize.x, fullSize.y, software));
    if (!entry) return;
    const int tw = entry->width, th = entry->height;
    const SDL_Rect src{static_cast<int>(uv.u0 * tw + 0.5f), static_cast<int>(uv.v0 * th + 0.5f),
                       std::max(1, static_cast<int>((uv.u1 - uv.u0) * tw + 0.5f)),
                       std::max(1, static_cast<int>((uv.v1 - uv.v0) * th + 0.5f))};
    const bool turned = std::abs(angle) >= 0.01 || flip != 0;
    const bool unscaled = software ? int(dst.w) == src.w && int(dst.h) == src.h
                                   : dst.w == float(src.w) && dst.h == float(src.h);
    if (turned || !unscaled) {
        // Scaled or turned, a part would be sampled by rounding of its own: the whole is drawn.
        SDL_Texture* whole = textureOf(*entry, true);
        if (!whole) return;
        if (turned)
            list.copyEx(whole, src, dst, sdlColor(color), angle, flip);
        else
            list.copy(whole, src, dst, sdlColor(color));
        return;
    }
    copyPart(list, *entry, src, dst, color);
}

void Renderer::copyPart(DrawList& list, CachedTexture& entry, const SDL_Rect& src,
                        const SDL_FRect& dst, Color color) {
    // Outside its part the whole is clear and draws nothing. The software renderer copies at
    // whole pixels, cut towards zero: the part is placed from the whole's cut position.
    SDL_Texture* t = textureOf(entry, false);
    const SDL_Rect part{entry.partX, entry.partY, entry.partWidth, entry.partHeight};
    SDL_Rect cut;
    if (!t || !SDL_IntersectRect(&src, &part, &cut)) return;
    const bool software = composer_->software();
    const float x = software ? float(int(dst.x)) : dst.x;
    const float y = software ? float(int(dst.y)) : dst.y;
    list.copy(t, {cut.x - part.x, cut.y - part.y, cut.w, cut.h},
              {x + float(cut.x - src.x), y + float(cut.y - src.y), float(cut.w), float(cut.h)},
              sdlColor(color));
}

SDL_Texture* Renderer::textureOf(CachedTexture& entry, bool whole) {
    const auto isWhole = [&entry] {
        return entry.partX == 0 && entry.partY == 0 && entry.partWidth == entry.width &&
               entry.partHeight == entry.height;
    };
    if (entry.pixels) {
        SDL_Surface* s = std::exchange(entry.pixels, nullptr);
        if (whole && !isWhole()) {
            s = wholeRaster({s, entry.partX, entry.partY, entry.width, entry.height});
            entry.partX = entry.partY = 0;
            entry.partWidth = entry.width;
            entry.partHeight = entry.height;
        }
        entry.texture = s ? newTexture(s, true) : nullptr;
        if (s) SDL_FreeSurface(s);
    }
    if (!whole || !entry.texture || isWhole()) return entry.texture;
    // A part drawn unscaled before and now scaled or turned: the whole is read again.
    const std::shared_ptr<const SpriteData> art = entry.owner.lock();
    if (!art) return nullptr;
    const auto [w, h] = entry.rasterSize;
    SDL_Surface* raster = cache_ ? cache_->raster(*art, w, h) : art->rasterize(w, h);
    SDL_Texture* t = raster ? newTexture(raster, true) : nullptr;
    if (raster) SDL_FreeSurface(raster);
    if (!t) return nullptr;
    // Drawn scaled or turned once, it will be again: the whole replaces the part, which this
    // frame's copies may still take from.
    retired_.emplace_back(entry.texture, framesDrawn_);
    entry.texture = t;
    entry.partX = entry.partY = 0;
    entry.partWidth = entry.width;
    entry.partHeight = entry.height;
    return t;
}

void Renderer::freeRetired() {
    std::erase_if(retired_, [this](const auto& retired) {
        if (retired.second >= framesDrawn_) return false;
        composer_->forget(retired.first);
        SDL_DestroyTexture(retired.first);
        return true;
    });
}

Renderer::CachedTexture* Renderer::vectorTexture(const SpriteData* data, RasterSize size) {
    const auto it = textures_.find(rasterKey(data, size));
    if (it == textures_.end()) return nullptr;
    // An address freed and reused by other art finds the old art's raster.
    if (it->second.owner.lock().get() != data) {
        dropTexture(it);
        return nullptr;
    }
    return &it->second;
}

Renderer::CachedTexture* Renderer::makeRaster(const Sprite& sprite, RasterSize size, bool atRest) {
    const SpriteData* data = sprite.data();
    const auto [w, h] = size;
    // On the software renderer a whole raster on disk is read straight into its texture's
    // pixels: a background is never held twice.
    SDL_Texture* filled = nullptr;
    SDL_Surface* view = nullptr;
    const auto into = [this, &filled, &view](int pw, int ph) -> SDL_Surface* {
        filled =
            SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
        view = filled ? lockedPixels(filled, pw, ph) : nullptr;
        return view;
    };
    ShownRaster raster =
        cache_ ? cache_->shown(*data, w, h, composer_->software() ? into : RasterCache::Into{})
               : shownPart(data->rasterize(w, h));
    if (filled && (!view || raster.part != view)) {
        // Not read into it (broken on disk, made again): the raster is copied as ever.
        if (view) SDL_FreeSurface(view);
        SDL_DestroyTexture(filled);
        filled = nullptr;
    }
    // A sprite being resized is drawn scaled: it keeps its rasters whole.
    if (!atRest) raster = ShownRaster{wholeRaster(raster), 0, 0, raster.width, raster.height};
    CachedTexture* entry = keepRaster(sprite.shared(), size, raster, filled);
    return entry ? firstUse(*entry, atRest) : nullptr;
}

Renderer::CachedTexture* Renderer::keepRaster(const std::shared_ptr<const SpriteData>& art,
                                              RasterSize size, ShownRaster raster,
                                              SDL_Texture* filled) {
    if (!raster.part) return nullptr;
    const std::string key = rasterKey(art.get(), size);
    CachedTexture* entry = nullptr;
    if (raster.whole()) {
        entry = keepTexture(key, art, raster.part, true, filled);
        SDL_FreeSurface(raster.part);
    } else {
        CachedTexture pending;
        pending.owner = art;
        pending.width = raster.width;
        pending.height = raster.height;
        pending.partX = raster.x;
        pending.partY = raster.y;
        pending.partWidth = raster.part->w;
        pending.partHeight = raster.part->h;
        pending.pixels = raster.part;
        entry = useTexture(textures_.emplace(key, std::move(pending)).first->second);
    }
    if (!entry) return nullptr;
    entry->art = art.get();
    entry->rasterSize = size;
    entry->madeAhead = true;
    return entry;
}

Renderer::CachedTexture* Renderer::firstUse(CachedTexture& entry, bool atRest) {
    entry.madeAhead = false;
    rasterSizes_[entry.art].push_back(entry.rasterSize);
    if (atRest && cache_ && engine_)
        cache_->noteDrawn(engine_->scenes().activeSceneName(), entry.art->reference,
                          entry.rasterSize);
    return useTexture(entry);
}

void Renderer::dropTexture(std::unordered_map<std::string, CachedTexture>::iterator it) {
    if (it->second.art) {
        auto sizes = rasterSizes_.find(it->second.art);
        if (sizes != rasterSizes_.end()) {
            std::erase(sizes->second, it->second.rasterSize);
            if (sizes->second.empty()) rasterSizes_.erase(sizes);
        }
    }
    if (it->second.texture) {
        composer_->forget(it->second.texture);
        SDL_DestroyTexture(it->second.texture);
    }
    if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
    textures_.erase(it);
}

void Renderer::prefetchScene(std::string_view scene) {
    // Headless runs that never drew (scripts, checks) would make art nobody sees.
    if (!cache_ || (headless_ && framesDrawn_ == 0)) return;
    // What the scene on screen has not handed the worker yet is not needed any more.
    prefetch_.clear();
    aheadScene_ = scene;
    cache_->saveIndex();
    std::vector<RasterCache::Drawn> art = cache_->drawnIn(scene);
    // A scene never drawn (a fresh data folder) is known by its file.
    if (Assets* assets = engine_ ? engine_->find<Assets>() : nullptr; art.empty() && assets)
        art = sceneArt(*assets, scene, screen_.y, composer_->software());
    for (RasterCache::Drawn& drawn : art)
        prefetch_.emplace_back(std::move(drawn.reference), drawn.size);
}

void Renderer::foreseeSceneOnScreen() {
    // At a new window size, what was asked for or made at the last one would never be drawn.
    if (foreseen_.first == scene_) {
        prefetch_.clear();
        for (auto it = textures_.begin(); it != textures_.end();) {
            const auto next = std::next(it);
            if (it->second.madeAhead && it->second.aheadFor.empty()) dropTexture(it);
            it = next;
        }
    }
    foreseen_ = {scene_, screen_.y};
    Assets* assets = engine_ ? engine_->find<Assets>() : nullptr;
    if (!cache_ || !assets) return;
    // After its first frame, a window makes the art the scene's file shows, or shows later, at
    // the window's own size: the index knows the sizes of the screens the scene was drawn on.
    for (RasterCache::Drawn& drawn : sceneArt(*assets, scene_, screen_.y, composer_->software()))
        prefetch_.emplace_back(std::move(drawn.reference), drawn.size);
}

void Renderer::finishPrefetch() {
    runPrefetch(false);
}

std::chrono::nanoseconds Renderer::prefetchShare(std::chrono::steady_clock::time_point now) const {
    // Headless frames always take the same share, so the art is ready after as many frames.
    if (headless_) return prefetchBudget;
    const auto left = frameAim - (now - frameBegan_) - afterPrefetch_;
    return std::clamp<std::chrono::nanoseconds>(left, std::chrono::nanoseconds::zero(),
                                                prefetchBudget);
}

void Renderer::runPrefetch(bool budgeted) {
    if (!cache_) return;
    const auto start = std::chrono::steady_clock::now();
    const auto until = budgeted ? start + prefetchShare(start) : start;
    const auto spent = [&start] { return std::chrono::steady_clock::now() - start; };
    const auto share = until - start;
    Assets* art = engine_ ? engine_->find<Assets>() : nullptr;
    const auto room = [&] {
        return !budgeted ||
               (spent() < share && (headless_ || cache_->aheadPending() < aheadInFlight));
    };
    // Reading the art (its file, its size) stays on this thread, a few each frame.
    while (!prefetch_.empty() && room()) {
        const auto [reference, size] = std::move(prefetch_.back());
        prefetch_.pop_back();
        std::string error;
        const Sprite sprite = art ? art->sprite(reference, error) : Sprite{};
        if (!sprite || !sprite.data()->vector) continue;
        // Art the next scene shares with this one is kept across the change.
        if (CachedTexture* kept = vectorTexture(sprite.data(), size)) {
            kept->aheadFor = aheadScene_;
            continue;
        }
        cache_->makeAhead(sprite.shared(), size);
    }
    if (!budgeted) {
        cache_->waitAhead();
        keepMadeAhead(false, until, false);
        return;
    }
    // What was made since the last frame comes first. Headless, the frame then waits out what is
    // left of its share, so the art is ready after as many frames however fast they come, and
    // keeps what fits in the rest; a window's frames come at the screen's pace and never wait.
    keepMadeAhead(true, until, true);
    if (!headless_) return;
    cache_->waitAhead(until - std::chrono::steady_clock::now());
    keepMadeAhead(true, until, false);
}

void Renderer::keepMadeAhead(bool budgeted, std::chrono::steady_clock::time_point until,
                             bool first) {
    for (RasterCache::Made& made : cache_->takeMade()) madeAhead_.push_back({std::move(made)});
    std::size_t taken = 0;
    for (; taken < madeAhead_.size(); ++taken) {
        RasterCache::Made& made = madeAhead_[taken].made;
        // Only a whole raster makes its texture now; a part waits as pixels for its first draw.
        const int pixels = made.raster.whole() ? made.raster.part->w * made.raster.part->h : 0;
        const auto cost = std::chrono::nanoseconds(std::llround(pixels * textureNsPerPixel_));
        const auto now = std::chrono::steady_clock::now();
        // Art too large for any share goes alone, at the start of a frame's share.
        const bool alone = first && taken == 0 && cost > prefetchBudget;
        if (budgeted && now + cost > until && !alone) break;
        // One drawn meanwhile at its size is dropped.
        if (vectorTexture(made.art.get(), made.size)) {
            SDL_FreeSurface(made.raster.part);
        } else if (CachedTexture* kept = keepRaster(made.art, made.size, made.raster)) {
            kept->aheadFor = aheadScene_;
            if (pixels >= timedPixels)
                textureNsPerPixel_ =
                    double((std::chrono::steady_clock::now() - now).count()) / pixels;
        }
        if (alone) {
            ++taken;
            break;
        }
    }
    madeAhead_.erase(madeAhead_.begin(), madeAhead_.begin() + std::ptrdiff_t(taken));
}

std::size_t Renderer::prefetchPending() const {
    return prefetch_.size() + madeAhead_.size() + (cache_ ? cache_->aheadPending() : 0);
}

Renderer::CachedTexture* Renderer::keepTexture(const std::string& key,
                                               std::weak_ptr<const SpriteData> owner,
                                               SDL_Surface* surface, bool smooth,
                                               SDL_Texture* filled) {
    SDL_Texture* t = newTexture(surface, smooth, filled);
    if (!t) return nullptr;
    CachedTexture entry;
    entry.owner = std::move(owner);
    entry.texture = t;
    entry.width = surface->w;
    entry.height = surface->h;
    entry.partWidth = surface->w;
    entry.partHeight = surface->h;
    auto it = textures_.emplace(key, std::move(entry));
    return useTexture(it.first->second);
}

SDL_Texture* Renderer::newTexture(SDL_Surface* surface, bool smooth, SDL_Texture* filled) {
    if (filled) SDL_UnlockTexture(filled);
    SDL_Texture* t = filled ? filled : readableTexture(sdl_, surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (smooth) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    noteOpaque(t, surface);
    return t;
}

Renderer::CachedTexture* Renderer::useTexture(CachedTexture& entry) {
    entry.lastUsed = framesDrawn_;
    return &entry;
}

TTF_Font* Renderer::openFont(const FontData& font, int pixelSize) {
    const std::string key = font.file.string() + "/" + std::to_string(pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(font.file.string().c_str(), pixelSize);
    if (f) fonts_.emplace(key, f);
    return f;
}

void Renderer::copyText(DrawList& list, const Font& font, int pixelSize, std::string_view text,
                        TextAnchor anchor, const SDL_FRect& box, Color color) {
    CachedTexture* entry = textEntry(font, pixelSize, text, int(box.w), anchor);
    if (!entry) return;
    const float tw = float(entry->width), th = float(entry->height);
    const int column = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    const float x = column == 0   ? box.x
                    : column == 1 ? box.x + (box.w - tw) / 2
                                  : box.x + box.w - tw;
    const float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - th) / 2 : box.y + box.h - th;
    copyPart(list, *entry, {0, 0, entry->width, entry->height}, {x, y, tw, th}, color);
}

Renderer::CachedTexture* Renderer::textEntry(const Font& font, int pixelSize, std::string_view text,
                                             int wrapWidth, TextAnchor anchor) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    const int column = static_cast<int>(anchor) % 3;
    const std::string key = "text/" + font.data()->file.string() + "/" + std::to_string(pixelSize) +
                            "/" + std::to_string(wrapWidth) + "/" + std::to_string(column) + "/" +
                            std::string(text);
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        TTF_Font* f = openFont(*font.data(), pixelSize);
        if (!f) return nullptr;
        TTF_SetFontWrappedAlign(f, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                 : TTF_WRAPPED_ALIGN_RIGHT);
        const std::string owned(text);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
            f, owned.c_str(), SDL_Color{255, 255, 255, 255}, std::max(0, wrapWidth));
        if (!s) return nullptr;
        // A line of text is as wide as its box: only its letters are kept (their clear pixels
        // are the text's colour at no alpha, which blends to nothing).
        const ShownRaster shown = shownPart(s, 0xff000000u);
        CachedTexture* kept = keepTexture(key, {}, shown.part, false);
        SDL_FreeSurface(shown.part);
        if (!kept) return nullptr;
        kept->width = shown.width;
        kept->height = shown.height;
        kept->partX = shown.x;
        kept->partY = shown.y;
        return kept;
    }
    return useTexture(it->second);
}

void Renderer::dropLeftScene(const std::string& scene) {
    // Two scenes' art is never kept together beyond what the loading screen makes ahead; what
    // the next scene turns out to draw after all comes back from the disk cache.
    for (auto it = textures_.begin(); it != textures_.end();) {
        const auto next = std::next(it);
        const std::string& ahead = it->second.aheadFor;
        if (ahead.empty() || (ahead != scene && ahead != aheadScene_)) dropTexture(it);
        it = next;
    }
    // Art the last scene drew at other sizes is not being resized here.
    lastMiss_.clear();
    // What the leaving scene freed goes back to the system before the next scene's art comes.
    releaseFreedMemory();
}

void Renderer::evictUnused() {
    std::erase_if(lastMiss_, [this](const auto& e) { return framesDrawn_ - e.second.frame > 600; });
    for (auto it = textures_.begin(); it != textures_.end();) {
        const auto next = std::next(it);
        const bool isText = it->first.starts_with("text/");
        const bool orphan = !isText && it->second.owner.expired();
        // Art made ahead waits for its first draw (a pick the player takes a while to make);
        // a scene change frees what no scene still needs. A text not drawn for a few frames has
        // most likely changed (a counter, the loading percentage: a loading screen kept a
        // hundred of them).
        const std::uint64_t kept = isText ? textKeptFrames : 600;
        const bool unused = !it->second.madeAhead && framesDrawn_ - it->second.lastUsed > kept;
        if (orphan || unused) dropTexture(it);
        it = next;
    }
}

Renderer* renderer() noexcept {
    Engine* e = Engine::currentOrNull();
    return e ? e->find<Renderer>() : nullptr;
}

void prefetchSceneArt(std::string_view scene) {
    if (Renderer* r = renderer()) r->prefetchScene(scene);
}

void finishSceneArt() {
    if (Renderer* r = renderer()) r->finishPrefetch();
}

}  // namespace platform
