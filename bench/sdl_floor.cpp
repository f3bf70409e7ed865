// The floor the game's frames are measured against: a bare SDL2 program on the game's headless
// set-up (SDL's dummy video driver, a software renderer on a 1920 x 1080 off-screen picture)
// that blits one full-screen texture and presents it, frame after frame.
//
//   sdl_floor [--frames N] [--spawned-at NS] [--out FILE]
//
// Prints (or writes to FILE) one JSON object: the start-up (from NS, the steady clock when the
// process was spawned, else from main, to the texture being ready), the first frame (to the
// first frame presented) and the draw time of every frame in milliseconds.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int width = 1920, height = 1080;

double msSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

int fail(const char* what) {
    std::fprintf(stderr, "sdl_floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    auto spawned = std::chrono::steady_clock::now();
    int frames = 300;
    const char* out = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--spawned-at") == 0) {
            spawned = std::chrono::steady_clock::time_point(
                std::chrono::nanoseconds(std::strtoll(argv[i + 1], nullptr, 10)));
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        } else {
            std::fprintf(stderr, "sdl_floor: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (frames < 1) {
        std::fprintf(stderr, "sdl_floor: --frames must be at least 1\n");
        return 2;
    }

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video");
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) return fail("off-screen picture");
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
    if (!renderer) return fail("software renderer");
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return fail("texture");
    // A gradient, so the blit copies real pixels.
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] = 0xff000000u |
                                                 std::uint32_t(x * 255 / width) << 16 |
                                                 std::uint32_t(y * 255 / height) << 8;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
    const double startUp = msSince(spawned);

    double firstFrame = 0;
    std::vector<double> draws;
    draws.reserve(std::size_t(frames));
    for (int f = 0; f < frames; ++f) {
        const auto begin = std::chrono::steady_clock::now();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        draws.push_back(msSince(begin));
        if (f == 0) firstFrame = msSince(spawned);
    }

    std::string json = "{\"startUpMs\":" + std::to_string(startUp) +
                       ",\"firstFrameMs\":" + std::to_string(firstFrame) + ",\"drawMs\":[";
    for (std::size_t i = 0; i < draws.size(); ++i)
        json += (i ? "," : "") + std::to_string(draws[i]);
    json += "]}\n";
    FILE* file = out ? std::fopen(out, "w") : stdout;
    if (!file) {
        std::fprintf(stderr, "sdl_floor: cannot write %s\n", out);
        return 1;
    }
    std::fputs(json.c_str(), file);
    if (out) std::fclose(file);

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
    SDL_Quit();
    return 0;
}
