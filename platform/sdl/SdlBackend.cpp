/*
 * Brings up SDL video with a window or an off-screen picture, hooks its renderer into the engine,
 * and translates SDL events into pointer, back key, focus and quit input. create() does all the
 * setup and undoes its SDL part when a step fails. Afterwards pollEvents() or waitEvents() feeds
 * handleEvent(), which passes window events on to handleWindowEvent(). Reasons for being away
 * gather as bits in away_, and setFocused() runs when the first one appears or the last one
 * clears. Pointer positions are converted to screen pixels with y up before the engine gets them.
 */
#include "platform/sdl/SdlBackend.hpp"

#include <SDL.h>

#include <string_view>

#include "platform/Engine.hpp"
#include "platform/render/Assets.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/ui/UiSystem.hpp"

namespace platform {

namespace {
// SDL's video drivers that show no window: SDL falls back to them when no display answers.
bool showsNoWindow(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

std::string noDisplay(const std::string& why) {
    return "no display reachable (" + why + "); run with --headless to play without a window";
}

// KMOD_ALT matches either Alt key, and both the main and the keypad Enter count.
bool fullscreenKey(const SDL_Keysym& key) {
    return key.sym == SDLK_F11 ||
           ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT));
}
}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::create(Engine& engine, BackendOptions options,
                                               std::string& error, BackendFailure* failure) {
    // Preset, so that only the display failures below need to change it. It also reads Other after
    // a success, so it has meaning only when null is returned.
    if (failure) *failure = BackendFailure::Other;
    if (options.width <= 0 || options.height <= 0) {
        error = "window size must be positive";
        return nullptr;
    }
    // With an error code is_directory does not throw; a path that cannot be examined is reported
    // as a missing folder too.
    std::error_code ec;
    if (!std::filesystem::is_directory(options.assetDir, ec)) {
        error = "asset folder \"" + options.assetDir.string() + "\" does not exist";
        return nullptr;
    }
    // One primary pointer: SDL must not turn touches into mouse events or the reverse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back button then arrives as an SDLK_AC_BACK key event, which handleEvent() passes
    // to the engine.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // SDL picks its video driver during the init call below, so this hint has to be set before it.
    if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!options.headless && failure) *failure = BackendFailure::NoDisplay;
        error = options.headless ? std::string("cannot start SDL video: ") + SDL_GetError()
                                 : noDisplay(std::string("SDL: ") + SDL_GetError());
        return nullptr;
    }
    // Without a display SDL may still start on a driver that draws nowhere: a window there would
    // run unseen and unreachable.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !options.headless && driver && showsNoWindow(driver)) {
        if (failure) *failure = BackendFailure::NoDisplay;
        error = noDisplay("SDL video driver \"" + std::string(driver) + "\"");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }

    // The constructor is private, which rules out make_unique. It receives a copy of the options,
    // as the code below still reads them.
    std::unique_ptr<SdlBackend> backend(new SdlBackend(engine, options));
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* canvas = nullptr;
    if (options.headless) {
        // Headless, the software renderer draws straight into this surface, so the surface must
        // outlive the renderer.
        canvas = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                SDL_PIXELFORMAT_ARGB8888);
        sdl = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    } else {
        backend->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        if (backend->window_) {
            // On X11 the software renderer's picture goes to the window as it is (shared
            // memory), not through a second renderer on GL, which without a graphics driver is
            // software too and costs a copy and a draw of the whole window per frame.
            if (const char* driver = SDL_GetCurrentVideoDriver();
                driver && driver == std::string_view("x11"))
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            if (!options.softwareRenderer)
                sdl = SDL_CreateRenderer(backend->window_, -1,
                                         SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            // Reached when software was asked for and also when the accelerated renderer could not
            // be made.
            if (!sdl) sdl = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    // No renderer exists here and nothing has been installed in the engine, so only the window or
    // surface and the SDL subsystems need undoing. The error text is read first because later SDL
    // calls may replace it.
    if (!sdl) {
        error = std::string(options.headless ? "cannot make the off-screen picture: "
                                             : "cannot open a window: ") +
                SDL_GetError();
        if (backend->window_) SDL_DestroyWindow(backend->window_);
        if (canvas) SDL_FreeSurface(canvas);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }

    backend->assets_ = &engine.install(std::make_unique<Assets>(options.assetDir));
    Renderer& renderer = engine.install(std::make_unique<Renderer>(
        sdl, Vec2{float(options.width), float(options.height)}, options.headless, canvas));
    SDL_Window* window = backend->window_;
    // The handles are captured by value, so the release does not depend on the backend object. The
    // renderer goes before the window or surface it draws to, and the subsystems go last.
    renderer.setOutputRelease([sdl, window, canvas] {
        SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (canvas) SDL_FreeSurface(canvas);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    });
    renderer.attach(engine);
    backend->renderer_ = &renderer;
    installUi(engine);
    // Making the renderer may hide and show the new window again: that is no player leaving.
    SDL_PumpEvents();
    // Pumping first brings the pending events into the queue, so the flush can drop them; left
    // there, a hide event would set an away bit and suspend the clock. Size events are dropped as
    // well, hence the explicit refresh that follows.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    backend->refreshScreenSize();
    return backend;
}

SdlBackend::~SdlBackend() = default;

void SdlBackend::refreshScreenSize() {
    // Headless, the screen keeps the size given to the Renderer in create().
    if (!window_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_->sdl(), &w, &h) == 0 && w > 0 && h > 0)
        renderer_->setScreenSize({float(w), float(h)});
}

// With a 1280 x 720 window and a 2560 x 1440 screen both scales are 2, so the point (100, 50)
// becomes (200, 1440 - 100) = (200, 1340). Without a window the sizes stay 0 and both scales are
// 1.
Vec2 SdlBackend::toScreen(float x, float y) const {
    const Vec2 screen = renderer_->screenSize();
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    // Window points to drawable pixels (they differ on high-DPI screens), then y up.
    const float sx = w > 0 ? screen.x / float(w) : 1.0f;
    const float sy = h > 0 ? screen.y / float(h) : 1.0f;
    return {x * sx, screen.y - y * sy};
}

// Repeating the current state does nothing, so the clock, trace and listener see changes only. A
// direct call leaves away_ alone and therefore does not alter idle().
void SdlBackend::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    engine_.clock().setSuspended(!focused);
    engine_.trace().record("focus", {{"state", focused ? "back" : "lost"}});
    if (focusListener_) focusListener_(focused);
}

