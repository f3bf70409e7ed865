/*
 * Gives scene-flow tests an engine whose scenes are built by callbacks, so a load runs through the
 * real scene manager yet produces objects the test controls. A game scene gets its marker and then
 * whatever buildGameScene adds; the loading scene gets a wired screen, kept in `loading`. What
 * happened is read back from the engine's trace and the collected log. The target scene number is
 * static and outlives an engine, so it is put back to 0 before and after each test.
 */
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/AnalyticsReporter.hpp"
#include "audio/SoundManager.hpp"
#include "core/CoreTypes.hpp"
#include "core/EnableDisableItems.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/MainMenuScript.hpp"
#include "core/ScreenFader.hpp"
#include "platform/analytics/AnalyticsService.hpp"
#include "platform/scene/ComponentRegistry.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {

// An engine with the game's five scenes in its build list, analytics installed and the log
// written down. The four game scenes build a marker object named after themselves; the loading
// scene builds a loading screen (bar, percentage, both captions) and a fader.
class SceneFlowTest : public EngineTest {
  protected:
    SceneFlowTest() {
        // Types have to be registered first: setSceneNumber below finds its static field by name
        // through this registry.
        registerCoreTypes(engine_.registry());
        installAnalytics(engine_);
        engine_.log().addListener(
            [this](LogLevel, std::string_view text) { logs.emplace_back(text); });
        std::vector<SceneEntry> scenes;
        for (std::string_view name : LoadingScene::sceneNames)
            scenes.push_back({std::string(name), [this, name](World& w) {
                                  w.createObject(std::string(name));
                                  // Tested when the scene loads, so a derived fixture may set it
                                  // after this constructor has run.
                                  if (buildGameScene) buildGameScene(w, name);
                                  return std::vector<std::string>{};
                              }});
        scenes.push_back({"LoadingScene", [this](World& w) {
                              buildLoadingScreen(w);
                              return std::vector<std::string>{};
                          }});
        engine_.scenes().setBuildList(std::move(scenes));
        setSceneNumber(0);
    }
    ~SceneFlowTest() override { setSceneNumber(0); }

    // The stored target scene, set as a script would (LoadScene would also load).
    void setSceneNumber(int n) {
        std::string error;
        EXPECT_TRUE(engine_.registry().setField(world(), "LoadingScene.SceneNumber",
                                                std::to_string(n), error))
            << error;
    }

    void buildLoadingScreen(World& w) {
        GameObject& bar = w.createObject("LoadingBar");
        auto& image = bar.addComponent<Image>();
        image.type = Image::Type::Filled;
        GameObject& percentage = w.createObject("Percentage");
        auto& text = percentage.addComponent<Text>();
        GameObject& loadingCaption = w.createObject("LoadingText");
        GameObject& adsCaption = w.createObject("AdsText");
        w.createObject("Fader").addComponent<ScreenFader>();
        // The references are set by hand before a frame runs, as no scene file fills them in here.
        auto& screen = w.createObject("Loading").addComponent<LoadingScene>();
        screen.LoadingBar = &image;
        screen.percentageText = &text;
        screen.loadingTextObject = &loadingCaption;
        screen.adsTextObject = &adsCaption;
        loading = &screen;
    }

    // Names of the scenes loaded so far, in order.
    [[nodiscard]] std::vector<std::string> loadedScenes() {
        // Taken from the trace, so back() is the latest load and a scene loaded twice appears
        // twice.
        std::vector<std::string> out;
        for (const auto& r : engine_.trace().records())
            if (r["kind"] == "scene") out.push_back(r["name"].get<std::string>());
        return out;
    }
    // Analytics entries so far, as "scene event=text".
    [[nodiscard]] std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (const auto& r : engine_.trace().records()) {
            if (r["kind"] != "analytics") continue;
            // The event "MainMenu" with the parameter RateUs gives "MainMenu RateUs=RateUs Button
            // Clicked"; further parameters are appended the same way. Values must be strings,
            // since get<std::string> throws on another type.
            std::string line = r["event"].get<std::string>();
            for (const auto& [key, value] : r["params"].items())
                line += " " + key + "=" + value.get<std::string>();
            out.push_back(line);
        }
        return out;
    }
    [[nodiscard]] std::size_t reported(std::string_view line) {
        // Held in a local so that both iterators come from the same vector; each call to reports()
        // builds a new one.
        const auto all = reports();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
    // Matches whole lines of any level, counted since the fixture was built.
    [[nodiscard]] std::size_t logged(std::string_view line) const {
        return static_cast<std::size_t>(std::count(logs.begin(), logs.end(), line));
    }

    std::function<void(World&, std::string_view)> buildGameScene;
    // Empty until a loading scene has been built; a test can reset it to see that another one
    // opens.
    Ref<LoadingScene> loading;
    std::vector<std::string> logs;
};

}  // namespace platform::test
