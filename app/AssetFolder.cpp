/*
 * Locates the asset folder relative to the binary, not the working directory.
 */
#include "app/AssetFolder.hpp"

#include <SDL.h>

namespace app {

std::filesystem::path findAssetFolder(const std::filesystem::path& binaryDir,
                                      const std::filesystem::path& installed) {
    const std::filesystem::path beside = binaryDir / "assets";
    const std::filesystem::path share = (binaryDir / installed).lexically_normal();
    std::error_code ec;
    // The error_code overloads report a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(share, ec))
        return share;
    return beside;
}

std::filesystem::path assetFolder() {
    char* base = SDL_GetBasePath();
    // SDL may return null, which leaves an empty path and makes the result relative to the working
    // directory.
    const std::filesystem::path dir = base ? std::filesystem::path(base) : std::filesystem::path();
    SDL_free(base);
    return findAssetFolder(dir, GLOW_ASSETS_FROM_BINARY);
}

}  // namespace app
