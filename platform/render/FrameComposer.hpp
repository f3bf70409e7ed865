#pragma once

#include <SDL_render.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

union SDL_Event;
struct SDL_Surface;

namespace platform {

// Marks `texture`, made from `pixels`, as opaque when every pixel of it is, or all but a rim a
// few pixels wide: on the software renderer its plain copies whose drawn part is opaque are
// drawn unblended, and what lies under its opaque part is not drawn.
void noteOpaque(SDL_Texture* texture, const SDL_Surface* pixels);

// A texture of `pixels`; on the software renderer one whose pixels the composer can read (see
// FrameComposer), else SDL's own. Null when SDL cannot make it.
SDL_Texture* readableTexture(SDL_Renderer* sdl, SDL_Surface* pixels);
// The pixels of such a texture (or any streaming ARGB8888 one, `width` x `height`), locked, as a
// surface over them; null, and left unlocked, when SDL cannot. Free the surface, then unlock.
SDL_Surface* lockedPixels(SDL_Texture* texture, int width, int height);

// One draw of a frame as handed to SDL, kept so the next frame can tell what changed.
struct DrawCommand {
    enum class Kind : std::uint8_t { Fill, Copy, CopyEx, Geometry };
    Kind kind = Kind::Fill;
    std::uint8_t flip = 0;
    bool clipped = false;
    // Its texture was freed since it was recorded (see FrameComposer::forget).
    bool freed = false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color color{};  // a fill's colour, a texture's modulation
    SDL_Texture* texture = nullptr;
    SDL_Rect src{}, clip{};
    SDL_FRect dst{};
    double angle = 0;
    std::uint32_t firstVertex = 0, vertexCount = 0;
    // The pixels it may touch (inside its clip and the output).
    SDL_Rect bounds{};
};

// The draws of one frame in order, and their replay onto an SDL renderer.
class DrawList {
  public:
    // `snap`: the software renderer, which draws rectangles at whole pixels (cut towards zero),
    // so rectangles are kept as it draws them and a move within a pixel changes nothing.
    void clear(int width, int height, bool snap);
    // The clip of the draws that follow (null: none).
    void setClip(const SDL_Rect* clip);
    void fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend);
    void copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod);
    void copyEx(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod,
                double angle, int flip);
    void geometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices);

    // Draws every command from `first` on (to `end`), each in its own clip.
    void draw(SDL_Renderer* sdl, std::size_t first = 0, std::size_t end = SIZE_MAX) const;
    // Draws the commands that touch `area`, clipped to it.
    void draw(SDL_Renderer* sdl, const SDL_Rect& area) const;

    // The areas where this frame's picture can differ from `before`'s (a few rectangles).
    [[nodiscard]] std::vector<SDL_Rect> changedSince(const DrawList& before) const;
    // `area` grown until no command that pixels inside it depend on draws differently clipped
    // to it than drawn whole (scaled and turned copies and textured triangles round their
    // clipped part on their own).
    [[nodiscard]] SDL_Rect settle(SDL_Rect area) const;

    // Whether the first draw covers the whole output opaquely, so any part of the frame can be
    // drawn again from it.
    [[nodiscard]] bool opaqueBase() const;
    // Which draws touching `area` lie there wholly under a later opaque one (on an opaque base).
    [[nodiscard]] std::vector<bool> hiddenIn(const SDL_Rect& area) const;
    // The last draw that veils the whole output (a flat translucent fill, such as the screen
    // fader fading) over an opaque base, or 0 when there is none.
    [[nodiscard]] std::size_t veil() const;
    // The first `count` draws.
    [[nodiscard]] DrawList below(std::size_t count) const;
    [[nodiscard]] int width() const noexcept { return width_; }
    [[nodiscard]] int height() const noexcept { return height_; }

  private:
    friend class FrameComposer;
    void add(DrawCommand c, SDL_Rect reach);
    [[nodiscard]] SDL_FRect snapped(const SDL_FRect& r) const;
    [[nodiscard]] bool same(const DrawCommand& a, const DrawList& other,
                            const DrawCommand& b) const;
    // The pixels `c` paints over opaquely (empty: none).
    [[nodiscard]] SDL_Rect cover(const DrawCommand& c) const;
    // Whether copy `c`, drawn inside `clip`, draws only opaque pixels, so it needs no blending.
    [[nodiscard]] bool plain(const DrawCommand& c, const SDL_Rect& clip) const;
    // Draws `c` inside `clip` (set on `sdl`); `base`: on an opaque base.
    void run(SDL_Renderer* sdl, const DrawCommand& c, const SDL_Rect& clip, bool base) const;
    // A plain copy of noted art with soft or clear parts inside: its opaque pieces copied, the
    // others blended, clear ones left out (the same pixels). False when it is not one.
    bool drawPieces(SDL_Renderer* sdl, const DrawCommand& c, const SDL_Rect& clip) const;
    // A copy of art the composer can read at its own size, modulated or not, drawn onto the
    // canvas by the composer's own loops (`unblended`: known opaque), the same pixels as SDL's.
    // False when it is not one.
    bool drawOwn(SDL_Renderer* sdl, const DrawCommand& c, const SDL_Rect& clip,
                 bool unblended) const;

    std::vector<DrawCommand> commands_;
    std::vector<SDL_Vertex> vertices_;
    bool clipped_ = false;
    SDL_Rect clip_{};
    int width_ = 0, height_ = 0;
    bool snap_ = false;
    // The picture the list is drawn on when the composer may draw on it itself.
    SDL_Surface* canvas_ = nullptr;
};

