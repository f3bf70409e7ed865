/*
 * Drives the main menu script through real scene loads and checks its start, its intro, leaving by
 * the play button and the rate-us button. The fixture hooks into the base's scene builder, so
 * loading the first scene builds a fresh menu and points `menu` at it; the tests then advance
 * frames and read components, statics, preferences and the trace. openMenu has to come before
 * `menu` is used. Only the restart test also builds a menu straight into a second engine's world.
 */
#include "core/MainMenuScript.hpp"

#include "SceneFlowFixture.hpp"
#include "core/PreferenceKeys.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/Animator.hpp"
#include "platform/storage/PreferenceStore.hpp"
#include "platform/ui/Button.hpp"

namespace platform::test {
namespace {

// The main menu as the scene editor leaves it: everything away from its end values, the
// buttons transparent (Play small) and not interactable, the animators off.
class MainMenuScriptTest : public SceneFlowTest {
  protected:
    // The base constructor has already handed its scene list to the engine, but the builders read
    // buildGameScene at load time, so setting it here still takes effect. Scenes with other names
    // get just the base's marker object.
    MainMenuScriptTest() {
        buildGameScene = [this](World& w, std::string_view name) {
            if (name == LoadingScene::sceneNames[0]) buildMenu(w);
        };
    }

    // The animator starts disabled because the tests take its being switched on as the sign that
    // the object has arrived.
    static GameObject& animated(World& w, std::string name, Vec3 at) {
        GameObject& o = w.createObject(std::move(name));
        o.transform().setPosition(at);
        o.addComponent<Animator>().setEnabled(false);
        return o;
    }
    static GameObject& button(World& w, std::string name) {
        GameObject& o = w.createObject(std::move(name));
        o.addComponent<Image>().color.a = 0;
        o.addComponent<Button>().interactable = false;
        return o;
    }

    void buildMenu(World& w) {
        GameObject& holder = w.createObject("MainMenu");
        holder.addComponent<GameManager>();
        auto& script = holder.addComponent<MainMenuScript>();
        script.girl = &animated(w, "Girl", {1.5f, -6, 0});
        script.title = &animated(w, "Title", {-0.5f, 7, 0});
        GameObject& play = button(w, "Play");
        play.addComponent<Animator>().setEnabled(false);
        // The tests later expect scale 1, y -186 and a turn of 0, so a step that does nothing
        // cannot pass unnoticed.
        play.transform().setLocalScale({0.2f, 0.2f, 1});
        play.transform().setLocalPosition({40, -600, 0});
        play.transform().setLocalEulerAngles({0, 0, 12});
        script.playButton = &play;
        GameObject& music = w.createObject("BGMusic");
        auto& source = music.addComponent<AudioSource>();
        source.setLoop(true);
        source.setPlayOnAwake(true);
        script.bgMusicInstance = &music;
        script.exit = &w.createObject("Exit");
        script.ppButton = &button(w, "PrivacyPolicy");
        script.rateUsButton = &button(w, "RateUs");
        script.settingButton = &button(w, "Settings");
        script.rateUsLink = "com.glow.salon";
        // click() reaches the handler through this binding, by component and method name, so the
        // play test covers the wiring as well as the method.
        play.getComponent<Button>()->onClick.push_back(
            {&holder, "MainMenuScript", "OnClickPlayButton", std::nullopt});
        // Overwritten on each build, so after a reload it refers to the new menu.
        menu = &script;
    }

    // Loads the menu and lets its first frame run.
    void openMenu() {
        engine_.scenes().load(LoadingScene::sceneNames[0]);
        frames(2);
        ASSERT_TRUE(menu);
    }
    [[nodiscard]] std::size_t musicObjects() {
        std::size_t n = 0;
        for (GameObject* root : world().roots()) n += root->name() == "BGMusic";
        return n;
    }
    [[nodiscard]] static bool interactable(const Ref<GameObject>& o) {
        return o->getComponent<Button>()->interactable;
    }
    [[nodiscard]] static float alpha(const Ref<GameObject>& o) {
        return o->getComponent<Image>()->color.a;
    }
    [[nodiscard]] static bool animatorOn(const Ref<GameObject>& o) {
        return o->getComponent<Animator>()->enabled();
    }
    [[nodiscard]] std::vector<Ref<GameObject>> fourButtons() {
        return {menu->playButton, menu->rateUsButton, menu->settingButton, menu->ppButton};
    }
    [[nodiscard]] bool noneInteractable() {
        for (const auto& b : fourButtons())
            if (interactable(b)) return false;
        return true;
    }
    // Runs frames until `done` holds (at most `limit` seconds); the seconds it took.
    double until(const std::function<bool()>& done, double limit = 10) {
        // Time is counted in whole frames from this call, not from the start of the test; a
        // condition that already holds gives 0. Reaching the limit is a non-fatal failure, so the
        // caller still gets the time and goes on.
        int n = 0;
        while (!done() && n * frameTime < limit) {
            frames(1);
            ++n;
        }
        EXPECT_TRUE(done()) << "not reached within " << limit << " s";
        return n * frameTime;
    }

