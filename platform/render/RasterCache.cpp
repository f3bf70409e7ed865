/*
 * Keeps rasterised art on disk, cut down to the part that shows, so that it can be read back
 * instead of rasterised again. A request derives a file name from the art's hash, tint and size,
 * tries that file, and failing that rasterises, trims and stores the result. A worker thread does
 * the same for art queued by makeAhead(), and its results wait for takeMade(). The worker's mutex
 * guards the queue and results, and `writing_` guards the folder's byte count as files are
 * written. A text index of what each scene drew is loaded at construction and saved at
 * destruction; with an empty `folder_` nothing touches the disk.
 */
#include "platform/render/RasterCache.hpp"

#include "platform/storage/Files.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/render/Assets.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The last character is the format's revision: files of another are made again, never misread
// (2: the part that shows, and where it sits in the whole; 3: the checksum in four lanes).
constexpr std::array<char, 8> magic = {'G', 'L', 'O', 'W', 'R', 'A', 'S', '3'};
constexpr std::string_view rasterSuffix = ".argb";
constexpr std::string_view indexName = "scenes.txt";
// An index larger than this is not ours to read.
constexpr std::uintmax_t maxIndexBytes = 1 << 20;

}  // namespace

// Written and read as raw bytes, so the order and size of these fields are the file format: a
// change here needs a new revision in `magic`.
struct RasterCache::Header {
    std::array<char, 8> magic{};
    std::uint32_t width = 0, height = 0;  // as asked for
    std::uint64_t art = 0;
    // `reserved` fills the four bytes that would otherwise be padding before the 64-bit checksum,
    // so every byte written has a defined value.
    std::uint32_t tint = 0, reserved = 0;
    std::uint64_t pixels = 0;  // checksum of the part's rows
    // The whole as made (the rasteriser keeps the art's proportions within the size asked for)
    // and the part of it kept.
    std::uint32_t wholeWidth = 0, wholeHeight = 0;
    std::uint32_t partX = 0, partY = 0, partWidth = 0, partHeight = 0;
};

namespace {

// Null when SDL cannot make it; otherwise the caller owns the surface and frees it.
SDL_Surface* newRaster(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Copies a block of `width` x `rows` pixels between ARGB surfaces of any pitch.
void copyRows(const SDL_Surface& from, int fromX, int fromY, SDL_Surface& to, int toX, int toY,
              int width, int rows) {
    // Row by row, since a pitch may be larger than the row's pixels and differ between the two.
    // The block must lie inside both surfaces.
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<std::uint8_t*>(to.pixels) + std::ptrdiff_t(toY + y) * to.pitch +
                        std::ptrdiff_t(toX) * 4,
                    static_cast<const std::uint8_t*>(from.pixels) +
                        std::ptrdiff_t(fromY + y) * from.pitch + std::ptrdiff_t(fromX) * 4,
                    std::size_t(width) * 4);
}

// Goes into both the file name and the header. Channels are clamped and rounded to bytes: (1, 0.5,
// 0, 1) packs to 0xff8000ff.
std::uint32_t packedTint(const Color& c) {
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// A checksum of the pixel rows, so a damaged file is caught without costing what a raster
// costs: four words at a time in four lanes, since one chain of multiplies would wait on itself.
std::uint64_t checksum(const SDL_Surface& s) {
    // The multiply carries changes towards the high bits and the shift brings them back down, so
    // later words meet them everywhere.
    const auto mix = [](std::uint64_t h, std::uint64_t word) {
        h = (h ^ word) * 0x100000001b3ull;
        return h ^ (h >> 29);
    };
    const auto word = [](const std::uint8_t* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    // Stored checksums depend on these starting values and on `mix`; changing either makes every
    // existing file fail its check.
    std::uint64_t a = 0x9e3779b97f4a7c15ull, b = 0xc2b2ae3d27d4eb4full, c = 0x165667b19e3779f9ull,
                  d = 0x27d4eb2f165667c5ull;
    // Bytes of pixels, not the pitch: the same picture gives the same sum in surfaces with
    // different row padding.
    const std::size_t bytes = std::size_t(s.w) * 4;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s.pixels) + std::ptrdiff_t(y) * s.pitch;
        std::size_t i = 0;
        for (; i + 32 <= bytes; i += 32) {
            a = mix(a, word(row + i));
            b = mix(b, word(row + i + 8));
            c = mix(c, word(row + i + 16));
            d = mix(d, word(row + i + 24));
        }
        // What is left of a row goes into the first lane pixel by pixel: 10 pixels are 40 bytes,
        // one round of 32 and then two single pixels.
        for (; i + 4 <= bytes; i += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + i, 4);
            a = mix(a, pixel);
        }
    }
    return mix(mix(mix(a, b), c), d);
}

