// The tween service alone: one update of up to 64,000 running move tweens, and killing 16,000
// tweens by their handles in a scattered order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/BenchEngine.hpp"
#include "platform/tween/Tweens.hpp"

namespace {

// Arguments: running tweens, the objects they move (in turn), and 1 for local moves. With as
// many objects as tweens the frame reads every target's transform and object from memory; with
// 64 objects it is the tween pass alone.
void BM_TweenUpdate(benchmark::State& state) {
    BenchEngine bench("tween-update");
    platform::Engine& engine = *bench;
    auto& world = engine.world();
    const auto count = static_cast<int>(state.range(0));
    std::vector<platform::Transform*> targets;
    for (int i = 0; i < state.range(1); ++i)
        targets.push_back(&world.createObject("Item").transform());
    for (int i = 0; i < count; ++i) {
        platform::Transform& target = *targets[i % targets.size()];
        if (state.range(2))
            platform::tween::moveLocal(target, {5, 5, 0}, 1e6f);
        else
            platform::tween::move(target, {5, 5, 0}, 1e6f);
    }
    engine.runFrame(1.0 / 60.0);  // sets the frame's delta and takes every start value

    auto& tweens = engine.tweens();
    for (auto _ : state) tweens.update();
    state.counters["tweens"] = static_cast<double>(tweens.activeCount());
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdate)
    ->ArgNames({"tweens", "objects", "local"})
    ->Args({1000, 1000, 0})
    ->Args({64000, 64000, 0})
    ->Args({64000, 64000, 1})
    ->Args({64000, 64, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_TweenKill(benchmark::State& state) {
    BenchEngine bench("tween-kill");
    platform::Engine& engine = *bench;
    auto& world = engine.world();
    constexpr int count = 16000;
    std::vector<platform::Transform*> targets;
    for (int i = 0; i < count; ++i) targets.push_back(&world.createObject("Item").transform());
    std::vector<platform::Tween> handles(count);
    std::mt19937 shuffle(7);

    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i)
            handles[i] = platform::tween::move(*targets[i], {5, 5, 0}, 1e6f);
        std::shuffle(handles.begin(), handles.end(), shuffle);
        state.ResumeTiming();
        for (auto& h : handles) h.kill();
        state.PauseTiming();
        engine.tweens().update();  // sweeps the killed ones out before the next round
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TweenKill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
