#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Renderer.hpp"

namespace platform {

// A PNG of the picture (8-bit RGB, rows top first): every row Up-filtered, deflated at zlib's
// fastest level. Lossless like any PNG, and several times faster than a general encoder's
// per-row filter search on a full-screen frame. Empty for a picture without pixels.
[[nodiscard]] std::vector<std::uint8_t> encodePng(const RgbImage& image);

// Writes `bytes` as the whole of `file`; false with `error` naming the file when it cannot.
bool writeFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                    std::string& error);

// Encodes and writes pictures on a thread of its own, in the order they were handed over, so
// no frame waits for an encoder. The owner collects what finished with takeDone(); the writes
// still queued when it goes are finished first.
class ImageWriter {
  public:
    // Puts the encoded bytes under the file's name; false with `error` saying why.
    using WriteFile = bool (*)(const std::filesystem::path& file,
                               const std::vector<std::uint8_t>& bytes, std::string& error);
    struct Done {
        std::filesystem::path file;
        int width = 0, height = 0;
        std::string error;  // empty when the file is written
    };

    explicit ImageWriter(WriteFile write);
    ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    void write(RgbImage image, ImageFormat format, std::filesystem::path file);
    // A picture already written, to be filled again (its pixels as they were), or an empty one:
    // a frame that reads the screen back then skips clearing and mapping a fresh buffer. Once
    // asked, the writer keeps the last picture it wrote for the next ask.
    [[nodiscard]] RgbImage spare();
    // Pictures handed over and not yet taken back through takeDone().
    [[nodiscard]] std::size_t pending() const;
    // What finished since the last call, in order; with `waitForAll` every picture handed over
    // is finished first.
    std::vector<Done> takeDone(bool waitForAll);

  private:
    struct Job {
        RgbImage image;
        ImageFormat format;
        std::filesystem::path file;
    };

    void work();

    WriteFile writeFile_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    RgbImage spare_;  // the last picture written, kept once spares are asked for
    bool keepSpare_ = false;
    std::size_t pending_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