// Rasters made by other games sharing the folder, or left by a crash, go after this long.
constexpr auto staleTemporary = std::chrono::minutes(1);

bool isTemporary(const fs::path& file) {
    return file.filename().string().find(".tmp-") != std::string::npos;
}

// A raster's side written in the scenes' index; 0 when it is not one.
int sideOf(const std::string& text) {
    char* end = nullptr;
    const long side = std::strtol(text.c_str(), &end, 10);
    // strtol alone would accept leading spaces, a sign or trailing text, so the first character
    // and the end are tested too. A number too large for it comes back as the largest long and
    // fails the range.
    const bool digits = !text.empty() && text[0] >= '0' && text[0] <= '9' && *end == '\0';
    return digits && side >= 1 && side <= SpriteData::maxSvgSide ? int(side) : 0;
}

}  // namespace

// Cutting or rounding decides the size: 99.6 becomes 99 with `cutsToWhole` and 100 without.
// Anything below 1, or not a number, becomes 1.
RasterSize drawnRasterSize(float width, float height, bool cutsToWhole) noexcept {
    const auto side = [cutsToWhole](float v) {
        const float whole = cutsToWhole ? std::trunc(v) : std::round(v);
        // Limited while still a float, since converting a value beyond int's range would be
        // undefined.
        return whole >= 1 ? int(std::min(whole, float(SpriteData::maxSvgSide))) : 1;
    };
    return {side(width), side(height)};
}

bool ShownRaster::whole() const noexcept {
    return part && x == 0 && y == 0 && part->w == width && part->h == height;
}

// Takes over `whole`: the result holds either that surface or a smaller copy, with the original
// freed. A pixel counts as showing when it has any of the bits in `shows` set.
ShownRaster shownPart(SDL_Surface* whole, std::uint32_t shows) {
    if (!whole) return {};
    ShownRaster r{whole, 0, 0, whole->w, whole->h};
    // The scan reads each pixel as one 32-bit ARGB word, so other formats are passed on uncut.
    if (whole->format->format != SDL_PIXELFORMAT_ARGB8888) return r;
    int x0 = whole->w, y0 = whole->h, x1 = -1, y1 = -1;
    for (int y = 0; y < whole->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(whole->pixels) + std::ptrdiff_t(y) * whole->pitch);
        int first = 0;
        while (first < whole->w && (row[first] & shows) == 0) ++first;
        if (first == whole->w) continue;
        // Needs no lower bound: the row is known to have a showing pixel at `first`, where the
        // search stops at the latest.
        int last = whole->w - 1;
        while ((row[last] & shows) == 0) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        // Rows run downwards, so the first one that shows sets the top and each later one moves
        // the bottom.
        if (y1 < 0) y0 = y;
        y1 = y;
    }
    if (y1 < 0) x0 = y0 = x1 = y1 = 0;  // nothing shows: one clear pixel stands for it
    // One pixel more on each side, within the picture: columns 10 to 19 of 100 become 9 to 20, 12
    // wide.
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(whole->w - 1, x1 + 1);
    y1 = std::min(whole->h - 1, y1 + 1);
    // For a 100 x 100 picture, a part of 80 x 90 (7,200 pixels) is copied out, while 80 x 95
    // (7,600) is over three quarters and the whole is kept.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Under a quarter saved is not worth a second copy of the pixels.
    if (std::int64_t(w) * h * 4 > std::int64_t(whole->w) * whole->h * 3) return r;
    SDL_Surface* part = newRaster(w, h);
    // Without memory for the copy, the uncut surface still serves.
    if (!part) return r;
    copyRows(*whole, x0, y0, *part, 0, 0, w, h);
    SDL_FreeSurface(whole);
    return {part, x0, y0, r.width, r.height};
}

