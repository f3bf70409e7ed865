#pragma once

#include <filesystem>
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

}  // namespace platform