    Ref<MainMenuScript> menu;
};

TEST_F(MainMenuScriptTest, StartKeepsTheScreenOnAndInstallsTheMusic) {
    openMenu();
    EXPECT_EQ(engine_.device().sleepTimeout(), -1);
    EXPECT_EQ(MainMenuScript::bgMusic, menu->bgMusicInstance);
    EXPECT_EQ(menu->bgMusicInstance->getComponent<AudioSource>()->volume(), 1.0f);
    EXPECT_EQ(musicObjects(), 1u);
}

TEST_F(MainMenuScriptTest,
       ReturningToTheMenuLeavesExactlyOneMusicObjectWhoseVolumeFollowsMusicState) {
    struct Case {
        bool musicState;
        float volume;
    };
    const Case cases[] = {{true, 1.0f}, {false, 0.0f}};
    openMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.musicState);
        // A Ref turns false once its object is destroyed, so this one tells a kept object from a
        // replaced one. In the second round it holds the music that the first round installed.
        const Ref<GameObject> previous = MainMenuScript::bgMusic;
        // To the spa scene: the music goes along.
        engine_.scenes().load(LoadingScene::sceneNames[1]);
        frames(2);
        ASSERT_TRUE(previous) << "kept across the load";
        EXPECT_EQ(musicObjects(), 1u);
        // Set while the menu is away, so the volume checked below comes from the new menu's start
        // and not from a change made to a running one.
        GameManager::musicState = c.musicState;
        openMenu();
        EXPECT_FALSE(previous) << "the survivor of the earlier visit is gone";
        EXPECT_EQ(musicObjects(), 1u);
        EXPECT_EQ(MainMenuScript::bgMusic, menu->bgMusicInstance);
        // A count of one could still mean the wrong object survived, so the survivor is compared
        // by identity with the one the new menu built.
        EXPECT_EQ(world().find("BGMusic"), menu->bgMusicInstance.get());
        EXPECT_EQ(menu->bgMusicInstance->getComponent<AudioSource>()->volume(), c.volume);
    }
}

// The stored preference carries the once-only rule: the second visit shares the whole engine,
// while the restart shares just the data folder.
TEST_F(MainMenuScriptTest, FirstRunEventIsReportedOnceAcrossRestarts) {
    constexpr char firstRun[] = "MainMenu FirstTimePlay=First Time And New User";
    openMenu();
    EXPECT_EQ(reported(firstRun), 1u);
    EXPECT_EQ(prefs().getInt(PreferenceKeys::Analytics), 1);
    openMenu();
    EXPECT_EQ(reported(firstRun), 1u) << "a second visit";
    {
        // The app started again on the same data: its menu reports nothing.
        Engine restarted(quietConfig(dir_.path()));
        installAnalytics(restarted);
        buildMenu(restarted.world());
        restarted.runFrame(frameTime);
        ASSERT_TRUE(menu);
        // The restarted engine has its own trace, so entries of the first run are not in it.
        // Counting each analytics record, not one exact line, also catches an event sent under
        // other text.
        std::size_t sent = 0;
        for (const auto& r : restarted.trace().records()) sent += r["kind"] == "analytics";
        EXPECT_EQ(sent, 0u);
        EXPECT_EQ(restarted.prefs().getInt(PreferenceKeys::Analytics), 1);
    }
}