// Takes over the part's surface. A raster that is already whole comes back as it is; otherwise the
// part is freed even when the new surface cannot be made and the result is null.
SDL_Surface* wholeRaster(ShownRaster raster) {
    if (!raster.part || raster.whole()) return raster.part;
    SDL_Surface* whole = newRaster(raster.width, raster.height);
    if (whole) {
        // New surfaces are all zero: clear, as the pixels outside the part were.
        copyRows(*raster.part, 0, 0, *whole, raster.x, raster.y, raster.part->w, raster.part->h);
    }
    SDL_FreeSurface(raster.part);
    return whole;
}

// `mutex` guards all the fields but `thread`. A job moves from `jobs` through `busy` to `made`,
// and each step happens under the lock, so a waiter never finds it missing from all three while it
// is being worked on.
struct RasterCache::Worker {
    struct Job {
        // Shared, so the art outlives its other owners while its job waits or runs.
        std::shared_ptr<const SpriteData> art;
        RasterSize size;
    };
    mutable std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    // Surfaces here belong to the worker until takeMade() hands them over.
    std::vector<Made> made;
    std::size_t busy = 0;  // jobs taken off the queue and not yet made
    bool stopping = false;
    std::thread thread;

    void run(RasterCache& cache) {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Tested before the queue, so shutting down drops the jobs not yet begun.
            if (stopping) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            ++busy;
            // Rasterising and file access run unlocked, so other threads can queue jobs and take
            // results meanwhile.
            lock.unlock();
            const ShownRaster raster = cache.ahead(*job.art, job.size.width, job.size.height);
            lock.lock();
            --busy;
            // No part means that rasterising failed, or that the raster was large and stays in its
            // file.
            if (raster.part) made.push_back({std::move(job.art), job.size, raster});
            // Signalled after the result is listed, so whoever waited finds it in `made`.
            if (jobs.empty() && busy == 0) idle.notify_all();
        }
    }
};

RasterCache::RasterCache(fs::path folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_, ec)) {
        // An empty `folder_` is what switches storage off everywhere else; a folder that cannot be
        // made ends up the same way.
        folder_.clear();
        return;
    }
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        if (isTemporary(entry.path())) {
            // A younger temporary may still be in the middle of being written by another process,
            // so it is left alone.
            if (now - entry.last_write_time(ec) > staleTemporary) fs::remove(entry.path(), ec);
        } else if (entry.path().extension() == rasterSuffix) {
            bytes_ += entry.file_size(ec);
        }
    }
    loadIndex();
}

// The worker is joined first because it uses this cache's members.
RasterCache::~RasterCache() {
    if (worker_) {
        {
            const std::lock_guard lock(worker_->mutex);
            // Set under the lock: otherwise the worker could test it, miss the change and then
            // sleep through the notification.
            worker_->stopping = true;
        }
        worker_->wake.notify_one();
        worker_->thread.join();
        for (const Made& m : worker_->made) SDL_FreeSurface(m.raster.part);
    }
    saveIndex();
}

