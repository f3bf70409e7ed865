#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/Math.hpp"
#include "platform/scene/Reflection.hpp"

struct SDL_Surface;

namespace platform {

// One colour of the art swapped for another (palette substitution), as 0xRRGGBB.
struct ColorSwap {
    std::uint32_t from = 0, to = 0;
};

// A sprite reference as scene files write it: "sprites/spa/soap.svg", optionally followed by
// "?tint=RRGGBB[AA]" and/or "swap=RRGGBB:RRGGBB,..." joined with "&".
struct SpriteReference {
    std::string path;
    Color tint{};
    std::vector<ColorSwap> swaps;

    // Null reference text means "none"; false with `error` naming what is wrong.
    static bool parse(std::string_view text, SpriteReference& out, std::string& error);
};

// Loaded art. Vector art keeps its (palette-substituted) SVG source and is rasterised by the
// renderer at the size it is drawn; raster art and sprites made from pixels keep a surface.
struct SpriteData {
    // Limits of vector art: a raster of 4096 x 4096 is 64 MB, and the richest art of the game
    // has under a hundred shapes.
    static constexpr int maxSvgSide = 4096;
    static constexpr std::size_t maxSvgShapes = 1000;

    std::string reference;  // as written in the scene; empty for sprites made from pixels
    SpriteReference source;
    bool vector = false;
    std::string svg;
    // Of `svg`, so rasters kept on disk are known by the art they were made of.
    std::uint64_t contentHash = 0;
    // Art of one opaque colour over its whole area (tint applied) is drawn as a filled rectangle.
    std::optional<Color> flatColor;
    SDL_Surface* surface = nullptr;  // native size, ARGB8888, tint and swaps applied
    int width = 0, height = 0;       // native size in pixels
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};

    SpriteData() = default;
    SpriteData(const SpriteData&) = delete;
    SpriteData& operator=(const SpriteData&) = delete;
    ~SpriteData();

    // A raster of the art `width` x `height` pixels, tint and swaps applied; caller frees it.
    [[nodiscard]] SDL_Surface* rasterize(int width, int height) const;
};

// A sprite as components hold it: cheap to copy, empty for "none".
class Sprite {
  public:
    Sprite() = default;
    explicit Sprite(std::shared_ptr<const SpriteData> data) : data_(std::move(data)) {}

    // A sprite of 24-bit RGB pixels (rows top to bottom), e.g. a photo read from a camera.
    [[nodiscard]] static Sprite fromPixels(int width, int height,
                                           const std::vector<std::uint8_t>& rgb,
                                           float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});

    [[nodiscard]] bool empty() const noexcept { return !data_; }
    [[nodiscard]] explicit operator bool() const noexcept { return data_ != nullptr; }
    [[nodiscard]] const SpriteData* data() const noexcept { return data_.get(); }
    [[nodiscard]] const std::shared_ptr<const SpriteData>& shared() const noexcept { return data_; }
    // Native size in pixels and in world units.
    [[nodiscard]] Vec2 pixelSize() const noexcept;
    [[nodiscard]] Vec2 worldSize() const noexcept;
    [[nodiscard]] std::string reference() const { return data_ ? data_->reference : "none"; }

    friend bool operator==(const Sprite& a, const Sprite& b) noexcept { return a.data_ == b.data_; }

  private:
    std::shared_ptr<const SpriteData> data_;
};

struct FontData {
    std::string reference;
    std::filesystem::path file;
};

// A TrueType font; the renderer opens it at each pixel size it is drawn at.
class Font {
  public:
    Font() = default;
    explicit Font(std::shared_ptr<const FontData> data) : data_(std::move(data)) {}
    [[nodiscard]] bool empty() const noexcept { return !data_; }
    [[nodiscard]] const FontData* data() const noexcept { return data_.get(); }
    [[nodiscard]] std::string reference() const { return data_ ? data_->reference : "none"; }

  private:
    std::shared_ptr<const FontData> data_;
};

// The engine's asset cache: every sprite and font is read once per reference and kept for the
// session. Paths are relative to the asset folder and may not leave it.
class Assets {
  public:
    static constexpr std::string_view defaultFontPath = "fonts/Comfortaa-Regular.ttf";

    explicit Assets(std::filesystem::path root);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const noexcept { return root_; }

    // Empty sprite (and `error` naming the file and the problem) when it cannot be loaded.
    [[nodiscard]] Sprite sprite(std::string_view reference, std::string& error);
    [[nodiscard]] Font font(std::string_view reference, std::string& error);
    // Comfortaa Regular, which every text falls back on; the game does not start without it.
    [[nodiscard]] Font defaultFont();

  private:
    bool resolve(std::string_view relative, std::filesystem::path& out, std::string& error) const;

    std::filesystem::path root_;
    std::unordered_map<std::string, Sprite> sprites_;
    std::unordered_map<std::string, Font> fonts_;
    bool ttfStarted_ = false;
};

// The running engine's asset cache, or null when none is installed.
[[nodiscard]] Assets* assets() noexcept;

template <>
struct FieldTraits<Sprite> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string text(const Sprite& value) { return value.reference(); }
    static bool load(Sprite& out, const Json& json, FieldContext& ctx);
};

template <>
struct FieldTraits<Font> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string text(const Font& value) { return value.reference(); }
    static bool load(Font& out, const Json& json, FieldContext& ctx);
};

}  // namespace platform
