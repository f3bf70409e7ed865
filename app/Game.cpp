#include "app/Game.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "analytics/AnalyticsTypes.hpp"
#include "app/AdScreenPainter.hpp"
#include "app/AssetFolder.hpp"
#include "app/LoadErrorScreen.hpp"
#include "audio/SoundTypes.hpp"
#include "core/CoreTypes.hpp"
#include "monetisation/MonetisationTypes.hpp"
#include "photo/PhotoTypes.hpp"
#include "platform/Engine.hpp"
#include "platform/ads/TestAdNetwork.hpp"
#include "platform/analytics/AnalyticsService.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/audio/AudioTypes.hpp"
#include "platform/automation/Monkey.hpp"
#include "platform/automation/ScriptDriver.hpp"
#include "platform/device/SdlDevice.hpp"
#include "platform/physics/PhysicsService.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "platform/sdl/FramePacer.hpp"
#include "platform/sdl/SdlBackend.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScreenPoint.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/UiTypes.hpp"
#include "spa/SpaTypes.hpp"
#include "styling/StylingTypes.hpp"

namespace app {

namespace {

using namespace platform;

// A scripted or headless run records what the device is asked to do but never reaches the
// desktop: a QA run must not open a browser or rumble a pad. Reachability is still detected
// from the network interfaces, unless --network or a script overrides it.
class HeadlessDevice final : public DeviceBackend {
  public:
    void vibrate() override {}
    void setSleepTimeout(int) override {}
    Reachability reachability() override { return detectReachability(); }
    bool openUrl(const std::string&) override { return true; }
    void quit() override {}
};

}  // namespace

void registerGameTypes(ComponentRegistry& registry) {
    registerRenderTypes(registry);
    registerUiTypes(registry);
    registerAudioTypes(registry);
    registerPhysicsTypes(registry);
    registerCoreTypes(registry);
    registerSpaTypes(registry);
    registerStylingTypes(registry);
    registerPhotoTypes(registry);
    registerSoundTypes(registry);
    registerAnalyticsTypes(registry);
    registerMonetisationTypes(registry);
}

namespace {

std::uint64_t clockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void printProblems(const std::vector<std::string>& problems) {
    for (const auto& p : problems) std::fprintf(stderr, "glow-salon: %s\n", p.c_str());
}

AutomationHooks automationHooks(Engine& engine, SdlBackend& backend, TestAdNetwork& ads,
                                const std::function<void()>& frame) {
    AutomationHooks hooks;
    hooks.runFrame = frame;
    hooks.setAds = [&ads](AdBehaviour behaviour) { ads.setBehaviour(behaviour); };
    hooks.closeAd = [&ads] { ads.closeShownAd(); };
    hooks.rewardAd = [&ads] { ads.rewardShownAd(); };
    hooks.adShown = [&ads] { return ads.isAdShown(); };
    hooks.colliderPoint = [](const GameObject& o) -> std::optional<Vec2> {
        const auto centre = colliderCenter(o);
        const Camera* camera = Camera::main();
        if (!centre || !camera) return std::nullopt;
        return camera->worldToScreen(*centre);
    };
    // A canvas object's rectangle, else a collider's centre, else a sprite's.
    hooks.screenPoint = [collider = hooks.colliderPoint](const GameObject& o) {
        if (o.getComponent<RectTransform>()) return renderScreenPoint(o);
        if (auto point = collider(o)) return point;
        return renderScreenPoint(o);
    };
    hooks.uiTargetAt = [ui = engine.find<UiSystem>()](Vec2 at) {
        return ui ? ui->hitTest(at) : nullptr;
    };
    hooks.setFocus = [&backend](bool focused) { backend.setFocused(focused); };
    hooks.screenSize = [&backend] { return backend.renderer().screenSize(); };
    hooks.worldToScreen = [](Vec3 world) {
        const Camera* camera = Camera::main();
        return camera ? camera->worldToScreen(world) : world.xy();
    };
    hooks.screenshot = [&backend](const std::filesystem::path& file, std::string& error) {
        return backend.renderer().screenshot(file, error);
    };
    hooks.finishScreenshots = [&backend](std::filesystem::path& file, std::string& error) {
        return backend.renderer().finishScreenshots(file, error);
    };
    hooks.interactable = [](const GameObject& o) -> std::optional<bool> {
        if (const auto* b = o.getComponent<Button>()) return b->interactable;
        if (const auto* s = o.getComponent<Slider>()) return s->interactable;
        return std::nullopt;
    };
    hooks.text = [](const GameObject& o) -> std::optional<std::string> {
        if (const auto* t = o.getComponent<Text>()) return t->text;
        return std::nullopt;
    };
    return hooks;
}

// What the monkey knows of this game: which controls a player presses how often. No error line
// is expected in normal play (the ad wrapper's one for a missing package name cannot appear with
// the shipped scenes), so every error-level line fails a run.
MonkeySettings monkeySettings(std::uint64_t seed, int events) {
    MonkeySettings settings;
    settings.seed = seed;
    settings.events = events;
    settings.operationWeights = {
        // The exit pop-up's Yes closes the app, which would end the play-through there.
        {"YesButton", 0},
        // The settings panel and its way home come up now and then, not at every other touch:
        // a scene whose only live control is the settings button must still get played.
        {"SettingButtonPressed", 0.05},
        {"HomeButtonPressed", 0.02},
    };
    return settings;
}

}  // namespace

int runGame(const Options& options, FrameObserver* observer) {
    std::optional<Script> script;
    if (options.script) {
        ScriptParse parsed = loadScript(*options.script);
        if (!parsed.script) {
            std::fprintf(stderr, "%s\n", parsed.error.c_str());
            return ScriptOutcome::malformed;
        }
        script = std::move(parsed.script);
    }

    EngineConfig config;
    if (options.dataDir) config.dataDir = *options.dataDir;
    const std::uint64_t seed = options.seedOr(clockSeed());
    config.seed = seed;
    config.tracePath = options.trace;
    config.logLevel = options.logLevel;
    config.device = options.headless ? std::unique_ptr<DeviceBackend>(new HeadlessDevice)
                                     : std::unique_ptr<DeviceBackend>(new SdlDevice);
    std::unique_ptr<Engine> engineOwner;
    try {
        engineOwner = std::make_unique<Engine>(std::move(config));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "glow-salon: %s\n", e.what());
        return exitCouldNotStart;
    }
    Engine& engine = *engineOwner;
    engine.device().setReachabilityOverride(options.reachabilityOverride());

