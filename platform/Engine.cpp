/*
 * Builds the engine's services, connects them to one trace and steps them frame by frame. The
 * constructor hooks the log, the clock and the preferences to the trace; runFrame then drives
 * input, hooked stages, posted work and the world. currentEngine is what engine() and its sibling
 * accessors resolve to, so they need a living engine.
 */
#include "platform/Engine.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/storage/DataPath.hpp"

namespace platform {

namespace {
Engine* currentEngine = nullptr;
}

// Passes every call through to the real device and also ends the frame loop on quit.
class Engine::QuitAwareDevice final : public DeviceBackend {
  public:
    QuitAwareDevice(DeviceBackend& inner, bool& quitFlag) : inner_(inner), quit_(quitFlag) {}
    void vibrate() override { inner_.vibrate(); }
    void setSleepTimeout(int timeout) override { inner_.setSleepTimeout(timeout); }
    Reachability reachability() override { return inner_.reachability(); }
    bool openUrl(const std::string& url) override { return inner_.openUrl(url); }
    void quit() override {
        // Raised first, so quitRequested() is already true while the inner device handles the
        // call.
        quit_ = true;
        inner_.quit();
    }

  private:
    DeviceBackend& inner_;
    bool& quit_;
};

// Members are built in the order the class declares them, not the order listed here: trace_ and
// deviceBackend_ must stay declared ahead of device_, and scheduler_ ahead of world_. With no
// device given, a RecordingDevice takes its place.
Engine::Engine(EngineConfig config)
    : random_(config.seed),
      dataDir_(resolveDataPath(config.dataDir.empty()
                                   ? std::nullopt
                                   : std::optional<std::filesystem::path>(config.dataDir))),
      trace_(config.tracePath ? std::make_unique<TraceRecorder>(*config.tracePath)
                              : std::make_unique<TraceRecorder>()),
      deviceBackend_(config.device ? std::move(config.device)
                                   : std::make_unique<RecordingDevice>()),
      quitAware_(std::make_unique<QuitAwareDevice>(*deviceBackend_, quitRequested_)),
      device_(std::make_unique<Device>(*quitAware_, log_, trace_.get())),
      scheduler_(clock_, log_),
      tweens_(clock_),
      world_(scheduler_, log_),
      scenes_(world_, log_, *trace_) {
    // Engines nest like a stack: with A running, creating B makes B current, and destroying B
    // brings A back. They must end in reverse order.
    previous_ = currentEngine;
    currentEngine = this;
    log_.setEcho(config.echoLog);
    log_.setEchoLevel(config.logLevel);

    trace_->setClock([this] {
        return TraceClock{clock_.frameCount(), clock_.time(), clock_.realtime()};
    });
    logListener_ = log_.addListener([this](LogLevel level, std::string_view text) {
        trace_->record("log", {{"level", toString(level)}, {"text", text}});
    });
    clock_.setTimeScaleListener([this](float scale) {
        trace_->record("timescale", {{"value", scale}});
    });

    prefs_ = PreferenceStore::open(dataDir_ / "prefs.db", log_);
    prefs_->setListener([this](const std::string& key, int value) {
        trace_->record("pref", {{"key", key}, {"value", value}});
    });
}

Engine::~Engine() {
    // Objects go first, while the services their components hold on to are still there.
    world_.clear();
    // log_ is declared before trace_ and so outlives it; without this, a line logged late in
    // destruction would reach a trace that is gone.
    log_.removeListener(logListener_);
    currentEngine = previous_;
}

Engine& Engine::current() {
    if (!currentEngine) {
        std::fputs("fatal: no engine is running\n", stderr);
        std::abort();
    }
    return *currentEngine;
}

Engine* Engine::currentOrNull() noexcept {
    return currentEngine;
}

void Engine::addStage(FrameStage stage, std::function<void()> work) {
    stages_.emplace_back(stage, std::move(work));
}

void Engine::post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void Engine::runStage(FrameStage stage) {
    // Work hooked to the same stage runs in the order it was added.
    for (std::size_t i = 0; i < stages_.size(); ++i)
        if (stages_[i].first == stage) stages_[i].second();
}

void Engine::drainPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        // Taking the whole queue under the lock and running it outside lets work post more work
        // without a deadlock; what it posts waits for the next frame.
        work.swap(posted_);
    }
    for (auto& w : work) w();
}

void Engine::runFrame(double realDelta) {
    clock_.beginFrame(realDelta);
    input_.beginFrame();
    runStage(FrameStage::Input);
    drainPosted();
    runStage(FrameStage::Physics);
    world_.runStarts();
    world_.runUpdates();
    scheduler_.runSequences();
    scheduler_.runDelayedCalls();
    tweens_.update();
    world_.processDestroys();
    scenes_.processPendingLoad();
    runStage(FrameStage::Render);
}

}  // namespace platform
