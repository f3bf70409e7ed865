#pragma once

#include <filesystem>

namespace app {

// Where the game's assets are for a binary in `binaryDir`: the `assets` folder beside it (a build
// folder), else `installed` seen from it (an installed game's data folder). When neither is
// there, the one beside the binary, for the start-up error to name.
[[nodiscard]] std::filesystem::path findAssetFolder(const std::filesystem::path& binaryDir,
                                                    const std::filesystem::path& installed);

// The asset folder of the running binary, found from its real location (links resolved).
[[nodiscard]] std::filesystem::path assetFolder();

}  // namespace app
