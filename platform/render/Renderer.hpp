#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Drawable.hpp"
#include "platform/render/RasterSize.hpp"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

class DrawList;
class Engine;
class FrameComposer;
class ImageWriter;
class RasterCache;
struct ShownRaster;

// Pixels read back from a render, 24-bit RGB, rows top to bottom.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    // The colour at (x, y) in screen pixels (origin bottom-left), for tests and tools.
    [[nodiscard]] Color at(int x, int y) const;
};

// Image files from read-back pixels.
enum class ImageFormat { Raw, Jpeg, Png, Ppm };
// The file's bytes: PNG (encodePng), JPEG through SDL_image, raw RGB bytes, or PPM
// ("P6\n{w} {h}\n255\n" then the bytes). Empty with `error` set on failure.
[[nodiscard]] std::vector<std::uint8_t> encodeImage(const RgbImage& image, ImageFormat format,
                                                    std::string& error, int jpegQuality = 90);

// Draws the frame: the main camera's world (sprites, lines, particles by layer and order), the
// UI passes, then the immediate-mode GUI pass. Installed by the SDL backend over its SDL
// renderer; headless it draws only when a picture is asked for.
class Renderer {
  public:
    // `canvas`: the surface a headless software renderer draws on (see FrameComposer).
    Renderer(SDL_Renderer* sdl, Vec2 screenSize, bool headless, SDL_Surface* canvas = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Hooks the GUI pass and the frame draw into the engine's render stage.
    void attach(Engine& engine);
    // Run when the renderer goes, after its textures: frees the SDL renderer and its window, so
    // they live exactly as long as the engine service that draws with them.
    void setOutputRelease(std::function<void()> release) { release_ = std::move(release); }

    [[nodiscard]] Vec2 screenSize() const noexcept { return screen_; }
    void setScreenSize(Vec2 size) noexcept { screen_ = size; }
    [[nodiscard]] bool headless() const noexcept { return headless_; }
    [[nodiscard]] SDL_Renderer* sdl() const noexcept { return sdl_; }

    // Drawn after the world in every camera draw (screen and render targets): the UI canvases.
    void addOverlayPass(std::function<void(DrawContext&)> pass);
    // Drawn last on the screen output only, over the GUI pass, with positions in screen pixels
    // (origin bottom-left): the ad network's banner and full-screen ads.
    void addScreenPass(std::function<void(DrawContext&)> pass);

    // Draws the current frame to the screen output now (the GUI pass as last run). The frame is
    // kept in a full-screen texture and only the parts whose draws changed since the last frame
    // are drawn again (all of it after a resize or a lost device).
    void drawFrame();
    // For checks: every frame drawn whole (on), and the last frame composed again as the switch
    // says, so a frame drawn in parts can be set beside the same frame drawn whole.
    void setFullRedraw(bool always);
    void composeAgain();
    // The pixels the last frame drew again.
    [[nodiscard]] long long lastRedrawnPixels() const;
    // The screen as last drawn, not drawn again; into `image`'s pixel buffer when it has one.
    [[nodiscard]] RgbImage readScreen(RgbImage image = {});
    // Takes the current frame now (drawn first, so headless works too) and writes it as PNG on
    // a thread of its own; false with `error` when the screen cannot be read.
    bool screenshot(const std::filesystem::path& file, std::string& error);
    // Waits for every screenshot taken; false with the first file that could not be written
    // and why.
    bool finishScreenshots(std::filesystem::path& file, std::string& error);
    // The screen as it is now, drawn first.
    [[nodiscard]] RgbImage captureScreen();
    // Renders `camera` alone (world and UI, no GUI pass) into an off-screen texture of
    // `width` x `height` and reads it back.
    [[nodiscard]] std::optional<RgbImage> renderCamera(const Camera& camera, int width, int height,
                                                       std::string& error);

    // Immediate-mode GUI state, valid while the OnGUI pass runs.
    struct GuiState {
        Color color{};
        int depth = 0;
    };
    [[nodiscard]] GuiState& gui() noexcept { return gui_; }
    void guiDrawTexture(ScreenRect rect, const Sprite& texture);

    // The draw primitives' textures are made on first use and dropped when unused a while, and
    // at a scene change unless made ready for the scene that opens.
    //
    // Copies `uv` of `sprite`, whose whole would be drawn over `fullSize` pixels, to `dst`
    // (output pixels), turned by `angle` degrees clockwise and flipped by `flip`
    // (SDL_RendererFlip bits).
    void copySprite(DrawList& list, const Sprite& sprite, Vec2 fullSize, UvRect uv,
                    const SDL_FRect& dst, Color color, double angle, int flip);
    // The texture of `sprite`'s whole raster (for textured triangles).
    SDL_Texture* spriteTexture(const Sprite& sprite, float drawnPixelHeight, int& width,
                               int& height);
    // `text` inside `box` (output pixels), `pixelSize` high, wrapped to the box's width and
    // placed in it by `anchor`.
    void copyText(DrawList& list, const Font& font, int pixelSize, std::string_view text,
                  TextAnchor anchor, const SDL_FRect& box, Color color);

    [[nodiscard]] std::uint64_t framesDrawn() const noexcept { return framesDrawn_; }
    // Textures kept for the draws (rasters, art made ahead, text), for checks.
    [[nodiscard]] std::size_t texturesKept() const noexcept { return textures_.size(); }

    // Makes the rasters `scene` drew the last time it showed (this run or an earlier one), a few
    // each frame from the next, so the scene's first frame finds its art ready. Headless, only
    // once a frame was drawn.
    void prefetchScene(std::string_view scene);
    // Rasters asked for and not yet kept as textures.
    [[nodiscard]] std::size_t prefetchPending() const;
    // Makes what is left of them now, so the scene that opens next finds them whatever the
    // machine's speed.
    void finishPrefetch();

  private:
    struct GuiCommand {
        ScreenRect rect;
        Sprite texture;
        Color color;
        int depth;
    };
    struct CachedTexture {
        std::weak_ptr<const SpriteData> owner;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // the whole picture
        std::uint64_t lastUsed = 0;
        // For a raster of vector art: whose, and the size it was made at.
        const SpriteData* art = nullptr;
        RasterSize rasterSize;
        // Made ahead of its scene and not drawn yet: the draws do not know of it until then.
        bool madeAhead = false;
        // Of the whole, the texture holds only this part (rasters at rest of art that shows
        // over a small part of its canvas); everything outside it is clear.
        int partX = 0, partY = 0, partWidth = 0, partHeight = 0;
        // A part not drawn yet waits as pixels: its first draw makes the texture, of the part or,
        // drawn scaled or turned, of the whole, without reading the raster again.
        SDL_Surface* pixels = nullptr;
        // The scene it was made or kept ahead for: a scene change keeps it for that scene.
        std::string aheadFor;
    };

    void runGuiPass(Engine& engine);
    void drawWorld(DrawContext& ctx, DrawList& list, const Camera* camera);
    void drawGui(DrawList& list);
    void evictUnused();
    TTF_Font* openFont(const FontData& font, int pixelSize);
    // A blended texture of `surface` kept under `key` (null when it cannot be made); `smooth`
    // scales it linearly; `filled`, see newTexture.
    CachedTexture* keepTexture(const std::string& key, std::weak_ptr<const SpriteData> owner,
                               SDL_Surface* surface, bool smooth, SDL_Texture* filled = nullptr);
    // A kept texture, marked as used this frame.
    CachedTexture* useTexture(CachedTexture& entry);
    // The texture `sprite` is drawn from when it covers `drawn` pixels, or null.
    CachedTexture* artTexture(const Sprite& sprite, RasterSize drawn);
    // The texture of `text` (white, wrapped to `wrapWidth`, lines aligned by `anchor`), or null.
    CachedTexture* textEntry(const Font& font, int pixelSize, std::string_view text, int wrapWidth,
                             TextAnchor anchor);
    // Copies `src` (pixels of the whole) of `entry` to `dst` of the same size: its part lands
    // pixel for pixel where the whole would have put it.
    void copyPart(DrawList& list, CachedTexture& entry, const SDL_Rect& src, const SDL_FRect& dst,
                  Color color);
    // The texture of `entry` as a draw needs it: `whole` or as kept; null when it cannot be made.
    SDL_Texture* textureOf(CachedTexture& entry, bool whole);
    // A blended texture of `surface` (not freed here); `smooth` scales it linearly. `filled`: a
    // locked streaming texture whose pixels `surface` is (a raster read straight into it), made
    // the texture instead of a copy.
    SDL_Texture* newTexture(SDL_Surface* surface, bool smooth, SDL_Texture* filled = nullptr);
    // Frees textures replaced before the frame just composed.
    void freeRetired();
    // The kept raster of vector art `data` of `size`, or null.
    CachedTexture* vectorTexture(const SpriteData* data, RasterSize size);
    // Rasterises (or reads from the disk cache) `sprite` at `size` and keeps its texture;
    // `atRest` notes it as drawn by the scene on screen, for the next time that scene loads.
    CachedTexture* makeRaster(const Sprite& sprite, RasterSize size, bool atRest);
    // Keeps `raster` (freed here) as the texture of `art` at `size`, not yet drawn; `filled`,
    // see newTexture.
    CachedTexture* keepRaster(const std::shared_ptr<const SpriteData>& art, RasterSize size,
                              ShownRaster raster, SDL_Texture* filled = nullptr);
    // A kept raster drawn for the first time: from now on the draws know of it.
    CachedTexture* firstUse(CachedTexture& entry, bool atRest);
    void dropTexture(std::unordered_map<std::string, CachedTexture>::iterator it);
    // Once another scene is on screen: frees the textures of the one that left, but those
    // made or kept ahead for the scene on screen or for the one being made ready.
    void dropLeftScene(const std::string& scene);
    // Windowed, once a scene's first frame is drawn (and at each new window size): makes its art
    // at the window's size, what its file shows and what its components show later (picks).
    void foreseeSceneOnScreen();
    // `budgeted`: takes a frame's share of time at most; otherwise makes all that was asked.
    void runPrefetch(bool budgeted = true);
    // What the art making may take of this frame, from `now`.
    [[nodiscard]] std::chrono::nanoseconds prefetchShare(
        std::chrono::steady_clock::time_point now) const;
    // Turns rasters the worker made into textures while their making fits before `until` (all of
    // them when not `budgeted`); `first` lets one too large for any share go alone.
    void keepMadeAhead(bool budgeted, std::chrono::steady_clock::time_point until, bool first);

    SDL_Renderer* sdl_;
    Vec2 screen_;
    bool headless_;
    Engine* engine_ = nullptr;
    std::vector<std::function<void(DrawContext&)>> overlays_;
    std::vector<std::function<void(DrawContext&)>> screenPasses_;
    GuiState gui_;
    std::vector<GuiCommand> guiCommands_;
    std::unordered_map<std::string, CachedTexture> textures_;
    // Replaced textures and the frame they were replaced in: the composer keeps that frame's
    // draws (to compare the next frame with, or compose it again) until the next frame.
    std::vector<std::pair<SDL_Texture*, std::uint64_t>> retired_;
    std::unordered_map<std::string, TTF_Font*> fonts_;
    // When and at which size each vector sprite was last drawn at a size it had no raster of,
    // and when that size last changed: a change a few frames before means it is being
    // resized, slowly even (a pulse that grows a pixel every few frames).
    struct Miss {
        std::uint64_t frame = 0, changed = 0;
        RasterSize size;
    };
    std::unordered_map<const SpriteData*, Miss> lastMiss_;
    // The sizes of the kept rasters of each vector sprite.
    std::unordered_map<const SpriteData*, std::vector<RasterSize>> rasterSizes_;
    std::unique_ptr<RasterCache> cache_;
    std::unique_ptr<FrameComposer> composer_;
    std::unique_ptr<ImageWriter> screenshots_;  // started at the first screenshot
    std::vector<std::pair<std::string, RasterSize>> prefetch_;
    // Rasters the worker made that wait for a frame with room to become textures.
    struct MadeAhead;
    std::vector<MadeAhead> madeAhead_;
    // What making a texture of a raster takes a pixel, as last timed (a guess before the first).
    double textureNsPerPixel_ = 4;
    // Windowed: when the frame began, and what the frame took after its art making last time.
    std::chrono::steady_clock::time_point frameBegan_;
    std::chrono::nanoseconds afterPrefetch_{};
    std::string aheadScene_;  // the scene whose art was last asked for ahead
    std::string scene_;       // the scene on screen at the last frame
    // The scene on screen and the screen height its art was last foreseen at, windowed.
    std::pair<std::string, float> foreseen_;
    std::uint64_t framesDrawn_ = 0;
    std::function<void()> release_;
    bool ttfStarted_ = false;
};

// The running engine's renderer, or null (logic-only engines have none).
[[nodiscard]] Renderer* renderer() noexcept;

// The loading screen's call: makes `scene`'s art ready while the loading screen shows. Does
// nothing without a renderer.
void prefetchSceneArt(std::string_view scene);
// The scene change's call: waits for the art asked for to be made.
void finishSceneArt();

}  // namespace platform
