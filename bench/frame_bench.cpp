// One headless frame of a busy scene: 2,000 objects, 500 of them with Update, 1,000 running
// tweens and 200 waiting timed sequences.
#include <benchmark/benchmark.h>

#include "bench/BenchEngine.hpp"
#include "platform/tween/Tweens.hpp"

namespace {

struct Spinner : platform::Component {
    float angle = 0;
    void Update() { angle += platform::time().deltaTime(); }
};

struct Waiter : platform::Component {
    platform::Routine wait() {
        // At 1/60 s a frame, 1e6 s is 60 million frames, so the sequences stay waiting while the
        // benchmark runs.
        for (;;) co_await platform::waitSeconds(1e6f);
    }
};

void BM_Frame(benchmark::State& state) {
    BenchEngine bench("frame");
    platform::Engine& engine = *bench;
    auto& world = engine.world();

    std::vector<platform::GameObject*> groups;
    for (int g = 0; g < 100; ++g) groups.push_back(&world.createObject("Group"));
    for (int i = 0; i < 1900; ++i) {
        // Deals the items out evenly: 1,900 over 100 groups is 19 children each, and the groups
        // bring the total to 2,000.
        auto& o = world.createObject("Item", groups[i % groups.size()]);
        // The limits nest: items 0 to 199 get all three loads, 200 to 499 a Spinner and a tween,
        // 500 to 999 a tween alone.
        if (i < 500) o.addComponent<Spinner>();
        if (i < 1000) platform::tween::moveLocal(o.transform(), {5, 5, 0}, 1e6f);
        if (i < 200) {
            auto& w = o.addComponent<Waiter>();
            w.startCoroutine(w.wait());
        }
    }
    // Runs outside the timed loop, so first-frame work is not measured.
    engine.runFrame(1.0 / 60.0);

    for (auto _ : state) engine.runFrame(1.0 / 60.0);
    state.counters["objects"] = static_cast<double>(world.objectCount());
    state.counters["tweens"] = static_cast<double>(engine.tweens().activeCount());
    state.counters["sequences"] = static_cast<double>(engine.scheduler().runningSequences());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
