#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/ImageWriter.hpp"

namespace platform {
class Engine;
}

// Writes `bytes` to `file` so that the name never holds a half-written photo: the bytes go to a
// hidden temporary file beside it, are flushed to the disk, and only then take the real name.
// On failure nothing is left behind and `error` says what went wrong.
bool writePhotoFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

// Encodes and writes photos on a thread of its own, so no frame waits for the encoder. What
// finished is reported on the main thread at the start of a frame: a `photo` trace record for a
// file complete under its name, one error line for one that could not be written. An engine
// service; the writes still queued when the engine goes are finished first.
//
// Headless frames run on virtual time, faster than any encoder: there the frame after a photo
// waits for its file, so a scripted run and its trace come out the same every time.
class PhotoStore {
  public:
    PhotoStore(platform::Engine& engine, bool waitForFiles);
    PhotoStore(const PhotoStore&) = delete;
    PhotoStore& operator=(const PhotoStore&) = delete;

    void store(platform::RgbImage image, platform::ImageFormat format, std::filesystem::path file);
    // Photos handed over and not yet reported.
    [[nodiscard]] std::size_t pending() const;

  private:
    void reportDone();

    platform::Engine& engine_;
    bool waitForFiles_;
    platform::ImageWriter writer_{writePhotoFile};
};

// The running engine's photo store, installed at its first use.
[[nodiscard]] PhotoStore& photoStore();
