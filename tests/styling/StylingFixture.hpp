#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>

#include "app/Game.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ScreenPoint.hpp"
#include "styling/DressUpScript.hpp"
#include "styling/MakeoverScript.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {

// The real makeover and dress-up scene files, loaded headless with the game's types and assets,
// played through the real pointer path.
class StylingSceneTest : public EngineTest {
  protected:
    StylingSceneTest() : backend_(headlessBackend(engine_)) {
        installAudio(engine_, {GLOW_ASSET_DIR, true});
        app::registerGameTypes(engine_.registry());
        BuildList list =
            loadBuildList(std::filesystem::path(GLOW_ASSET_DIR) / "scenes", engine_.registry());
        EXPECT_THAT(list.problems, ::testing::IsEmpty());
        engine_.scenes().setBuildList(std::move(list.scenes));
    }

    void load(const char* scene) {
        ASSERT_THAT(engine_.scenes().loadNow(scene), ::testing::IsEmpty());
    }

    template <class X>
    X& script() {
        return *world().findComponents<X>().front();
    }
    GameObject& object(std::string_view path) { return *world().findPath(path); }

    // Frames, each followed by `watchBar` when one is set.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            EngineTest::frames(1);
            if (watchBar) watchBar();
        }
    }
    std::function<void()> watchBar;

    void runUntil(const std::function<bool()>& done, double limit = 20) {
        for (int i = 0; i < int(limit * 60); ++i) {
            if (done()) return;
            frames(1);
        }
        ADD_FAILURE() << "still waiting after " << limit << " s";
    }

    // A finger tap on a widget: down in one frame, up in the next.
    void tap(const GameObject& widget) {
        const Vec2 at = *renderScreenPoint(widget);
        engine_.input().pointerDown(at);
        frames(1);
        engine_.input().pointerUp(at);
        frames(1);
    }

    SpriteRenderer& rendererOf(std::string_view path) {
        return *object(path).getComponent<SpriteRenderer>();
    }

    static bool live(const GameObject& o) {
        const auto* b = o.getComponent<Button>();
        return b && b->interactable && o.activeInHierarchy();
    }

    GameObject& group(int i) {
        return object("Canvas/SelectionScroll/Groups/Group" + std::to_string(i + 1));
    }
    GameObject& panel(const std::string& name) {
        return object("Canvas/ItemArea/ScrollView/Panels/" + name);
    }
    GameObject& item(const std::string& panelName, int i) {
        return *panel(panelName).child(std::size_t(i));
    }

    // The intro: wait for the pop-up, press its button, wait for the group buttons.
    void closeIntro() {
        runUntil([this] { return clock().timeScale() == 0; });
        tap(*object("Canvas/PopUp").child(1)->child(3));
        runUntil([this] { return live(group(0)); });
    }
    // Presses group `i` and waits until the other groups are live again (its panel settled).
    void openGroup(int i) {
        tap(group(i));
        const int other = i == 0 ? 1 : 0;
        runUntil([this, other] { return live(group(other)); });
    }

    std::unique_ptr<SdlBackend> backend_;
};

}  // namespace platform::test