    const std::filesystem::path assets = assetFolder();
    BackendOptions backendOptions;
    backendOptions.headless = options.headless;
    if (options.headless) {
        // Headless pictures are taken at the design resolution.
        backendOptions.width = 1920;
        backendOptions.height = 1080;
    } else if (options.windowSize) {
        backendOptions.width = options.windowSize->width;
        backendOptions.height = options.windowSize->height;
    }
    backendOptions.fullscreen = options.fullscreen;
    backendOptions.assetDir = assets;
    std::string error;
    BackendFailure failure{};
    auto backend = SdlBackend::create(engine, backendOptions, error, &failure);
    if (!backend) {
        std::fprintf(stderr, "glow-salon: %s\n", error.c_str());
        // A window asked for where none can be shown: --headless is the way to run there.
        return failure == BackendFailure::NoDisplay ? badCommandLineStatus : exitCouldNotStart;
    }
    // Every text falls back on the bundled font, so a game without it could not show a word.
    if (backend->assets().font(Assets::defaultFontPath, error).empty()) {
        std::fprintf(stderr, "glow-salon: %s\n", error.c_str());
        return exitCouldNotStart;
    }
    AudioService& audio = installAudio(engine, {assets, options.headless});
    backend->setFocusListener([&audio](bool focused) { audio.pauseAll(!focused); });
    installPhysics(engine).setScreenToWorld(mainCameraScreenToWorld);
    installAnalytics(engine);
    TestAdNetwork& ads = installTestAdNetwork(engine, options.ads);
    backend->renderer().addScreenPass([&ads, &backend](DrawContext& ctx) {
        paintAdScreen(ctx, ads.screen(), backend->assets().defaultFont());
    });
    registerGameTypes(engine.registry());

