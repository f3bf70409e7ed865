#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Rendered sound recipes kept on disk (a folder of the data folder), so a second start plays
// the menu music and the spa's sounds without synthesising them again.
//
// An entry is found by its key, the recipe's whole content with the sample format; a file whose
// key, size or checksum does not match is ignored and written anew. Entries are written under a
// temporary name and renamed into place, so a crash never leaves half an entry under a real
// name. The folder is kept under a size: the entries used longest ago go first.
class SoundCache {
  public:
    static constexpr std::uintmax_t defaultCapacity = 32u << 20;

    explicit SoundCache(std::filesystem::path dir, std::uintmax_t capacity = defaultCapacity)
        : dir_(std::move(dir)), capacity_(capacity) {}

    // Mono 16-bit samples stored under `key`, or nullopt.
    [[nodiscard]] std::optional<std::vector<std::int16_t>> find(std::string_view key) const;
    // Best effort: a folder that cannot be written only means no cache.
    void store(std::string_view key, std::span<const std::int16_t> mono) const;

    [[nodiscard]] std::filesystem::path fileFor(std::string_view key) const;

  private:
    std::filesystem::path dir_;
    std::uintmax_t capacity_;
};

}  // namespace platform
