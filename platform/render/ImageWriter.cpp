/*
 * Turns RGB images into PNG bytes and runs encoding and file writing on a worker thread, so the
 * caller only queues. Jobs pass from write() through jobs_ to work(), whose results wait in done_
 * until takeDone() collects them. One mutex guards the queues, the count and the spare image, and
 * is released while a job is encoded and written.
 */
#include "platform/render/ImageWriter.hpp"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

namespace platform {

namespace {

// Most significant byte first, as PNG stores integers: 258 gives 0, 0, 1, 2.
void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
              std::size_t size) {
    putBig32(out, std::uint32_t(size));
    // Taken after the length is written, so the CRC below leaves the length out.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putBig32(out, std::uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbImage& image) {
    const std::size_t rowBytes = std::size_t(image.width) * 3;
    const std::size_t height = std::size_t(image.height);
    // The row loop reads rowBytes * height bytes unchecked, so a buffer of another size is refused
    // here; an empty result means failure.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != rowBytes * height)
        return {};
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return {};
    // Room for the worst case, left uninitialised: a frame deflates to a small part of it.
    const std::size_t room = deflateBound(&z, uLong((rowBytes + 1) * height));
    const std::unique_ptr<std::uint8_t[]> deflated(new std::uint8_t[room]);
    z.next_out = deflated.get();
    z.avail_out = uInt(room);
    // One row at a time: its filter byte, then its bytes minus the ones above (Up).
    std::vector<std::uint8_t> row(rowBytes + 1);
    bool ok = true;
    for (std::size_t y = 0; y < height && ok; ++y) {
        const std::uint8_t* pixels = &image.pixels[y * rowBytes];
        // The first row has none above it, so it goes unfiltered (0); the others use Up (2).
        row[0] = y == 0 ? 0 : 2;
        if (y == 0)
            std::memcpy(&row[1], pixels, rowBytes);
        else {
            const std::uint8_t* above = pixels - rowBytes;
            // Differences wrap modulo 256: 3 below 5 is stored as 254, and a decoder adding 5 gets
            // 3 back.
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i + 1] = std::uint8_t(pixels[i] - above[i]);
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const bool last = y + 1 == height;
        const int rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        // Input must be used up on each call, because the next pass overwrites the same row
        // buffer.
        ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    }
    const std::size_t size = z.total_out;
    deflateEnd(&z);
    if (!ok) return {};

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature and chunk framing take 57 bytes: 8, then 25 for IHDR, 12 around the data and 12
    // for IEND.
    out.reserve(size + 64);
    std::vector<std::uint8_t> header;
    putBig32(header, std::uint32_t(image.width));
    putBig32(header, std::uint32_t(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, per-row filters, flat
    putChunk(out, "IHDR", header.data(), header.size());
    putChunk(out, "IDAT", deflated.get(), size);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

bool writeFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes, so an error that shows only then is still caught below, as is a failed
    // open.
    out.close();
    if (!out) {
        error = "cannot write \"" + file.string() + "\"";
        return false;
    }
    return true;
}

ImageWriter::ImageWriter(WriteFile write) : writeFile_(write), worker_([this] { work(); }) {}

// Jobs still queued are written before the join returns, since work() leaves only once the queue
// is empty.
ImageWriter::~ImageWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void ImageWriter::write(RgbImage image, ImageFormat format, std::filesystem::path file) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(image), format, std::move(file)});
        // Counts a job until takeDone() hands it over, not just until it is written.
        ++pending_;
    }
    wake_.notify_one();
}

RgbImage ImageWriter::spare() {
    std::lock_guard lock(mutex_);
    // The worker keeps finished images only after this first request, and just the latest one.
    keepSpare_ = true;
    return std::exchange(spare_, {});
}

std::size_t ImageWriter::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

std::vector<ImageWriter::Done> ImageWriter::takeDone(bool waitForAll) {
    std::vector<Done> done;
    std::unique_lock lock(mutex_);
    // With three jobs pending and one done, this sleeps until done_ holds three.
    if (waitForAll) finished_.wait(lock, [this] { return done_.size() == pending_; });
    done.swap(done_);
    pending_ -= done.size();
    return done;
}

void ImageWriter::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Waking to an empty queue means stopping_ is set.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // The size is copied now because the image may be moved into spare_ below.
        Done done{job.file, job.image.width, job.image.height, {}};
        const auto bytes = encodeImage(job.image, job.format, done.error);
        // No bytes means encoding failed: nothing is written, but the job is still reported, or a
        // wait for all would never end.
        if (!bytes.empty()) writeFile_(job.file, bytes, done.error);
        {
            std::lock_guard lock(mutex_);
            done_.push_back(std::move(done));
            if (keepSpare_) spare_ = std::move(job.image);
        }
        finished_.notify_one();
    }
}

}  // namespace platform
