#include "platform/storage/DataPath.hpp"

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

namespace {

constexpr const char* organisation = "GlowSalon";
constexpr const char* application = "GlowSalon";

// "/a/b/" and "/a/b" name the same folder; keep the form whose filename is the folder's name.
[[nodiscard]] std::filesystem::path folderName(std::filesystem::path dir) {
    dir = dir.lexically_normal();
    if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
    return dir;
}

}  // namespace

std::filesystem::path resolveDataPath(const std::optional<std::filesystem::path>& dataDirOption) {
    if (dataDirOption) {
        const std::filesystem::path& dir = *dataDirOption;
        if (dir.empty()) throw std::runtime_error("data folder: --data-dir is empty");
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        std::error_code statusError;
        if (!std::filesystem::is_directory(dir, statusError)) {
            const std::string reason = error         ? error.message()
                                       : statusError ? statusError.message()
                                                     : "a file of that name is in the way";
            throw std::runtime_error("data folder: cannot create '" + dir.string() +
                                     "': " + reason);
        }
        // Absolute, so that a later change of working folder cannot move the data.
        const std::filesystem::path absolute = std::filesystem::absolute(dir, error);
        return folderName(error ? dir : absolute);
    }

    // SDL creates the folder itself and needs no SDL_Init for this.
    const std::unique_ptr<char, decltype(&SDL_free)> prefPath(
        SDL_GetPrefPath(organisation, application), &SDL_free);
    if (!prefPath) {
        throw std::runtime_error(
            std::string("data folder: cannot create the per-user folder for ") + organisation +
            "/" + application + ": " + SDL_GetError());
    }
    return folderName(prefPath.get());
}

}  // namespace platform
