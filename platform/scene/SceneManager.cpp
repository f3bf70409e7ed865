/*
 * Turns a scene name or build index into a world switch, in two stages. `load` only checks the
 * request and stores an index; `processPendingLoad` later passes that scene's name to `loadNow`,
 * which has the builder fill the world's staging area and then commits or discards it. Failures
 * are logged and handed to the handler only on the deferred path; direct callers of `loadNow` get
 * the problems back instead.
 */
#include "platform/scene/SceneManager.hpp"

#include "platform/automation/TraceRecorder.hpp"
#include "platform/device/Log.hpp"
#include "platform/scene/World.hpp"

namespace platform {

SceneManager::SceneManager(World& world, Logger& log, TraceRecorder& trace)
    : world_(world), log_(log), trace_(trace) {}

std::optional<int> SceneManager::buildIndex(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

bool SceneManager::load(std::string_view name) {
    if (auto index = buildIndex(name)) return load(*index);
    log_.error("cannot load scene \"" + std::string(name) + "\": it is not in the build list");
    return false;
}

bool SceneManager::load(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= buildList_.size()) {
        log_.error("cannot load scene number " + std::to_string(index) + ": the build list has " +
                   std::to_string(buildList_.size()) + " scenes");
        return false;
    }
    pending_ = static_cast<std::size_t>(index);  // the last request of a frame wins
    return true;
}

void SceneManager::processPendingLoad() {
    if (!pending_) return;
    const std::string name = buildList_[*pending_].name;
    // Cleared before loading, so a `load` call made by a hook during the switch stays pending for
    // the next call.
    pending_.reset();
    auto problems = loadNow(name);
    if (problems.empty()) return;
    for (const auto& p : problems) log_.error(p);
    if (onLoadFailed_) onLoadFailed_(name, problems);
}

std::vector<std::string> SceneManager::loadNow(std::string_view name) {
    const auto index = buildIndex(name);
    if (!index) return {"scene \"" + std::string(name) + "\" is not in the build list"};
    const SceneEntry& entry = buildList_[static_cast<std::size_t>(*index)];

    // The next scene is built aside; the current one is only replaced once it is complete.
    world_.beginStaging();
    // An entry with no builder counts as a successful load of an empty scene.
    std::vector<std::string> problems =
        entry.build ? entry.build(world_) : std::vector<std::string>{};
    if (!problems.empty()) {
        world_.discardStaged();
        return problems;
    }
    world_.commitStaged();
    // Set after the commit, so awake hooks run by `commitStaged` still see the previous scene's
    // name.
    active_ = entry.name;
    trace_.record("scene", {{"name", active_}});
    world_.notifySceneLoaded(active_);
    return {};
}

}  // namespace platform
