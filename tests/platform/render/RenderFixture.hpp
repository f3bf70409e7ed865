#pragma once

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Renderer.hpp"
#include "platform/sdl/SdlBackend.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {

// A headless SDL backend (dummy video driver, off-screen picture) on the test engine, reading
// the build's assets.
inline std::unique_ptr<SdlBackend> headlessBackend(Engine& engine, int width = 1920,
                                                   int height = 1080) {
    BackendOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    options.assetDir = GLOW_ASSET_DIR;
    std::string error;
    auto backend = SdlBackend::create(engine, options, error);
    if (!backend) ADD_FAILURE() << error;
    return backend;
}

// Decodes a PNG with SDL_image, the reader the game's own art goes through (nothing when it
// does not decode); takes `in` over.
inline RgbImage decodePng(SDL_RWops* in) {
    SDL_Surface* loaded = in ? IMG_Load_RW(in, 1) : nullptr;
    if (!loaded) return {};
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    RgbImage image{rgb->w, rgb->h, {}};
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        image.pixels.insert(image.pixels.end(), row, row + rgb->w * 3);
    }
    SDL_FreeSurface(rgb);
    return image;
}

// Reads a PNG file back into pixels, so a written file itself is checked.
inline RgbImage readPngFile(const std::filesystem::path& file) {
    return decodePng(SDL_RWFromFile(file.string().c_str(), "rb"));
}

inline RgbImage decodePngBytes(const std::vector<std::uint8_t>& bytes) {
    return decodePng(SDL_RWFromConstMem(bytes.data(), int(bytes.size())));
}

inline Sprite loadSprite(SdlBackend& backend, const std::string& reference) {
    std::string error;
    Sprite s = backend.assets().sprite(reference, error);
    if (s.empty()) ADD_FAILURE() << error;
    return s;
}

// Colours read back from 8-bit pixels match within a couple of steps.
inline ::testing::AssertionResult near(Color actual, Color expected, float tolerance = 3 / 255.0f) {
    const bool ok = std::abs(actual.r - expected.r) <= tolerance &&
                    std::abs(actual.g - expected.g) <= tolerance &&
                    std::abs(actual.b - expected.b) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ") expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

}  // namespace platform::test
