#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;
class Logger;
class TraceRecorder;

// Builds a scene's objects into the world (which is staging them). Returns the problems found;
// any problem means the scene is not loaded.
using SceneBuilder = std::function<std::vector<std::string>(World&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

// The build list and scene loads. A load replaces the current scene (kept objects stay); one
// requested during a frame happens at its end, so the frame finishes on the scene it began.
class SceneManager {
  public:
    SceneManager(World& world, Logger& log, TraceRecorder& trace);

    void setBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }
    [[nodiscard]] const std::vector<SceneEntry>& buildList() const noexcept { return buildList_; }
    [[nodiscard]] std::optional<int> buildIndex(std::string_view name) const;

    // Requests a load at the end of this frame; false (logged) for a scene not in the list.
    bool load(std::string_view name);
    bool load(int buildIndex);
    // Loads at once (the first scene at start-up). The problems found, empty on success.
    std::vector<std::string> loadNow(std::string_view name);

    [[nodiscard]] const std::string& activeSceneName() const noexcept { return active_; }
    [[nodiscard]] bool loadPending() const noexcept { return pending_.has_value(); }
    void processPendingLoad();

    // Told when a requested scene could not be loaded (the current one keeps running).
    void setLoadFailedHandler(
        std::function<void(const std::string&, const std::vector<std::string>&)> handler) {
        onLoadFailed_ = std::move(handler);
    }

  private:
    World& world_;
    Logger& log_;
    TraceRecorder& trace_;
    std::vector<SceneEntry> buildList_;
    std::optional<std::size_t> pending_;
    std::string active_;
    std::function<void(const std::string&, const std::vector<std::string>&)> onLoadFailed_;
};

}  // namespace platform