// Each frame redraws only where its draws differ from the last frame's. The picture is kept in
// a full-screen target texture copied to the screen, or, on a picture of the game's own (the
// headless canvas), on the picture itself.
class FrameComposer {
  public:
    // `canvas`: the surface a software renderer without a window draws on. With it, unscaled
    // copies of art made by readableTexture are blended by the composer's own loops (SDL's
    // software renderer blends one pixel at a time: soft art costs it about four times as much,
    // modulated art ten times).
    explicit FrameComposer(SDL_Renderer* sdl, SDL_Surface* canvas = nullptr);
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    // The list to record this frame into, emptied for an output of `width` x `height`.
    DrawList& begin(int width, int height);
    // Whether the renderer is SDL's software one (see DrawList::clear).
    [[nodiscard]] bool software() const noexcept { return software_; }
    // Brings the target up to the recorded frame and copies it to the screen.
    void compose();
    // `texture` is freed: a new one may sit at its address, so the next frame draws again where
    // it (or a copy made from it) was drawn.
    void forget(SDL_Texture* texture);
    // For checks: every frame drawn whole.
    void setFullRedraw(bool always) noexcept { always_ = always; }
    // Composes the frame last composed again.
    void recompose();

    // What the last compose redrew, in pixels (the whole output for a full redraw).
    [[nodiscard]] long long lastRedrawn() const noexcept { return lastRedrawn_; }

