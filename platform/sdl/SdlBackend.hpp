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
    // Windowed: start in desktop fullscreen (F11 and Alt+Enter toggle it either way).
    bool fullscreen = false;
    // Folder of sprites and fonts (the app finds it: app/AssetFolder).
    std::filesystem::path assetDir;
};

// Why SdlBackend::create failed: windowed with no display to show the window on (SDL found
// none, or only its off-screen or dummy driver), or anything else.
enum class BackendFailure { NoDisplay, Other };

// The SDL2 side of a running game: the window (or the headless picture), its renderer, and the
// events it turns into engine input. Installs the Assets, Renderer and UI services into the
// engine; must not outlive it. See platform/sdl/README.md for the frame loop.
class SdlBackend {
  public:
    // Null with `error` saying why (no display, no renderer, missing asset folder) and, when
    // asked, `failure` telling a missing display apart.
    [[nodiscard]] static std::unique_ptr<SdlBackend> create(Engine& engine, BackendOptions options,
                                                            std::string& error,
                                                            BackendFailure* failure = nullptr);
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Hands the events since the last call to the engine: the primary pointer (first finger or
    // the left mouse button), the back key (Escape, the device back key), window resizes, focus
    // and minimise (game time stops), the fullscreen keys (F11, Alt+Enter) and the quit request.
    void pollEvents();
    void handleEvent(const SDL_Event& event);
    // The window is minimised, hidden or without focus, or the app is in the background, as its
    // window events last said: nothing to draw for, so the frame loop calls waitEvents instead
    // of running frames.
    [[nodiscard]] bool idle() const noexcept { return away_ != 0; }
    // Sleeps until an event comes, at most `timeoutMs`, and hands it on with any that follow; a
    // window uncovered meanwhile gets its last frame drawn again.
    void waitEvents(int timeoutMs);
    // Shows the frame drawn by the render stage (nothing headless).
    void present();

    [[nodiscard]] bool quitRequested() const noexcept { return quit_; }
    [[nodiscard]] bool headless() const noexcept { return options_.headless; }
    [[nodiscard]] SDL_Window* window() const noexcept { return window_; }
    // Desktop fullscreen (the window covers its display at the display's own resolution); the
    // picture stays letterboxed to 16:9. Nothing headless.
    [[nodiscard]] bool fullscreen() const;
    void setFullscreen(bool on);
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
    // Why the window is away (bits of Away); focus is lost while any holds.
    enum Away : unsigned { minimised = 1, hidden = 2, unfocused = 4, background = 8 };
    void setAway(Away reason, bool on);
    void handleWindowEvent(const SDL_Event& event);

    Engine& engine_;
    BackendOptions options_;
    SDL_Window* window_ = nullptr;
    Renderer* renderer_ = nullptr;
    Assets* assets_ = nullptr;
    bool quit_ = false;
    bool focused_ = true;
    unsigned away_ = 0;
    long long finger_ = -1;  // the finger that is the primary pointer, -1 when none
    std::function<void(bool)> focusListener_;
};

}  // namespace platform
