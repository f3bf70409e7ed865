#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The persistent data folder (preferences, analytics log, photos): `--data-dir` when given,
// created with its parents if missing, otherwise SDL's per-user folder for the game. Throws
// std::runtime_error naming the folder when it cannot be created.
[[nodiscard]] std::filesystem::path resolveDataPath(
    const std::optional<std::filesystem::path>& dataDirOption);

}  // namespace platform