// `worker_` is created and tested without a lock, so this and the other calls about work ahead
// belong on one thread. Art that is missing or not vector is ignored.
void RasterCache::makeAhead(std::shared_ptr<const SpriteData> art, RasterSize size) {
    if (!art || !art->vector) return;
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
        // The thread holds plain pointers to the cache and the worker; the join in the destructor
        // keeps both valid for as long as it runs.
        worker_->thread = std::thread([this, w = worker_.get()] { w->run(*this); });
    }
    {
        const std::lock_guard lock(worker_->mutex);
        worker_->jobs.push_back({std::move(art), size});
    }
    worker_->wake.notify_one();
}

// Empties the list, and the caller now owns the surfaces and has to free them.
std::vector<RasterCache::Made> RasterCache::takeMade() {
    if (!worker_) return {};
    const std::lock_guard lock(worker_->mutex);
    return std::exchange(worker_->made, {});
}

// Waits for the jobs to be done, not for their results to be taken; those still come through
// takeMade().
void RasterCache::waitAhead() {
    if (!worker_) return;
    std::unique_lock lock(worker_->mutex);
    worker_->idle.wait(lock, [this] { return worker_->jobs.empty() && worker_->busy == 0; });
}

// Gives up after `most`, possibly with jobs left, and does not wait at all when that is zero or
// negative.
void RasterCache::waitAhead(std::chrono::nanoseconds most) {
    if (!worker_ || most <= std::chrono::nanoseconds::zero()) return;
    std::unique_lock lock(worker_->mutex);
    worker_->idle.wait_for(lock, most,
                           [this] { return worker_->jobs.empty() && worker_->busy == 0; });
}

std::size_t RasterCache::aheadPending() const {
    if (!worker_) return 0;
    const std::lock_guard lock(worker_->mutex);
    // Results not yet taken count too, so this can be above zero right after waitAhead().
    return worker_->jobs.size() + worker_->busy + worker_->made.size();
}

// A hash of 0x1f with an opaque white tint at 64 x 32 gives 000000000000001f-ffffffff-64x32.argb.
// Another tint or size is another file.
fs::path RasterCache::fileFor(const SpriteData& art, int width, int height) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%08x-%dx%d",
                  static_cast<unsigned long long>(art.contentHash), packedTint(art.source.tint),
                  width, height);
    return folder_ / (std::string(name) + std::string(rasterSuffix));
}

ShownRaster RasterCache::shown(const SpriteData& art, int width, int height, const Into& into) {
    if (folder_.empty()) return shownPart(art.rasterize(width, height));
    const fs::path file = fileFor(art, width, height);
    // A missing, mismatched or damaged file falls through to be made again and replaced.
    if (const ShownRaster kept = read(file, art, width, height, into); kept.part) return kept;
    const ShownRaster made = shownPart(art.rasterize(width, height));
    // The result of the write is ignored: a raster that could not be stored is still good to draw.
    if (made.part) write(file, art, width, height, made);
    return made;
}

SDL_Surface* RasterCache::raster(const SpriteData& art, int width, int height) {
    return wholeRaster(shown(art, width, height));
}

// Runs on the worker thread. Rasters of `largeAhead` bytes or more are left in their file and come
// back empty, so they do not pile up in memory; smaller ones are handed over.
ShownRaster RasterCache::ahead(const SpriteData& art, int width, int height) {
    if (folder_.empty()) return shown(art, width, height);
    const fs::path file = fileFor(art, width, height);
    // Its header is enough: a file broken since is made again by the draw that reads it.
    if (storedBytes(file, art, width, height) >= largeAhead) return {};
    if (const ShownRaster kept = read(file, art, width, height); kept.part) return kept;
    ShownRaster made = shownPart(art.rasterize(width, height));
    // Freed only once the file is written; if that failed, the pixels in memory are the only ones
    // and are returned whatever their size.
    if (made.part && write(file, art, width, height, made) &&
        std::size_t(made.part->w) * std::size_t(made.part->h) * 4 >= largeAhead) {
        SDL_FreeSurface(made.part);
        return {};
    }
    return made;
}

