/*
 * Follows the spa from its intro through the first four tasks to the loading screen, and checks
 * which scene data the loader refuses. The play tests load the real scene and drive it with finger
 * input or direct calls to the script, then compare object positions, button states and trace
 * records. To catch a moment inside a task, a test sets the fixture's per-frame watch, which sees
 * each frame the task helpers run. The data test edits the scene's JSON in memory and loads the
 * text, so the file on disk stays as it is.
 */
#include <nlohmann/json.hpp>

#include "core/LoadingScene.hpp"
#include "platform/ui/ScreenPoint.hpp"
#include "spa/SpaFixture.hpp"

namespace platform::test {
namespace {

constexpr char taskClip[] = "sounds/spa/task-complete.json";

using SpaSequence = SpaSceneTest;

TEST_F(SpaSequence, IntroStopsTimeUntilItsButtonAndThenBringsTheRemoverIn) {
    load();
    frames(1);
    EXPECT_FALSE(spa().settingButton->activeSelf()) << "hidden while the girl walks in";
    // A time scale of 0 is the sign that the pop-up is open, so the girl has to be at her final
    // place by now.
    runUntil([this] { return clock().timeScale() == 0; });
    EXPECT_NEAR(spa().girl->transform().position().y, -3.52f, 1e-4);
    EXPECT_NEAR(spa().popUp->child(1)->transform().localScale().x, 0.65f, 1e-4);
    EXPECT_TRUE(spa().stop);

    // The pop-up's own button, pressed where it is drawn.
    const Vec2 start = *renderScreenPoint(object("Canvas/PopUp/Panel/StartButton"));
    // Goes through the input service instead of calling PopUpClose, so the button's place on
    // screen and its link to the script are tested too.
    engine_.input().pointerDown(start);
    frames(1);
    engine_.input().pointerUp(start);
    frames(1);
    EXPECT_EQ(clock().timeScale(), 1);
    untilReady();
    EXPECT_TRUE(spa().settingButton->activeSelf());
    // The stored resting place has to match where the remover really stopped, as the celebration
    // test below takes it for the place the tool returns to.
    EXPECT_EQ(spa().pimpleRemoverPosition, spa().pimpleRemover->transform().position());
    EXPECT_NEAR(spa().pimpleRemoverPosition.y, -3, 1e-4);
    EXPECT_TRUE(spa().pimpleRemover->getComponent<Animator>()->enabled());
    EXPECT_NEAR(spa().popUp->child(1)->transform().localScale().x, 0, 1e-6);
}

// The first three tasks celebrate once their tool is back where the touch took it; the cream
// celebrates the moment it is on, with its jar still in the tool row.
TEST_F(SpaSequence, TaskCelebrationComesWhenTheToolIsBackInTheFirstTasksAndAtOnceForTheCream) {
    load();
    closeIntro();
    GameObject& remover = object("pimpleRemover");
    GameObject& soap = object("soap");
    GameObject& shower = object("shower");
    GameObject& jar = object("faceCreamButton");
    struct Step {
        const char* task;
        std::function<void()> play;
        GameObject* tool;
        std::function<Vec3()> expected;
    };
    // Copied before any task is played, so that whatever playing the pimples does to the field
    // cannot change the expected value.
    const Vec3 restingRemover = spa().pimpleRemoverPosition;
    // The order matters: each task starts from the state the one before it leaves, so the steps
    // cannot be swapped or run alone. The expected places are functions because previousPosition
    // gets its value only when the tool is picked up during the step.
    const Step steps[] = {
        {"pimples", [this] { playPimples(); }, &remover, [=] { return restingRemover; }},
        {"soap", [this] { playSoap(); }, &soap, [this] { return spa().previousPosition; }},
        {"rinse", [this] { playRinse(); }, &shower, [this] { return spa().previousPosition; }},
        {"cream", [this] { playCream(); }, &jar,
         [&jar] {
             // Only the height is a fixed expectation, the tool row's -3; x is the jar's own, read
             // after the step, so the check is that it has not moved sideways.
             return Vec3{jar.transform().position().x, -3, 0};
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.task);
        std::vector<Vec3> at;
        // Starts at the end of the trace, so celebrations of earlier steps are not counted again.
        std::size_t seen = engine_.trace().records().size();
        // Runs after each frame and reads only the new records, so the tool's position is taken in
        // the very frame its celebration sounds.
        watch = [&] {
            const auto& records = engine_.trace().records();
            for (; seen < records.size(); ++seen)
                if (records[seen]["kind"] == "sound" && records[seen]["clip"] == taskClip)
                    at.push_back(step.tool->transform().position());
        };
        step.play();
        // The watch holds references to this step's locals and must be cleared before they go out
        // of scope.
        watch = {};
        ASSERT_EQ(at.size(), 1u);
        const Vec3 expected = step.expected();
        EXPECT_NEAR(at[0].x, expected.x, 1e-4);
        // The jar starts dropping away in the frame of its celebration.
        EXPECT_NEAR(at[0].y, expected.y, step.tool == &jar ? 0.5f : 1e-4f);
    }
}

TEST_F(SpaSequence, NextButtonTakesOnePressAndLeavesForTheMakeoverThroughTheLoadingScreen) {
    // The vibration switch and the scene counter are static and outlive a scene load. The counter
    // is therefore compared with its value at the start of each round, and the switch is put back
    // after the loop.
    for (const bool vibrationOff : {false, true}) {
        SCOPED_TRACE(vibrationOff);
        GameManager::disableVibration = vibrationOff;
        load();
        closeIntro();
        const int scenesShown = GameManager::sceneCounter;
        const std::size_t mark = engine_.trace().mark();
        // Calls the finale directly, without playing the tasks.
        spa().TaskComplete();
        spa().startCoroutine(spa().FinishScene());
        // No frame has run since the coroutine was started, so the vibration and the end sound
        // must come from its first stretch, before it waits for anything.
        EXPECT_EQ(engine_.trace().has(mark, "vibrate"), !vibrationOff);
        EXPECT_TRUE(engine_.trace().has(mark, "sound", {{"clip", "sounds/spa/end.json"}}));
        seconds(0.9);
        EXPECT_FALSE(spa().nextButton->activeSelf()) << "shown a second after the finale";
        runUntil([this] { return spa().nextButton->getComponent<Button>()->interactable; });

        const Vec2 next = *renderScreenPoint(*spa().nextButton);
        // The second press lands on the same spot right after the first; if it were accepted, the
        // counter would rise by 2 and the loading scene could be loaded twice.
        for (int press = 0; press < 2; ++press) {
            engine_.input().pointerDown(next);
            frames(1);
            engine_.input().pointerUp(next);
            frames(1);
        }
        EXPECT_EQ(GameManager::sceneCounter, scenesShown + 1) << "one press counted";
        EXPECT_FALSE(spa().settingButton->activeSelf());
        runUntil([this] { return engine_.scenes().activeSceneName() == "LoadingScene"; }, 5);
        int loads = 0;
        const auto& records = engine_.trace().records();
        for (std::size_t i = mark; i < records.size(); ++i)
            if (records[i]["kind"] == "scene" && records[i]["name"] == "LoadingScene") ++loads;
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(LoadingScene::sceneNumber(), 2) << "the makeover is next";
    }
    GameManager::disableVibration = false;
}

// Scene data the spa cannot work with is refused when the scene loads, naming the field.
TEST_F(SpaSequence, BrokenSpaDataIsRefusedNamingTheField) {
    const std::string original =
        readFile(std::filesystem::path(GLOW_ASSET_DIR) / "scenes/spa.json");
    struct Case {
        const char* field;
        std::function<void(nlohmann::json&)> breakIt;
        const char* message;
    };
    // Returns a reference into the scene, so a case's edit changes the JSON that is loaded. It
    // throws if the script is not on the first object, so that a moved component stops the test
    // instead of leaving the data unbroken.
    auto spaOf = [](nlohmann::json& scene) -> nlohmann::json& {
        for (auto& c : scene["objects"][0]["components"])
            if (c["type"] == "SpaScript") return c;
        throw std::logic_error("no SpaScript on the camera");
    };
    // Each case breaks one thing. The field named in the message need not be the one edited: with
    // one of four soapFoam entries erased, the lengths are 4, 3 and 4 and the problem is reported
    // on dirt.
    const Case cases[] = {
        {"dirt", [&](nlohmann::json& s) { spaOf(s)["soapFoam"].erase(0); },
         "dirt, soapFoam and indicator need the same length (4, 3, 4)"},
        {"switchSprite", [&](nlohmann::json& s) { spaOf(s)["switchSprite"].erase(1); },
         "needs at least 2 entries"},
        {"pimples", [&](nlohmann::json& s) { spaOf(s)["pimples"] = nlohmann::json::array(); },
         "must not be empty"},
        {"steamer", [&](nlohmann::json& s) { spaOf(s)["steamer"] = "soap"; },
         "child 0 of \"soap\" needs a SpriteRenderer"},
        {"cucumberArea", [&](nlohmann::json& s) { spaOf(s)["cucumberArea"].erase(1); },
         "needs an area for each of the 2 slices"},
        {"timer", [&](nlohmann::json& s) { spaOf(s)["timer"] = "Clock"; }, "needs a Text"},
        {"timerSpeed", [&](nlohmann::json& s) { spaOf(s)["timerSpeed"] = 0; },
         "must be greater than 0"},
        {"pimples[1]", [&](nlohmann::json& s) { spaOf(s)["pimples"][1] = "Girl"; },
         "needs a 2D collider on \"Girl\""},
        {"stop", [&](nlohmann::json& s) { spaOf(s)["stop"] = false; },
         "SpaScript.stop is run-time state; scenes cannot set it"},
    };
    for (const Case& c : cases) {
        // Parsed anew for each case, so one case's damage does not carry over to the next.
        nlohmann::json scene = nlohmann::json::parse(original);
        c.breakIt(scene);
        const auto problems =
            SceneLoader(engine_.registry()).loadText(world(), scene.dump(), "spa.json");
        // One and the same problem has to hold both the field and the message, while further
        // problems are allowed. The dot and the colon around the name keep "timer" from matching a
        // problem about "timerSpeed".
        EXPECT_THAT(problems, ::testing::Contains(::testing::AllOf(
                                  ::testing::HasSubstr(std::string(".") + c.field + ": "),
                                  ::testing::HasSubstr(c.message))))
            << c.field;
    }
}

}  // namespace
}  // namespace platform::test
