#include "platform/storage/Files.hpp"

#include <system_error>

namespace platform {

namespace {

[[nodiscard]] bool isContinuationByte(char c) noexcept {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps over one character: a lead byte and its continuation bytes.
[[nodiscard]] std::size_t nextCharacter(std::string_view text, std::size_t at) noexcept {
    ++at;
    while (at < text.size() && isContinuationByte(text[at])) ++at;
    return at;
}

}  // namespace

bool createDirectory(const std::filesystem::path& dir) noexcept {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return std::filesystem::is_directory(dir, error);
}

int countFiles(const std::filesystem::path& dir, std::string_view pattern) noexcept {
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    const std::filesystem::directory_iterator end;
    int count = 0;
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
            n = starN = nextCharacter(name, starN);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace platform
