#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.hpp"
#include "core/GameManager.hpp"
#include "core/SceneFlowFixture.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/physics/PhysicsService.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/LineRenderer.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "platform/scene/World.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ScreenPoint.hpp"
#include "platform/ui/Text.hpp"
#include "spa/SpaScript.hpp"

namespace platform::test {

// The real spa scene file, loaded headless with the game's types and assets, with a finger in
// world units and helpers that play a task the way a player would.
class SpaSceneTest : public EngineTest {
  protected:
    SpaSceneTest() : backend_(headlessBackend(engine_)) {
        installAudio(engine_, {GLOW_ASSET_DIR, true});
        installPhysics(engine_).setScreenToWorld(mainCameraScreenToWorld);
        app::registerGameTypes(engine_.registry());
        BuildList list =
            loadBuildList(std::filesystem::path(GLOW_ASSET_DIR) / "scenes", engine_.registry());
        EXPECT_THAT(list.problems, ::testing::IsEmpty());
        engine_.scenes().setBuildList(std::move(list.scenes));
    }

    // Loads the scene; `tune` changes the scene data before the first frame runs.
    void load(const std::function<void(SpaScript&)>& tune = {}) {
        ASSERT_THAT(engine_.scenes().loadNow("2. Spa Scene"), ::testing::IsEmpty());
        if (tune) tune(spa());
    }

    // Frames as the engine test runs them, each followed by `watch` when one is set.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            EngineTest::frames(1);
            if (watch) watch();
        }
    }
    std::function<void()> watch;

    SpaScript& spa() { return *world().findComponents<SpaScript>().front(); }
    GameObject& object(std::string_view path) { return *world().findPath(path); }

    // Runs frames until `done` holds; fails after `limit` seconds.
    void runUntil(const std::function<bool()>& done, double limit = 30) {
        for (int i = 0; i < int(limit * 60); ++i) {
            if (done()) return;
            frames(1);
        }
        ADD_FAILURE() << "still waiting after " << limit << " s";
    }
    void untilReady() {
        runUntil([this] { return !spa().stop; });
    }

    // The intro: the girl walks in, the pop-up opens (time stops), its button closes it and the
    // pimple remover comes up.
    void closeIntro() {
        runUntil([this] { return clock().timeScale() == 0; });
        spa().PopUpClose();
        untilReady();
    }

    Vec2 screen(Vec3 world) { return Camera::main()->worldToScreen(world); }
    void press(Vec3 at) {
        engine_.input().pointerDown(screen(at));
        frames(1);
    }
    void moveTo(Vec3 at) {
        engine_.input().pointerMove(screen(at));
        frames(1);
    }
    // Glides the finger so that `part` (held) ends over `target`.
    void glide(const GameObject& part, Vec3 target, int steps = 10) {
        const Vec3 from = centre(part);
        const Vec2 start = engine_.input().pointerPosition();
        const Vec2 delta = screen(target) - screen(from);
        for (int i = 1; i <= steps; ++i) {
            engine_.input().pointerMove(start + delta * (float(i) / float(steps)));
            frames(1);
        }
    }
    // Small strokes: the finger goes a few pixels aside and back, a new place every frame; an
    // even count ends where it started.
    void scrub(int count, float pixels = 6) {
        const Vec2 centre = engine_.input().pointerPosition();
        for (int i = 0; i < count; ++i) {
            engine_.input().pointerMove(centre + Vec2{i % 2 == 0 ? pixels : 0, 0});
            frames(1);
        }
    }
    void release() {
        engine_.input().pointerUp(engine_.input().pointerPosition());
        frames(1);
    }
    // A finger tap on a widget of the canvas: down in one frame, up in the next.
    void tap(const GameObject& widget) {
        const Vec2 at = *renderScreenPoint(widget);
        engine_.input().pointerDown(at);
        frames(1);
        engine_.input().pointerUp(at);
        frames(1);
    }

    static Vec3 centre(const GameObject& o) {
        if (auto* c = o.getComponent<Collider2D>()) return c->bounds().center;
        return o.transform().position();
    }
    static float alphaOf(const GameObject& o) { return o.getComponent<SpriteRenderer>()->color.a; }

    // Sound records of the trace since `since` for the clip, with `op` ("play", "oneshot",
    // "stop").
    int sounds(std::string_view clip, std::string_view op, std::size_t since = 0) {
        int n = 0;
        const auto& records = engine_.trace().records();
        for (std::size_t i = since; i < records.size(); ++i) {
            const auto& r = records[i];
            if (r["kind"] == "sound" && r["op"] == op && (clip.empty() || r["clip"] == clip)) ++n;
        }
        return n;
    }

    // The tasks played as a player would, each ending with the next tool ready.
    void playPimples() {
        untilReady();
        while (!spa().pimples.empty()) {
            GameObject& remover = *spa().pimpleRemover;
            press(centre(remover));
            glide(*remover.child(0), spa().pimples.front()->transform().position());
            release();
            untilReady();
        }
    }
    // Foams the spots in the order `order` gives (indexes into the start-up list).
    void playSoap(std::vector<int> order = {0, 1, 2, 3}) {
        const std::vector<SpaScript::ObjectRef> spots = spa().dirt;
        press(centre(*spa().soap));
        for (int i : order) {
            const SpaScript::ObjectRef spot = spots[std::size_t(i)];
            glide(*spa().soap, centre(*spot));
            runWhileHeld([&] { return contains(spa().dirt, spot); });
        }
        release();
        untilReady();
    }
    void playRinse() {
        press(centre(*spa().shower));
        while (!spa().dirt.empty()) {
            const SpaScript::ObjectRef spot = spa().dirt.front();
            glide(*spa().shower->child(0), centre(*spot));
            runWhileHeld([&] { return contains(spa().dirt, spot); });
        }
        release();
        untilReady();
    }
    void playCream() {
        press(centre(*spa().faceCreamButton));
        release();
        press(centre(*spa().face->child(0)));
        runWhileHeld([&] { return spa().putCream; });
        release();
        untilReady();
    }
    void playSlicesOn() {
        untilReady();
        while (spa().tapCucumber && !spa().removeCucumber) {
            press(centre(*spa().tmpCucumber.front()));
            glide(*spa().selectedItem, spa().cucumberArea.front()->transform().position());
            release();
            runUntil([this] { return !spa().stop || !spa().tapCucumber; });
        }
    }
    static bool contains(const SpaScript::ObjectList& list, const SpaScript::ObjectRef& o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    }
    // Keeps the finger moving in small strokes while `going` holds (at most 20 s).
    void runWhileHeld(const std::function<bool()>& going) {
        for (int i = 0; i < 1200 && going(); ++i) scrub(2);
        EXPECT_FALSE(going()) << "the task did not move on";
    }

    std::unique_ptr<SdlBackend> backend_;
};

}  // namespace platform::test
