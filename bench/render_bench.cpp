// The render load of a busy scene at 1920x1080 on SDL's software renderer: 200 sprites, 50 UI
// widgets, 3 particle effects of 100 particles and a text. BM_DrawFrame runs a frame and draws
// it (a quarter of the sprites tinted at draw time); BM_LogicFrame runs headless frames of the same
// scene, which draw nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchEngine.hpp"
#include "platform/Engine.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/sdl/SdlBackend.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace {

struct Scene {
    // Declared before the backend, so it is destroyed after it: the backend is created on this
    // engine.
    BenchEngine engine{"render"};
    std::unique_ptr<platform::SdlBackend> backend;

    Scene() {
        platform::BackendOptions options;
        options.headless = true;
        options.width = 1920;
        options.height = 1080;
        char* base = SDL_GetBasePath();
        // The assets folder is looked up beside the executable's own folder, so the working
        // directory matters only when SDL gives no base path.
        options.assetDir = std::filesystem::path(base ? base : ".") / ".." / "assets";
        SDL_free(base);
        std::string error;
        backend = platform::SdlBackend::create(*engine, options, error);
        // Leaves the backend null and the scene unbuilt; the benchmarks test for that before they
        // use either.
        if (!backend) return;
        build();
        // One frame before timing starts, so both benchmarks begin on a scene that has already
        // run.
        engine->runFrame(1.0 / 60.0);
    }

    void build() {
        auto& world = engine->world();
        std::string error;
        const platform::Sprite square = backend->assets().sprite("sprites/test/square.svg", error);
        auto& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<platform::Camera>();
        for (int i = 0; i < 200; ++i) {
            auto& o = world.createObject("Sprite");
            // Twenty columns and ten rows, 0.85 apart: sprite 25 is column 5, row 1, at (-3.75,
            // -3.15).
            o.transform().setPosition(
                {-8.0f + float(i % 20) * 0.85f, -4.0f + float(i / 20) * 0.85f, 0});
            o.transform().setLocalScale({0.8f, 0.8f, 1});
            auto& r = o.addComponent<platform::SpriteRenderer>();
            r.sprite = square;
            // Colour variants mostly come baked from the sprite reference; a quarter are
            // tinted at draw time, the software renderer's slower path.
            if (i % 4 == 0) r.color = {0.5f + float(i % 5) * 0.1f, 0.6f, 0.8f, 1};
            // Cycles through seven orders, so neighbours differ and drawing order is not creation
            // order.
            r.sortingOrder = i % 7;
        }
        for (int p = 0; p < 3; ++p) {
            auto& o = world.createObject("PS");
            o.transform().setPosition({-4.0f + float(p) * 4.0f, 0, 0});
            auto& ps = o.addComponent<platform::ParticleSystem>();
            ps.looping = true;
            // The burst equals the cap and the particles live 1e6 s, so the load holds at 100 an
            // effect instead of thinning out during the run.
            ps.burstCount = 100;
            ps.maxParticles = 100;
            ps.rateOverTime = 50;
            ps.startLifetime = 1e6f;
            ps.startSpeedMin = ps.startSpeedMax = 0.01f;
            ps.sortingLayerName = "Drag_Layer";
            ps.Play();
        }
        auto& canvas = world.createObject("Canvas");
        canvas.addComponent<platform::Canvas>();
        for (int i = 0; i < 50; ++i) {
            auto& o = world.createObject("Widget", &canvas);
            // Ten columns and five rows: widget 23 is column 3, row 2, at (-330, -260). Steps of
            // 190 and 120 leave gaps between widgets of 150 by 90.
            o.transform().setLocalPosition(
                {-900.0f + float(i % 10) * 190, -500.0f + float(i / 10) * 120, 0});
            o.addComponent<platform::RectTransform>().size = {150, 90};
            auto& image = o.addComponent<platform::Image>();
            image.sprite = square;
            // Makes 25 of the 50 widgets buttons, so the UI load mixes plain images with
            // interactive ones.
            if (i % 2 == 0) o.addComponent<platform::Button>();
        }
        auto& label = world.createObject("Label", &canvas);
        label.addComponent<platform::RectTransform>().size = {800, 120};
        label.addComponent<platform::Text>().text = "Loading: 50%";
    }
};

// Times the step and the draw together; taking away the BM_LogicFrame time gives roughly the cost
// of drawing.
void BM_DrawFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.backend) {
        state.SkipWithError("no headless backend");
        return;
    }
    for (auto _ : state) {
        scene.engine->runFrame(1.0 / 60.0);
        scene.backend->renderer().drawFrame();
    }
}
// Five repetitions reported as aggregates show the spread between runs, not just one figure.
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LogicFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.backend) {
        state.SkipWithError("no headless backend");
        return;
    }
    for (auto _ : state) scene.engine->runFrame(1.0 / 60.0);
    // Zero here confirms that runFrame by itself drew nothing, so the timing is logic alone.
    state.counters["drawn"] = double(scene.backend->renderer().framesDrawn());
}
BENCHMARK(BM_LogicFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
