#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string_view>

namespace platform {

// Creates `dir` and any missing parents; true when it exists as a folder afterwards.
[[nodiscard]] bool createDirectory(const std::filesystem::path& dir) noexcept;

// Counts the regular files directly in `dir` (not in its subfolders) whose names match the
// wildcard `pattern`; a missing or unreadable folder counts 0.
[[nodiscard]] int countFiles(const std::filesystem::path& dir, std::string_view pattern) noexcept;

// Whole-name match with `*` (any run of characters, also none) and `?` (exactly one character,
// a whole UTF-8 sequence); every other character matches itself, case included.
[[nodiscard]] bool matchesWildcard(std::string_view name, std::string_view pattern) noexcept;

// Writes `file` whole or not at all: `write` fills a temporary file beside it (named `file` +
// ".tmp-" + what makes it unique to this process and call), which is then renamed over `file`.
// False, with the temporary gone, when either step fails. Nothing is flushed to the disk: for
// files that can be made again (caches).
[[nodiscard]] bool replaceFile(const std::filesystem::path& file,
                               const std::function<void(std::ostream&)>& write);

// Removes the least recently written regular files directly in `dir` whose names end in
// `suffix` (every file when empty), never `keep`, until those left total at most `target`
// bytes; returns that total.
std::uintmax_t trimFolder(const std::filesystem::path& dir, std::uintmax_t target,
                          std::string_view suffix = {}, const std::filesystem::path& keep = {});

}  // namespace platform
