// One physics step of a spa-like scene: 200 colliders, 20 of them triggers (tools and spots)
// moving every frame across 180 fixed ones, with a stay handler on every trigger.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "bench/BenchEngine.hpp"
#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/PhysicsService.hpp"

namespace {

struct Counter : platform::Component {
    int stays = 0;
    // Counting the calls lets the benchmark report how many contacts its steps really handled.
    void OnTriggerStay2D(platform::Collider2D&) { ++stays; }
};

void BM_PhysicsStep(benchmark::State& state) {
    BenchEngine bench("physics");
    platform::Engine& engine = *bench;
    platform::PhysicsService& physics = platform::installPhysics(engine);
    auto& world = engine.world();

    // A 18 x 10 grid over the 17.8 x 10 world units the camera shows.
    for (int i = 0; i < 180; ++i) {
        auto& o = world.createObject("Spot");
        // The remainder gives the column and the quotient the row: spot 20 is column 2, row 1, at
        // (-6.5, -3.5).
        o.transform().setPosition({-8.5f + float(i % 18), -4.5f + float(i / 18), 0});
        // Odd spots are boxes and even ones circles of the same 0.6 width, so the tools meet both
        // shapes.
        if (i % 2)
            o.addComponent<platform::BoxCollider2D>().size = {0.6f, 0.6f};
        else
            o.addComponent<platform::CircleCollider2D>().radius = 0.3f;
    }
    std::vector<platform::Transform*> tools;
    std::vector<Counter*> counters;
    for (int i = 0; i < 20; ++i) {
        auto& o = world.createObject("Tool");
        auto& box = o.addComponent<platform::BoxCollider2D>();
        box.isTrigger = true;
        box.size = {0.8f, 0.5f};
        counters.push_back(&o.addComponent<Counter>());
        tools.push_back(&o.transform());
    }

    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        for (std::size_t i = 0; i < tools.size(); ++i) {
            // The 0.31 offset spreads the tools along the path. The factor 1.3 on y keeps x and y
            // out of step, so the path sweeps the grid instead of repeating one ellipse.
            const double phase = t * 0.7 + double(i) * 0.31;
            tools[i]->setPosition(
                {float(8 * std::sin(phase)), float(4.5 * std::cos(phase * 1.3)), 0});
            tools[i]->setLocalEulerAngles({0, 0, float(phase * 40)});
        }
        // Stepping the service directly keeps the rest of the engine's frame out of the timing;
        // moving the tools is still inside it.
        physics.step(1.0f / 60);
    }
    int stays = 0;
    for (const Counter* c : counters) stays += c->stays;
    state.counters["colliders"] = double(physics.colliderCount());
    // An average over the whole run: 3,000 stays in 1,000 iterations would show as 3.
    state.counters["stays/step"] = double(stays) / double(state.iterations());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