  private:
    static int watch(void* self, SDL_Event* event);
    // Brings the picture up to the current list (made ready by compose).
    void redraw();
    // On the software renderer a scaled copy drawn clipped scales only its clipped part, and a
    // scaled copy costs a scaling every frame: copies it scales are drawn instead from the
    // texture scaled once to the drawn size, with the same pixels it would draw.
    void useScaled(DrawList& list);
    SDL_Texture* scaled(SDL_Texture* texture, const SDL_Rect& src, int width, int height);
    // The software renderer turns a picture anew at every turned copy (the menu's title: 5 ms a
    // frame): turned copies are drawn instead as plain copies of the picture turned once (see
    // TurnedPicture.hpp).
    void useTurned(DrawList& list);
    const std::vector<std::uint32_t>* pixelsOf(SDL_Texture* texture, const SDL_Rect& src);
    // SDL blends a copy it modulates (an item's half-clear backing) pixel by pixel through its
    // slowest path, about eight times a plain blend: a copy drawn with the same modulation two
    // frames running is drawn from the texture modulated once (within a step of SDL's rounding),
    // while one whose modulation keeps changing (a fade) is left to SDL. Not on the canvas,
    // where the composer's own loop draws modulated copies.
    void useTinted(DrawList& list);
    SDL_Texture* tinted(SDL_Texture* texture, const SDL_Rect& src, SDL_Color mod);
    // A blended texture `width` x `height` holding `src` of `texture` copied unblended under
    // `mod` (scaled to fit); null when the renderer cannot make it.
    SDL_Texture* bake(SDL_Texture* texture, const SDL_Rect& src, int width, int height,
                      SDL_Color mod);
    // On the canvas: `src` of a texture readableTexture made, scaled by SDL's own stretch (what
    // its software renderer runs for an unblended scaled copy) straight into a new such texture;
    // null when it cannot be.
    SDL_Texture* stretched(SDL_Texture* texture, const SDL_Rect& src, int width, int height);
    void dropUnused(bool all);
    // Frees the scaled, turned and tinted copies whose entry `drop` picks.
    template <class Pick>
    void dropKept(const Pick& drop);
    // SDL blends a translucent fill pixel by pixel (a fader over 1920 x 1080: 12 ms): a frame
    // veiled whole is veiled by a loop of the composer's own (the same pixels). On its canvas,
    // in place over what lies under the veil, drawn whole; else from the picture under the
    // veil, kept and drawn again only where what lies under the veil changed, read back a band
    // of rows at a time, veiled and copied into the output. Then what lies over the veil.
    // False when it cannot be.
    bool drawVeiled(const DrawList& now, std::size_t veil, SDL_Texture* output);
    void dropVeil();

    struct Kept {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    // By source texture, source rectangle and drawn size.
    std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, Kept> scaled_;
    // By source texture, source rectangle, drawn size, angle step, flip and the centre's place
    // within a pixel (in quarters).
    using TurnKey = std::tuple<SDL_Texture*, int, int, int, int, float, float, long, int, int, int>;
    std::map<TurnKey, Kept> turned_;
    // By source texture, source rectangle and modulation; and when each was last seen.
    using TintKey = std::tuple<SDL_Texture*, int, int, int, int, Uint8, Uint8, Uint8, Uint8>;
    std::map<TintKey, Kept> tinted_;
    std::map<TintKey, std::uint64_t> tintSeen_;
    // The pixels of turned sources, read back once.
    struct Pixels {
        std::vector<std::uint32_t> pixels;
        std::uint64_t lastUsed = 0;
    };
    std::map<std::tuple<SDL_Texture*, int, int, int, int>, Pixels> sources_;
    std::uint64_t frame_ = 0;

    SDL_Renderer* sdl_;
    SDL_Texture* target_ = nullptr;
    int width_ = 0, height_ = 0;
    bool software_ = false;
    // Drawing on a surface of the game's own, which keeps its pixels between frames, and that
    // surface when the composer may draw on it.
    bool ownPicture_ = false;
    SDL_Surface* canvas_ = nullptr;
    // The picture under the last veil drawn, the draws it holds, a band of it veiled on its way
    // to the output (a few rows: no second full-screen picture), and the frame a veil was last
    // drawn in.
    SDL_Texture* under_ = nullptr;
    SDL_Texture* band_ = nullptr;
    DrawList underList_;
    bool underValid_ = false;
    std::uint64_t veiledAt_ = 0;
    DrawList lists_[2];
    int current_ = 0;
    bool valid_ = false, always_ = false;
    long long lastRedrawn_ = 0;
    // Set by SDL's event watch when the device drops render targets' contents.
    std::atomic<bool> lost_{false};
};

}  // namespace platform
