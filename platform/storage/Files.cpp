/*
 * Creates, counts, replaces and trims files in a folder, and matches names against wildcards.
 * countFiles hands the name of each regular file it meets to matchesWildcard, which moves through
 * UTF-8 text with the two small helpers. Nothing is remembered between calls except the counter
 * that numbers replaceFile's temporary files.
 */
#include "platform/storage/Files.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

namespace {

[[nodiscard]] bool isContinuationByte(char c) noexcept {
    // UTF-8 continuation bytes look like 10xxxxxx: 0xA9 & 0xC0 gives 0x80, while the lead byte
    // 0xC3 gives 0xC0.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps over one character: a lead byte and its continuation bytes.
[[nodiscard]] std::size_t nextCharacter(std::string_view text, std::size_t at) noexcept {
    // The first byte is skipped unchecked, so even malformed text moves the caller forward.
    ++at;
    while (at < text.size() && isContinuationByte(text[at])) ++at;
    return at;
}

}  // namespace

bool createDirectory(const std::filesystem::path& dir) noexcept {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Asks again because create_directories also returns false for a folder that was already
    // there.
    return std::filesystem::is_directory(dir, error);
}

int countFiles(const std::filesystem::path& dir, std::string_view pattern) noexcept {
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    const std::filesystem::directory_iterator end;
    int count = 0;
    // An error part way ends the loop, and the files counted so far are returned.
    for (; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (matchesWildcard(it->path().filename().string(), pattern)) ++count;
    }
    return count;
}

bool matchesWildcard(std::string_view name, std::string_view pattern) noexcept {
    // Greedy with one backtrack point: the last `*` only ever needs to swallow one more
    // character, so long names cannot make this blow up.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = nextCharacter(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            // For "aab" against "*ab", the star first takes nothing and 'b' fails on the second
            // 'a'; the star then takes one 'a' and the rest matches.
            n = starN = nextCharacter(name, starN);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool replaceFile(const std::filesystem::path& file,
                 const std::function<void(std::ostream&)>& write) {
    static std::atomic<unsigned> written{0};
    std::filesystem::path temporary = file;
    // The process id separates running games and the counter separates calls, so two writers never
    // share a temporary.
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++written);
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        write(out);
        // Closing flushes the buffer, so a full disk may show only here; the check must come after
        // it.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

std::uintmax_t trimFolder(const std::filesystem::path& dir, std::uintmax_t target,
                          std::string_view suffix, const std::filesystem::path& keep) {
    struct Entry {
        std::filesystem::file_time_type written;
        std::filesystem::path file;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
        std::error_code itemError;
        if (!item.is_regular_file(itemError) || !item.path().filename().string().ends_with(suffix))
            continue;
        const auto size = item.file_size(itemError);
        const auto written = item.last_write_time(itemError);
        if (itemError) continue;
        entries.push_back({written, item.path(), size});
        total += size;
    }
    if (total <= target) return total;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.written < b.written; });
    for (const Entry& e : entries) {
        if (total <= target) break;
        // A kept file, or one that cannot be removed, still counts, so the total may stay above
        // the target. With sizes 40, 30 and 50 from oldest to newest and a target of 80, only the
        // first goes.
        if (e.file != keep && std::filesystem::remove(e.file, ec)) total -= e.size;
    }
    return total;
}

}  // namespace platform