    BuildList build = loadBuildList(assets / "scenes", engine.registry());
    if (!build.problems.empty()) {
        printProblems(build.problems);
        return exitCouldNotStart;
    }
    const std::string first = options.scene.value_or(build.scenes.front().name);
    engine.scenes().setBuildList(std::move(build.scenes));
    if (!engine.scenes().buildIndex(first)) {
        std::fprintf(stderr, "glow-salon: %s\n",
                     unknownSceneError(first, engine.scenes().buildList()).c_str());
        return badCommandLineStatus;
    }
    engine.scenes().setLoadFailedHandler(
        [&engine](const std::string& scene, const std::vector<std::string>& problems) {
            showLoadError(engine.world(), scene, problems);
        });

    // Headless frames step by a fixed 1/fps; windowed ones by the time that really passed, shown
    // 60 a second on the pacer's timeline (the software renderer has no vsync to hold them), and
    // a hitch in a window advances game time by at most Clock::maxFrameTime. A minimised, hidden or
    // unfocused window runs no frames: the loop sleeps on its events, and the first frame back
    // steps by one frame's time, so neither game nor real time jumps by the time away.
    engine.clock().setCapsFrameTime(!options.headless);
    const double fixedStep = 1.0 / options.fps;
    double ranSeconds = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const auto seconds = [](Uint64 from) {
        return double(SDL_GetPerformanceCounter() - from) / double(SDL_GetPerformanceFrequency());
    };
    FramePacer pacer(1.0 / 60.0);
    // The window was closed, or --max-seconds have passed.
    const auto over = [&] {
        return backend->quitRequested() ||
               (options.maxSeconds && ranSeconds + 1e-9 >= *options.maxSeconds &&
                !engine.quitRequested());
    };
    const auto frame = [&] {
        backend->pollEvents();
        if (backend->idle()) {
            // Often enough to end on time for --max-seconds.
            constexpr int idleWaitMs = 250;
            while (backend->idle() && !over()) {
                const Uint64 start = SDL_GetPerformanceCounter();
                backend->waitEvents(idleWaitMs);
                ranSeconds += seconds(start);
            }
            last = SDL_GetPerformanceCounter();
            pacer.restart();
            if (over()) {
                engine.device().quit();
                return;
            }
        }
        double dt = fixedStep;
        if (!options.headless) {
            dt = seconds(last);
            last = SDL_GetPerformanceCounter();
        }
        if (observer) observer->frameStarting();
        engine.runFrame(dt);
        if (observer) observer->frameRan(engine, *backend);
        // A drawn frame waits for its slot and is shown then, as vsync would, so frames show at
        // an even pace however long each took to draw. SDL_Delay sleeps whole milliseconds,
        // too coarse for a 16.7 ms frame.
        double waited = 0;
        if (!options.headless) {
            const Uint64 ready = SDL_GetPerformanceCounter();
            const double wait =
                pacer.waitBefore(double(ready) / double(SDL_GetPerformanceFrequency()));
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            waited = seconds(ready);
        }
        backend->present();
        if (observer) observer->framePresented(waited);
        ranSeconds += dt;
        if (over()) engine.device().quit();
    };

    std::optional<ScriptDriver> driver;
    if (script) {
        driver.emplace(engine, std::move(*script), automationHooks(engine, *backend, ads, frame),
                       std::cout);
        if (ScriptOutcome setup = driver->runSetup(); setup.status != ScriptOutcome::passed) {
            std::fprintf(stderr, "%s\n", setup.message.c_str());
            return setup.status;
        }
    }
    if (auto problems = engine.scenes().loadNow(first); !problems.empty()) {
        printProblems(problems);
        return exitCouldNotStart;
    }
    if (driver) {
        const ScriptOutcome outcome = driver->run();
        if (!outcome.message.empty()) std::fprintf(stderr, "%s\n", outcome.message.c_str());
        if (outcome.status != ScriptOutcome::passed || !options.monkey) return outcome.status;
    }
    if (options.monkey) {
        Monkey monkey(engine, automationHooks(engine, *backend, ads, frame),
                      monkeySettings(seed, *options.monkey));
        const MonkeyOutcome outcome = monkey.run();
        std::fprintf(outcome.status == MonkeyOutcome::passed ? stdout : stderr, "%s\n",
                     outcome.message.c_str());
        return outcome.status;
    }
    while (!engine.quitRequested()) frame();
    return exitNormal;
}

}  // namespace app
