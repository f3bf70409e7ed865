#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A whole asset file, or why it could not be read.
struct AssetFile {
    std::string bytes;
    std::string error;  // empty when the file was read

    [[nodiscard]] explicit operator bool() const noexcept { return error.empty(); }
};

// Reads `file` whole through SDL's file access, the one way to the art, scenes and sounds that
// works everywhere: a plain file on a desktop, a file packed into the app on a phone. An empty
// file reads as no bytes, which is no error here; its reader decides what that means.
[[nodiscard]] AssetFile readAssetFile(const std::filesystem::path& file);

// Whether `file` is an asset that readAssetFile can read: a regular file on disk, or, where
// nothing is on disk under that name, a file SDL opens (packed into the app on a phone).
[[nodiscard]] bool isAssetFile(const std::filesystem::path& file);

}  // namespace platform