// The stages run one after another and each until() counts anew, so the times are stage lengths:
// about 0.5 for the girl, 0.5 for the title, then 0.55 + 0.7 until the buttons are live.
TEST_F(MainMenuScriptTest, IntroMovesEverythingToItsEndValuesAndEndsWithTheButtonsLive) {
    openMenu();
    EXPECT_TRUE(noneInteractable());
    // A: the girl arrives after gameSpeed.
    const double girlTime = until([&] { return animatorOn(menu->girl); });
    EXPECT_NEAR(girlTime, 0.5, 3 * frameTime);
    // Only y travels, from -6 to -0.63; x keeps the value buildMenu gave it. The title (7 to 2)
    // and the play button (-600 to -186) are checked the same way.
    EXPECT_NEAR(menu->girl->transform().position().x, 1.5f, 1e-4f);
    EXPECT_NEAR(menu->girl->transform().position().y, -0.63f, 1e-4f);
    EXPECT_FALSE(animatorOn(menu->title));
    // B: the title arrives after another gameSpeed.
    const double titleTime = until([&] { return animatorOn(menu->title); });
    EXPECT_NEAR(titleTime, 0.5, 3 * frameTime);
    EXPECT_NEAR(menu->title->transform().position().x, -0.5f, 1e-4f);
    EXPECT_NEAR(menu->title->transform().position().y, 2.0f, 1e-4f);
    // Play button: scale 1 in gameSpeed, moved in gameSpeed + 0.5; C: fades; D: live.
    seconds(0.55);
    EXPECT_NEAR(menu->playButton->transform().localScale().x, 1.0f, 1e-4f);
    EXPECT_TRUE(noneInteractable());
    const double liveTime = until([&] { return interactable(menu->playButton); });
    // The move lasts 0.5 + 0.5 = 1 s, of which 0.55 has passed, leaving 0.45; the fades then add
    // 0.25.
    EXPECT_NEAR(liveTime, 0.45 + 0.25, 3 * frameTime);
    const Vec3 play = menu->playButton->transform().localPosition();
    EXPECT_NEAR(play.x, 40, 1e-3f);
    EXPECT_NEAR(play.y, -186, 1e-3f);
    for (const auto& b : fourButtons()) EXPECT_TRUE(interactable(b)) << b->name();
    for (const auto& b : {menu->rateUsButton, menu->settingButton, menu->ppButton})
        EXPECT_EQ(alpha(b), 1.0f) << b->name();
    EXPECT_TRUE(animatorOn(menu->playButton));
}

TEST_F(MainMenuScriptTest, PlayLeavesForTheSpaSceneThroughTheLoadingScreen) {
    openMenu();
    until([&] { return interactable(menu->playButton); });
    // The counter is static, so it is compared with its value before the click and not with a
    // fixed number.
    const int counterBefore = GameManager::sceneCounter;
    menu->playButton->getComponent<Button>()->click();
    // No frame has run since the click, so these checks show what the handler does at once, before
    // any fade.
    EXPECT_TRUE(noneInteractable());
    EXPECT_FALSE(animatorOn(menu->playButton));
    EXPECT_FALSE(menu->exit->activeSelf());
    const Vec3 turn = menu->playButton->transform().eulerAngles();
    EXPECT_NEAR(turn.z, 0, 1e-3f) << "rotation reset";
    EXPECT_EQ(reported("MainMenu PlayButtonClicked=Play Button Clicked"), 1u);
    seconds(0.5 + frameTime);
    for (const auto& b : fourButtons()) EXPECT_EQ(alpha(b), 0.0f) << b->name();
    EXPECT_EQ(GameManager::sceneCounter, counterBefore + 1) << "pacing counter advanced once";
    // Adds the time already run since the click. The expected 2.1 s matches 0.5 for the button
    // fade plus the 0.8 and 0.8 that ScreenFaderTest finds for the leaving sequence.
    const double toLoading =
        0.5 + frameTime +
        until([&] { return !loadedScenes().empty() && loadedScenes().back() == "LoadingScene"; });
    EXPECT_NEAR(toLoading, 2.1, 4 * frameTime);
    EXPECT_EQ(LoadingScene::sceneNumber(), 1);
    // Checked again after the load, so a second advance on the way out would show.
    EXPECT_EQ(GameManager::sceneCounter, counterBefore + 1);
    EXPECT_EQ(reported("MainMenu PlayButtonClicked=Play Button Clicked"), 1u);
}

TEST_F(MainMenuScriptTest, RateUsOpensTheStorePageAlsoOffline) {
    // Set before the menu opens, so its start runs offline as well as the click.
    engine_.device().setReachabilityOverride(reachabilityForOnline(false));
    openMenu();
    menu->OnClickRateUs();
    std::vector<std::string> urls;
    for (const auto& r : engine_.trace().records())
        if (r["kind"] == "url") urls.push_back(r["url"].get<std::string>());
    // Comparing the whole list also proves that a single page was opened, its address ending in
    // rateUsLink.
    EXPECT_EQ(urls, std::vector<std::string>(
                        {"https://play.google.com/store/apps/details?id=com.glow.salon"}));
    EXPECT_EQ(reported("MainMenu RateUs=RateUs Button Clicked"), 1u);
    // The call came during the intro, so this also shows that the intro still runs to its end.
    until([&] { return interactable(menu->playButton); });
    EXPECT_TRUE(interactable(menu->rateUsButton)) << "the menu stays usable";
}

}  // namespace
}  // namespace platform::test
