/*
 * Saves photos through a queue and reports each result in a later frame. store() hands the picture
 * to writer_, which was built with writePhotoFile as its file function; reportDone(), hooked into
 * the Input stage, collects the results as log errors or trace records. photoStore() ties the
 * store to the running engine.
 */
#include "photo/PhotoStore.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Engine.hpp"
#include "platform/storage/Durable.hpp"

namespace {

// Reads errno, so call it straight after the failed system call, before close or unlink can change
// it.
std::string systemError(const char* what, const std::filesystem::path& file) {
    return std::string("cannot ") + what + " \"" + file.string() + "\": " + std::strerror(errno);
}

// The temporary name does not match the photo names the counter looks for.
std::filesystem::path temporaryName(const std::filesystem::path& file) {
    // "a.ppm" becomes ".a.ppm.part" in the same folder, which keeps the later rename within one
    // file system, where it replaces the name in one step.
    return file.parent_path() / ("." + file.filename().string() + ".part");
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    // One write may take fewer bytes than asked: if the first call takes 6 of 10, the next sends
    // the last 4. An interrupted call is repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += std::size_t(n);
    }
    return true;
}

}  // namespace

bool writePhotoFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
    const std::filesystem::path temp = temporaryName(file);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = systemError("create", temp);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok) error = systemError("write", temp);
    if (ok && !platform::syncFile(fd)) {
        error = systemError("flush", temp);
        ok = false;
    }
    // Closed even after a failed write, so the descriptor is not leaked; testing ok keeps the
    // first error.
    if (::close(fd) != 0 && ok) {
        error = systemError("close", temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = systemError("rename to", file);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk only with its folder.
    platform::syncFolder(file.parent_path());
    return true;
}

PhotoStore::PhotoStore(platform::Engine& engine, bool waitForFiles)
    : engine_(engine), waitForFiles_(waitForFiles) {
    engine_.addStage(platform::FrameStage::Input, [this] { reportDone(); });
}

void PhotoStore::store(platform::RgbImage image, platform::ImageFormat format,
                       std::filesystem::path file) {
    writer_.write(std::move(image), format, std::move(file));
}

std::size_t PhotoStore::pending() const {
    return writer_.pending();
}

void PhotoStore::reportDone() {
    for (const platform::ImageWriter::Done& d : writer_.takeDone(waitForFiles_)) {
        if (!d.error.empty()) {
            engine_.log().error("photo: " + d.error + "; the photo is not saved");
            continue;
        }
        engine_.trace().record(
            "photo", {{"file", d.file.string()}, {"width", d.width}, {"height", d.height}});
    }
}

PhotoStore& photoStore() {
    platform::Engine& engine = platform::Engine::current();
    if (PhotoStore* store = engine.find<PhotoStore>()) return *store;
    const platform::Renderer* renderer = platform::renderer();
    // With no renderer the store waits for its files, just as with a headless one.
    return engine.install(std::make_unique<PhotoStore>(engine, !renderer || renderer->headless()));
}
