/*
 * Keeps 16-bit samples on disk, one file per key, with the file named by a hash of that key.
 * Storing builds the whole entry in memory, hands it to replaceFile and then trims the folder;
 * finding reads the file back and checks its sizes, key and checksum before it copies out a
 * sample. Both directions rely on the one layout below, so a change to it must be made in both. A
 * failed read or write shows only as a miss.
 */
#include "platform/audio/SoundCache.hpp"

#include "platform/storage/Files.hpp"

#include <bit>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

namespace fs = std::filesystem;

// File layout: magic, key size (u32), sample count (u64), the key, the samples (16-bit), and a
// checksum (u64) of everything before it; numbers little-endian.
constexpr std::string_view magic = "GLOWSND1";
// With the 8-byte magic the header is 20 bytes, so the smallest possible entry, with its checksum,
// is 28.
constexpr std::size_t headerSize = magic.size() + 4 + 8;
constexpr std::size_t checksumSize = 8;

// FNV-1a over 64-bit words (the tail byte by byte): quick enough for a few megabytes at start-up,
// and a torn or flipped file does not pass it.
std::uint64_t checksum(std::string_view bytes) {
    constexpr std::uint64_t prime = 0x100000001b3ull;
    std::uint64_t h = 0xcbf29ce484222325ull;
    std::size_t i = 0;
    // Whole words first: 19 bytes are taken as two words and three single bytes.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * prime;
    }
    for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * prime;
    return h;
}

void putNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Does no bounds check, so callers must have tested the length. The cast to unsigned char stops a
// byte of 0x80 or more from being sign-extended over the higher bits.
std::uint64_t getNumber(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

std::optional<std::string> readWhole(const fs::path& file) {
    // Opened at the end, so that tellg gives the file's size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

}  // namespace

// Two keys with one hash share a file. The key stored inside tells them apart: the other key
// misses, and storing it replaces the entry.
fs::path SoundCache::fileFor(std::string_view key) const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string name;
    for (std::uint64_t h = checksum(key), i = 0; i < 16; ++i, h >>= 4)
        name.push_back(digits[h & 15]);
    return dir_ / (name + ".snd");
}

std::optional<std::vector<std::int16_t>> SoundCache::find(std::string_view key) const {
    const fs::path file = fileFor(key);
    const auto bytes = readWhole(file);
    // The length test comes first: it keeps the header reads in range and the subtraction for body
    // from wrapping.
    if (!bytes || bytes->size() < headerSize + checksumSize ||
        std::string_view(*bytes).substr(0, magic.size()) != magic)
        return std::nullopt;
    const std::string_view all(*bytes);
    const std::uint64_t keySize = getNumber(all, magic.size(), 4);
    const std::uint64_t count = getNumber(all, magic.size() + 4, 8);
    const std::size_t body = all.size() - headerSize - checksumSize;
    // keySize is tested first, so body - keySize cannot wrap. The count is compared with a halved
    // size because doubling a damaged count could overflow. For a body of 11 bytes and a key of 5,
    // only a count of 3 passes.
    if (keySize > body || count != (body - keySize) / 2 || (body - keySize) % 2 != 0)
        return std::nullopt;
    if (all.substr(headerSize, keySize) != key) return std::nullopt;
    const std::size_t sumAt = all.size() - checksumSize;
    if (checksum(all.substr(0, sumAt)) != getNumber(all, sumAt, 8)) return std::nullopt;

    std::vector<std::int16_t> samples(count);
    const char* from = all.data() + headerSize + keySize;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(samples.data(), from, count * 2);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = static_cast<std::int16_t>(getNumber(all, headerSize + keySize + 2 * i, 2));
    }
    // Used now: the last to go when the folder is trimmed.
    std::error_code ignored;
    fs::last_write_time(file, fs::file_time_type::clock::now(), ignored);
    return samples;
}

void SoundCache::store(std::string_view key, std::span<const std::int16_t> mono) const {
    if (mono.size_bytes() + key.size() > capacity_) return;
    std::string bytes(magic);
    putNumber(bytes, key.size(), 4);
    putNumber(bytes, mono.size(), 8);
    bytes.append(key);
    const std::size_t samplesAt = bytes.size();
    bytes.resize(samplesAt + mono.size_bytes());
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data() + samplesAt, mono.data(), mono.size_bytes());
    } else {
        for (std::size_t i = 0; i < mono.size(); ++i) {
            const auto s = static_cast<std::uint16_t>(mono[i]);
            bytes[samplesAt + 2 * i] = static_cast<char>(s & 0xFF);
            bytes[samplesAt + 2 * i + 1] = static_cast<char>(s >> 8);
        }
    }
    // The checksum is worked out before putNumber appends anything, so it does not cover itself.
    putNumber(bytes, checksum(bytes), 8);

    std::error_code ec;
    fs::create_directories(dir_, ec);
    const fs::path file = fileFor(key);
    if (!replaceFile(file, [&](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }))
        return;
    trimFolder(dir_, capacity_, {}, file);
}

}  // namespace platform