bool RasterCache::readHeader(std::istream& in, std::uintmax_t fileSize, const SpriteData& art,
                             int width, int height, Header& h) {
    // Offsets are compared before they are subtracted, so the unsigned differences cannot wrap.
    // The size must match exactly: a part of 12 x 10 needs the 64-byte header plus 480 bytes,
    // which rules out a truncated file before any surface is made.
    return fileSize >= sizeof h && in.read(reinterpret_cast<char*>(&h), sizeof h) &&
           h.magic == magic && h.width == std::uint32_t(width) &&
           h.height == std::uint32_t(height) && h.art == art.contentHash &&
           h.tint == packedTint(art.source.tint) &&
           // A whole larger than asked was made before rasters kept the size asked.
           h.wholeWidth <= std::uint32_t(std::min(width, SpriteData::maxSvgSide)) &&
           h.wholeHeight <= std::uint32_t(std::min(height, SpriteData::maxSvgSide)) &&
           h.partWidth >= 1 && h.partHeight >= 1 && h.partX <= h.wholeWidth &&
           h.partWidth <= h.wholeWidth - h.partX && h.partY <= h.wholeHeight &&
           h.partHeight <= h.wholeHeight - h.partY &&
           fileSize == sizeof h + std::uintmax_t(h.partWidth) * h.partHeight * 4;
}

// Counts the pixels without the header; 0 stands for a file that is missing or does not match. The
// checksum is not tested here.
std::size_t RasterCache::storedBytes(const fs::path& file, const SpriteData& art, int width,
                                     int height) const {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    Header h;
    if (ec || !readHeader(in, size, art, width, height, h)) return 0;
    return std::size_t(h.partWidth) * h.partHeight * 4;
}

ShownRaster RasterCache::read(const fs::path& file, const SpriteData& art, int width, int height,
                              const Into& into) const {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return {};
    std::ifstream in(file, std::ios::binary);
    Header h;
    if (!readHeader(in, size, art, width, height, h)) return {};
    const bool whole = h.partX == 0 && h.partY == 0 && h.partWidth == h.wholeWidth &&
                       h.partHeight == h.wholeHeight;
    // A surface from `into` is used just for a picture stored whole, as a part would not fill it.
    // When it offers none, a new one is made.
    SDL_Surface* given = whole && into ? into(int(h.partWidth), int(h.partHeight)) : nullptr;
    SDL_Surface* s = given ? given : newRaster(int(h.partWidth), int(h.partHeight));
    if (!s) return {};
    bool ok = true;
    for (int y = 0; y < s->h && ok; ++y)
        ok = bool(in.read(static_cast<char*>(s->pixels) + std::ptrdiff_t(y) * s->pitch,
                          std::streamsize(s->w) * 4));
    if (!ok || checksum(*s) != h.pixels) {
        // A surface that came from `into` stays with whoever provided it, though some of its
        // pixels may have been overwritten.
        if (!given) SDL_FreeSurface(s);
        return {};
    }
    return {s, int(h.partX), int(h.partY), int(h.wholeWidth), int(h.wholeHeight)};
}