bool SdlBackend::fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this test
    // recognises desktop fullscreen.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlBackend::setFullscreen(bool on) {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine_.log().warning(std::string("fullscreen: ") + SDL_GetError());
        return;
    }
    engine_.log().info(on ? "fullscreen on" : "fullscreen off");
    refreshScreenSize();
}

// Reasons overlap: minimising and then losing focus takes away_ from 0 to 1 to 5, and restoring
// and regaining focus takes it to 4 and then 0. Only the first and last of these steps reach
// setFocused().
void SdlBackend::setAway(Away reason, bool on) {
    const bool wasAway = idle();
    away_ = on ? away_ | reason : away_ & ~unsigned(reason);
    if (idle() != wasAway) setFocused(!idle());
}

void SdlBackend::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

void SdlBackend::waitEvents(int timeoutMs) {
    SDL_Event e;
    // Nothing came within the timeout, so the caller gets control back with no state changed.
    if (!SDL_WaitEventTimeout(&e, timeoutMs)) return;
    handleEvent(e);
    pollEvents();
}

void SdlBackend::handleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            setAway(minimised, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        // A minimised window can come back maximised, so this event clears the bit as well.
        case SDL_WINDOWEVENT_MAXIMIZED:
            setAway(minimised, false);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            setAway(hidden, true);
            break;
        case SDL_WINDOWEVENT_SHOWN:
            setAway(hidden, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            setAway(unfocused, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            setAway(unfocused, false);
            break;
        // SDL sends this for size changes made by the program as well as by the user, so both
        // update the screen size.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            refreshScreenSize();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The frame loop draws nothing while idle, so an uncovered window shows its last
            // frame again.
            if (idle()) {
                renderer_->drawFrame();
                present();
            }
            break;
        default:
            break;
    }
}

void SdlBackend::handleEvent(const SDL_Event& e) {
    Input& input = engine_.input();
    const Vec2 screen = renderer_->screenSize();
    switch (e.type) {
        case SDL_QUIT:
            // Only sets a flag; the owner of the loop reads it through quitRequested().
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setAway(background, true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setAway(background, false);
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL derives from touches are skipped, since the finger cases below
            // already deliver those touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.pointerDown(toScreen(float(e.button.x), float(e.button.y)));
            else
                input.pointerUp(toScreen(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.pointerMove(toScreen(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger positions are 0..1 of the window, top-left origin.
            const Vec2 at{e.tfinger.x * screen.x, (1 - e.tfinger.y) * screen.y};
            const auto id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                // The first finger down owns the pointer until it lifts. If 7 is down and 8 joins,
                // 8 is ignored, even after 7 lifts, until it is pressed anew.
                if (finger_ != -1) break;
                finger_ = id;
                input.pointerDown(at);
            } else if (id == finger_) {
                if (e.type == SDL_FINGERUP) {
                    finger_ = -1;
                    input.pointerUp(at);
                } else {
                    input.pointerMove(at);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Key repeats are dropped, so holding F11 toggles once and holding Escape reports a
            // single press.
            if (e.key.repeat) break;
            if (fullscreenKey(e.key.keysym)) {
                // The toggle happens on the press; the matching release is swallowed here.
                if (e.type == SDL_KEYDOWN) setFullscreen(!fullscreen());
            } else if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                input.backKey(e.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

void SdlBackend::present() {
    // Headless, the finished picture simply stays in the off-screen surface.
    if (!options_.headless) SDL_RenderPresent(renderer_->sdl());
}

}  // namespace platform
