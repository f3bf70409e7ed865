#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/Math.hpp"

struct SDL_Window;
union SDL_Event;

namespace platform {

class Engine;
class Renderer;
class Assets;

struct BackendOptions {
    // No window: SDL's dummy video driver and an off-screen picture of `width` x `height`.
    bool headless = false;
    // Skip the hardware renderer (benchmarks, machines with a broken driver).
    bool softwareRenderer = false;
    std::string title = "Glow Salon";
    // Window size in screen points; headless, the picture size in pixels.
    int width = 1280, height = 720;
    // Folder of sprites and fonts; empty: the "assets" folder beside the executable.
    std::filesystem::path assetDir;
};

// The SDL2 side of a running game: the window (or the headless picture), its renderer, and the
// events it turns into engine input. Installs the Assets, Renderer and UI services into the
// engine; must not outlive it. See platform/sdl/README.md for the frame loop.
class SdlBackend {
  public:
    // Null with `error` saying why (no display, no renderer, missing asset folder).
    [[nodiscard]] static std::unique_ptr<SdlBackend> create(Engine& engine, BackendOptions options,
                                                            std::string& error);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Hands the events since the last call to the engine: the primary pointer (first finger or
    // the left mouse button), the back key (Escape, the device back key), window resizes, focus
    // and minimise (game time stops), and the quit request.
    void pollEvents();
    void handleEvent(const SDL_Event& event);
    // Shows the frame drawn by the render stage (nothing headless).
    void present();

    [[nodiscard]] bool quitRequested() const noexcept { return quit_; }
    [[nodiscard]] bool headless() const noexcept { return options_.headless; }
    [[nodiscard]] SDL_Window* window() const noexcept { return window_; }
    [[nodiscard]] Renderer& renderer() const noexcept { return *renderer_; }
    [[nodiscard]] Assets& assets() const noexcept { return *assets_; }

    // Told when the app goes to the background or comes back (audio pauses with it).
    void setFocusListener(std::function<void(bool focused)> listener) {
        focusListener_ = std::move(listener);
    }
    // The app loses focus or gets it back: game time stops or goes on, the focus listener hears
    // it and the trace gets a focus record. Window events and scripts both come through here.
    void setFocused(bool focused);

  private:
    SdlBackend(Engine& engine, BackendOptions options)
        : engine_(engine), options_(std::move(options)) {}
    // Window points (origin top-left) to screen pixels (origin bottom-left).
    [[nodiscard]] Vec2 toScreen(float x, float y) const;
    void refreshScreenSize();

    Engine& engine_;
    BackendOptions options_;
    SDL_Window* window_ = nullptr;
    Renderer* renderer_ = nullptr;
    Assets* assets_ = nullptr;
    bool quit_ = false;
    bool focused_ = true;
    long long finger_ = -1;  // the finger that is the primary pointer, -1 when none
    std::function<void(bool)> focusListener_;
};

}  // namespace platform
