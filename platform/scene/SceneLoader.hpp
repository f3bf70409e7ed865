#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneManager.hpp"

namespace platform {

class ComponentRegistry;
class World;

// Builds a scene from its JSON file (the format is in README-scenes.md). Every object and
// component is created first, then fields are loaded (so references and bindings resolve
// anywhere in the file), then each component's own `validate` runs. Every problem is reported,
// each as "FILE: JSON.path: what is wrong" (malformed JSON as "FILE:LINE:COLUMN: ...").
class SceneLoader {
  public:
    // Objects nested deeper than this are refused rather than walked.
    static constexpr int maxDepth = 64;

    explicit SceneLoader(const ComponentRegistry& registry) noexcept : registry_(registry) {}

    // Builds into the scene the world is staging; when it is not staging, stages the scene
    // itself and commits it only when there is no problem. Empty on success.
    [[nodiscard]] std::vector<std::string> loadText(World& world, std::string_view text,
                                                    std::string_view fileName) const;
    [[nodiscard]] std::vector<std::string> loadFile(World& world,
                                                    const std::filesystem::path& file) const;

  private:
    const ComponentRegistry& registry_;
};

// The build list of `scenesDir`/build.json: scene names in build order with their files
// (relative to `scenesDir`, which they may not leave). Each builder reads its file when the
// scene loads and keeps a reference to `registry` (the engine's, which outlives its scenes). Any
// problem leaves `scenes` empty.
struct BuildList {
    std::vector<SceneEntry> scenes;
    std::vector<std::string> problems;
};
[[nodiscard]] BuildList loadBuildList(const std::filesystem::path& scenesDir,
                                      const ComponentRegistry& registry);

}  // namespace platform
