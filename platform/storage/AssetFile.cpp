#include "platform/storage/AssetFile.hpp"

#include <SDL.h>

#include <array>

namespace platform {

AssetFile readAssetFile(const std::filesystem::path& file) {
    AssetFile out;
    // Only what is really on disk is checked here: a packed asset is no file to the file system.
    // A folder opens like a file and then fails every read, and a pipe would block the game.
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    if (kind == std::filesystem::file_type::directory) {
        out.error = "is a folder, not a file";
        return out;
    }
    if (kind != std::filesystem::file_type::regular &&
        kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::none) {
        out.error = "is not a regular file";
        return out;
    }
    SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!in) {
        out.error = kind == std::filesystem::file_type::not_found ? "no such file"
                                                                  : std::string(SDL_GetError());
        return out;
    }
    // The size is only a hint: the file may change while it is read.
    if (const Sint64 size = SDL_RWsize(in); size > 0) out.bytes.reserve(std::size_t(size));
    SDL_ClearError();
    std::array<char, 16 * 1024> chunk;
    for (std::size_t n; (n = SDL_RWread(in, chunk.data(), 1, chunk.size())) > 0;)
        out.bytes.append(chunk.data(), n);
    // A read returns 0 both at the end and on failure; only a failure leaves an error behind.
    if (const char* why = SDL_GetError(); *why) {
        out.error = std::string("cannot be read: ") + why;
        out.bytes.clear();
    }
    SDL_RWclose(in);
    return out;
}

bool isAssetFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto kind = std::filesystem::status(file, ec).type();
    if (kind == std::filesystem::file_type::regular) return true;
    if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::none)
        return false;
    SDL_RWops* in = SDL_RWFromFile(file.string().c_str(), "rb");
    if (in) SDL_RWclose(in);
    return in != nullptr;
}

}  // namespace platform