bool RasterCache::write(const fs::path& file, const SpriteData& art, int width, int height,
                        const ShownRaster& r) {
    const SDL_Surface& s = *r.part;
    // Files have no field for a pixel format, so just the one they imply is stored.
    if (s.format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    Header h;
    h.magic = magic;
    h.width = std::uint32_t(width);
    h.height = std::uint32_t(height);
    h.wholeWidth = std::uint32_t(r.width);
    h.wholeHeight = std::uint32_t(r.height);
    h.art = art.contentHash;
    h.tint = packedTint(art.source.tint);
    h.pixels = checksum(s);
    h.partX = std::uint32_t(r.x);
    h.partY = std::uint32_t(r.y);
    h.partWidth = std::uint32_t(s.w);
    h.partHeight = std::uint32_t(s.h);
    const auto rows = [&](std::ostream& out) {
        // The rows follow the header without their pitch padding, which is what the exact size
        // test in readHeader() counts on.
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        for (int y = 0; y < s.h; ++y)
            out.write(static_cast<const char*>(s.pixels) + std::ptrdiff_t(y) * s.pitch,
                      std::streamsize(s.w) * 4);
    };
    // The worker and the drawing thread may both write, the same raster even: a rename replaces
    // a file whole, and the folder's size is kept under the lock (two writes of one raster at
    // once may count it twice, which the next trim, counting the folder afresh, puts right).
    std::error_code ec;
    const std::uintmax_t replaced = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    if (!replaceFile(file, rows)) return false;
    const std::lock_guard lock(writing_);
    // Replacing a file adds just the difference: 544 bytes over an old 544 leave the total as it
    // was.
    bytes_ += sizeof h + std::uintmax_t(s.w) * std::uintmax_t(s.h) * 4 - replaced;
    // Down to three quarters of the cap, so trimming is rare.
    if (bytes_ > maxBytes) bytes_ = trimFolder(folder_, maxBytes / 4 * 3, rasterSuffix);
    return true;
}

void RasterCache::noteDrawn(std::string_view scene, std::string_view reference, RasterSize size) {
    // The index is one entry a line, fields apart by tabs.
    if (folder_.empty() || scene.empty() || reference.empty() ||
        scene.find_first_of("\t\n\r") != std::string_view::npos ||
        reference.find_first_of("\t\n\r") != std::string_view::npos)
        return;
    auto it = scenes_.find(scene);
    if (it == scenes_.end()) it = scenes_.emplace(std::string(scene), std::vector<Drawn>{}).first;
    std::vector<Drawn>& drawn = it->second;
    Drawn entry{std::string(reference), size};
    // Each scene's list stays sorted, so a repeat is found by binary search and the order of
    // drawing does not alter the saved index.
    const auto at = std::lower_bound(drawn.begin(), drawn.end(), entry);
    if (at != drawn.end() && *at == entry) return;
    // A full list keeps what it has and ignores newcomers.
    if (drawn.size() >= maxPerScene) return;
    drawn.insert(at, std::move(entry));
    indexChanged_ = true;
}

// Returns a copy, so later calls to noteDrawn() do not disturb it; a scene not known gives an
// empty list.
std::vector<RasterCache::Drawn> RasterCache::drawnIn(std::string_view scene) const {
    const auto it = scenes_.find(scene);
    return it == scenes_.end() ? std::vector<Drawn>{} : it->second;
}

void RasterCache::loadIndex() {
    const fs::path file = folder_ / indexName;
    std::error_code ec;
    // A missing index sets `ec` and ends here too, leaving no scenes noted.
    if (fs::file_size(file, ec) > maxIndexBytes || ec) return;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // A line that is not "scene, reference, width x height" is skipped: the next save writes
    // it away.
    while (std::getline(in, line)) {
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        const std::string sizeText = line.substr(b + 1);
        const std::size_t x = sizeText.find('x');
        const int width = sideOf(sizeText.substr(0, x));
        // Without an "x" the height is 0 and the line is skipped; "640x480" splits into 640 and
        // 480.
        const int height = x == std::string::npos ? 0 : sideOf(sizeText.substr(x + 1));
        if (width == 0 || height == 0) continue;
        noteDrawn(std::string_view(line).substr(0, a),
                  std::string_view(line).substr(a + 1, b - a - 1), {width, height});
    }
    // noteDrawn() marked the index as changed for each line read, though it came from the file.
    indexChanged_ = false;
}

void RasterCache::saveIndex() {
    if (folder_.empty() || !indexChanged_) return;
    std::ostringstream text;
    for (const auto& [scene, drawn] : scenes_)
        for (const Drawn& d : drawn)
            text << scene << '\t' << d.reference << '\t' << d.size.width << 'x' << d.size.height
                 << '\n';
    // After a failed write the mark stays set, so another call would try again.
    if (!replaceFile(folder_ / indexName, [&](std::ostream& out) { out << text.str(); })) return;
    indexChanged_ = false;
}

}  // namespace platform
