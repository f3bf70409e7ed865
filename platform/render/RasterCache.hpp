#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RasterSize.hpp"

struct SDL_Surface;

namespace platform {

struct SpriteData;

// A raster kept by the part of it that shows: every pixel outside `part` is clear (all zero), so
// the part copied where the whole would have gone draws the same picture. Layered art (a face's
// lips, shades and lenses on the full canvas of the girl) keeps a small part of a large raster.
struct ShownRaster {
    SDL_Surface* part = nullptr;  // null when the art cannot be rasterised; the caller frees it
    int x = 0, y = 0;             // where the part sits in the whole
    int width = 0, height = 0;    // the whole raster

    [[nodiscard]] bool whole() const noexcept;
};

// The part of `whole` (freed here) that shows, with a clear pixel kept around it so a scaled
// copy blends its edges as the whole would; art that shows over most of its raster stays whole.
// A pixel shows when any bit of `shows` is set in it: all of them for rasters, whose whole comes
// back exactly; the alpha bits for pictures whose clear pixels keep a colour (text).
[[nodiscard]] ShownRaster shownPart(SDL_Surface* whole, std::uint32_t shows = 0xffffffffu);
// The whole raster of `raster` (whose part is freed here): the part on clear pixels.
[[nodiscard]] SDL_Surface* wholeRaster(ShownRaster raster);

// Rasters of vector art kept on disk between runs (the data folder's `cache/rasters/`), one file
// per art text, tint and size (the part that shows and where it sits), so a second start
// rasterises nothing it drew before. A file is read
// only when its header names exactly the raster asked for and its pixels match their checksum;
// anything else (broken, foreign, from another build) is made again and rewritten. Files are
// written under a temporary name and renamed, and the oldest go once the folder passes
// `maxBytes`.
//
// It also remembers which rasters each scene drew (`scenes.txt`), so the loading screen can make
// the next scene's art before the scene shows, on a worker thread of its own (`makeAhead`).
class RasterCache {
  public:
    static constexpr std::uintmax_t maxBytes = std::uintmax_t(256) << 20;
    // Rasters a scene remembers at most; a scene draws well under a hundred.
    static constexpr std::size_t maxPerScene = 512;

    struct Drawn {
        std::string reference;
        RasterSize size;
        friend auto operator<=>(const Drawn&, const Drawn&) = default;
    };

    // An empty folder keeps nothing on disk (the rasters are still made).
    explicit RasterCache(std::filesystem::path folder);
    ~RasterCache();
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    // Where a raster read from disk whole is put: a surface of `width` x `height` ARGB8888 pixels
    // the caller owns (a texture's own), or null for one of the cache's.
    using Into = std::function<SDL_Surface*(int width, int height)>;
    // The part that shows of a `width` x `height` raster of vector art, read from disk or
    // rasterised (and then kept); no part when the art cannot be rasterised. A whole one read
    // from disk is read into what `into` gives, when it gives one.
    [[nodiscard]] ShownRaster shown(const SpriteData& art, int width, int height,
                                    const Into& into = {});
    // The same raster whole; null when the art cannot be rasterised. The caller frees it.
    [[nodiscard]] SDL_Surface* raster(const SpriteData& art, int width, int height);

    // Rasters made ahead are made one at a time on a worker thread, in the order asked, and taken
    // by the caller's thread when done; the caller frees their surfaces. One of `largeAhead`
    // bytes or more (a full-screen background) is left on disk once it is there, where the first
    // draw that needs it reads it: a loading screen holds no second scene's backgrounds.
    static constexpr std::size_t largeAhead = std::size_t(1) << 20;
    struct Made {
        std::shared_ptr<const SpriteData> art;
        RasterSize size;
        ShownRaster raster;
    };
    void makeAhead(std::shared_ptr<const SpriteData> art, RasterSize size);
    [[nodiscard]] std::vector<Made> takeMade();
    // Asked for and not yet taken.
    [[nodiscard]] std::size_t aheadPending() const;
    // Waits until every raster asked for is made, or at most `most`.
    void waitAhead();
    void waitAhead(std::chrono::nanoseconds most);

    // `scene` drew `reference` from a raster of `size`.
    void noteDrawn(std::string_view scene, std::string_view reference, RasterSize size);
    [[nodiscard]] std::vector<Drawn> drawnIn(std::string_view scene) const;
    // Writes the scenes' lists if they changed.
    void saveIndex();

    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }

  private:
    struct Header;
    [[nodiscard]] std::filesystem::path fileFor(const SpriteData& art, int width, int height) const;
    // The header of the stored raster of `art` at `width` x `height` when `in` holds one.
    [[nodiscard]] static bool readHeader(std::istream& in, std::uintmax_t fileSize,
                                         const SpriteData& art, int width, int height, Header& h);
    ShownRaster read(const std::filesystem::path& file, const SpriteData& art, int width,
                     int height, const Into& into = {}) const;
    // The bytes of the part a stored raster holds by its header, 0 when there is none.
    [[nodiscard]] std::size_t storedBytes(const std::filesystem::path& file, const SpriteData& art,
                                          int width, int height) const;
    // What the worker makes: the raster, or none when it is large and left on disk.
    ShownRaster ahead(const SpriteData& art, int width, int height);
    bool write(const std::filesystem::path& file, const SpriteData& art, int width, int height,
               const ShownRaster& r);
    void loadIndex();

    struct Worker;

    std::filesystem::path folder_;
    // Guards the folder's size, which both threads' writes change.
    std::mutex writing_;
    std::uintmax_t bytes_ = 0;
    std::map<std::string, std::vector<Drawn>, std::less<>> scenes_;
    bool indexChanged_ = false;
    std::unique_ptr<Worker> worker_;  // started at the first raster made ahead
};

}  // namespace platform
