/*
 * Loads the shipped scenes one after another on a headless backend and expects no problems from
 * any of them.
 */
#include <gmock/gmock.h>

#include "app/Game.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/scene/SceneLoader.hpp"

namespace platform::test {
namespace {

// Every scene the game ships loads cleanly with the game's own types and assets.
TEST_F(EngineTest, EverySceneOfTheBuildListLoads) {
    auto backend = headlessBackend(engine_);
    installAudio(engine_, {GLOW_ASSET_DIR, true});
    // The types must be registered before the build list is read, since loading it takes the
    // registry.
    app::registerGameTypes(engine_.registry());
    BuildList list =
        loadBuildList(std::filesystem::path(GLOW_ASSET_DIR) / "scenes", engine_.registry());
    ASSERT_THAT(list.problems, ::testing::IsEmpty());
    ASSERT_FALSE(list.scenes.empty());
    // Names are copied first because the scene list is moved into the scene manager before the
    // loop.
    std::vector<std::string> names;
    for (const auto& s : list.scenes) names.push_back(s.name);
    engine_.scenes().setBuildList(std::move(list.scenes));
    for (const auto& name : names) {
        EXPECT_THAT(engine_.scenes().loadNow(name), ::testing::IsEmpty()) << name;
        // Runs two frames so the newly loaded scene is also updated, not just read.
        frames(2);
        EXPECT_EQ(engine_.scenes().activeSceneName(), name);
    }
}

}  // namespace
}  // namespace platform::test
