#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/automation/TraceRecorder.hpp"
#include "platform/device/Device.hpp"
#include "platform/device/Log.hpp"
#include "platform/device/Random.hpp"
#include "platform/input/Input.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/scene/World.hpp"
#include "platform/storage/PreferenceStore.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Scheduler.hpp"
#include "platform/tween/TweenService.hpp"

namespace platform {

struct EngineConfig {
    // Folder of preferences, the analytics log and photos (created if missing).
    std::filesystem::path dataDir;
    std::uint64_t seed = 1;
    // JSON Lines trace: a file, "-" for standard output, or none.
    std::optional<std::filesystem::path> tracePath;
    // The device behind vibration, URLs, reachability and quit; a recording one if none.
    std::unique_ptr<DeviceBackend> device;
    bool echoLog = true;
    // The least level echoed to standard error; the trace hears every level from info up.
    LogLevel logLevel = LogLevel::Info;
};

// Where a subsystem hooks its work into the frame.
enum class FrameStage { Input, Physics, Render };

// The running engine: owns the world and every service, and runs the frame loop. One engine
// runs at a time; game code reaches it through engine() and the accessors below.
//
// Order within a frame, fixed:
//   1. input                         (the pointer and keys, then FrameStage::Input: UI routing
//                                     and the audio step, which frees finished voices and
//                                     follows source volumes)
//   2. main-thread queue             (work posted from other threads, e.g. ad network events)
//   3. physics step                  (FrameStage::Physics: trigger callbacks, clicks)
//   4. Start of new components
//   5. Update
//   6. timed sequences
//   7. delayed calls
//   8. tweens
//   9. destroys
//  10. a scene load requested during the frame
//  11. render                        (FrameStage::Render: world, UI, GUI pass, ad overlays)
class Engine {
  public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] static Engine& current();
    [[nodiscard]] static Engine* currentOrNull() noexcept;

    [[nodiscard]] Logger& log() noexcept { return log_; }
    [[nodiscard]] Random& random() noexcept { return random_; }
    [[nodiscard]] Clock& clock() noexcept { return clock_; }
    [[nodiscard]] Scheduler& scheduler() noexcept { return scheduler_; }
    [[nodiscard]] TweenService& tweens() noexcept { return tweens_; }
    [[nodiscard]] World& world() noexcept { return world_; }
    [[nodiscard]] SceneManager& scenes() noexcept { return scenes_; }
    [[nodiscard]] ComponentRegistry& registry() noexcept { return registry_; }
    [[nodiscard]] PreferenceStore& prefs() noexcept { return *prefs_; }
    [[nodiscard]] Device& device() noexcept { return *device_; }
    [[nodiscard]] DeviceBackend& deviceBackend() noexcept { return *deviceBackend_; }
    // Kept in memory for the automation driver; also written out when a trace path was given.
    [[nodiscard]] TraceRecorder& trace() noexcept { return *trace_; }
    [[nodiscard]] const std::filesystem::path& dataDir() const noexcept { return dataDir_; }
    [[nodiscard]] Input& input() noexcept { return input_; }

    // Subsystems (renderer, audio, physics, ads...) install one service object each. Services
    // outlive the world, so components may release what they hold in their destructors.
    template <class T>
    T& install(std::unique_ptr<T> service) {
        T& result = *service;
        services_.push_back(
            {std::type_index(typeid(T)), std::make_unique<Holder<T>>(std::move(service))});
        return result;
    }
    template <class T>
    [[nodiscard]] T* find() const noexcept {
        for (const auto& s : services_)
            if (s.type == typeid(T)) return static_cast<Holder<T>*>(s.holder.get())->service.get();
        return nullptr;
    }

    void addStage(FrameStage stage, std::function<void()> work);
    // Thread-safe: runs on the main thread at the start of the next frame.
    void post(std::function<void()> work);

    void runFrame(double realDelta);
    [[nodiscard]] bool quitRequested() const noexcept { return quitRequested_; }

  private:
    class QuitAwareDevice;
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder final : HolderBase {
        explicit Holder(std::unique_ptr<T> s) : service(std::move(s)) {}
        std::unique_ptr<T> service;
    };
    struct Service {
        std::type_index type;
        std::unique_ptr<HolderBase> holder;
    };

    void runStage(FrameStage stage);
    void drainPosted();

    Logger log_;
    Random random_;
    Clock clock_;
    std::filesystem::path dataDir_;
    std::unique_ptr<TraceRecorder> trace_;
    std::unique_ptr<DeviceBackend> deviceBackend_;
    std::unique_ptr<DeviceBackend> quitAware_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<PreferenceStore> prefs_;
    Scheduler scheduler_;
    TweenService tweens_;
    ComponentRegistry registry_;
    Input input_;
    std::vector<Service> services_;
    World world_;
    SceneManager scenes_;
    std::vector<std::pair<FrameStage, std::function<void()>>> stages_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    int logListener_ = 0;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// The running engine and its most used services.
[[nodiscard]] inline Engine& engine() {
    return Engine::current();
}
[[nodiscard]] inline Logger& log() {
    return engine().log();
}
[[nodiscard]] inline Clock& time() {
    return engine().clock();
}
[[nodiscard]] inline World& world() {
    return engine().world();
}
[[nodiscard]] inline SceneManager& scenes() {
    return engine().scenes();
}
[[nodiscard]] inline PreferenceStore& prefs() {
    return engine().prefs();
}
[[nodiscard]] inline Device& device() {
    return engine().device();
}
[[nodiscard]] inline Random& random() {
    return engine().random();
}

}  // namespace platform
