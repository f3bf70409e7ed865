/*
 * Runs the loading screen from the request for a scene to the moment that scene replaces it. The
 * wanted number is kept statically while the loading scene opens; its bar then fills with game
 * time, an interstitial may appear half-way, and a full bar starts the fade and asks for the load.
 * The ad flags are static too and carry over from one screen to the next, so tests set them before
 * opening one. The loading handle turns empty once the screen is gone, and several loops wait for
 * that.
 */
#include "core/LoadingScene.hpp"

#include <cstdlib>

#include "SceneFlowFixture.hpp"
#include "platform/audio/AudioService.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;

constexpr char interstitialShown[] = "Loading Interstitial=Interstitial Ad Shown";
constexpr char loadingLine[] =
    ".....................Loading The Desired Scene.....................";

class LoadingSceneTest : public SceneFlowTest {
  protected:
    // Opens the loading screen for `sceneNumber` (the load happens at the end of a frame) and
    // lets its first frame run.
    void openLoadingScreen(int sceneNumber) {
        // Calling this while a loading screen is open replaces it with a new one. A failed ASSERT
        // below leaves only this helper, not the test that called it.
        LoadingScene::LoadScene(sceneNumber);
        frames(2);
        ASSERT_TRUE(loading) << "the loading scene was not built";
    }
    [[nodiscard]] float fill() { return loading->LoadingBar->fillAmount(); }
    [[nodiscard]] int percentShown() {
        const std::string& text = loading->percentageText->text;
        EXPECT_EQ(text.rfind("Loading: ", 0), 0u) << text;
        EXPECT_EQ(text.back(), '%') << text;
        // The prefix is nine characters long, so the digits start at index 9, and atoi stops at
        // the percent sign: "Loading: 50%" gives 50.
        return std::atoi(text.c_str() + 9);
    }
};

TEST_F(LoadingSceneTest, BarFillsAtPointThreePerSecondOfGameTime) {
    openLoadingScreen(1);
    // The bar has already moved during the opening frames, so the test measures its gain from
    // here.
    const float start = fill();
    seconds(1);
    EXPECT_NEAR(fill() - start, 0.3f, 1e-3f);
    clock().setTimeScale(0.5f);
    seconds(1);
    // One second at half speed adds 0.15 to the 0.3 gained before.
    EXPECT_NEAR(fill() - start, 0.45f, 1e-3f) << "half speed at time scale 0.5";
    clock().setTimeScale(0);
    const float frozen = fill();
    seconds(1);
    EXPECT_EQ(fill(), frozen) << "stopped at time scale 0";
}

// A scene left behind a pause or a pop-up that stopped time: the bar fills all the same, and
// the next scene may open its pop-ups again.
TEST_F(LoadingSceneTest, StartsRunningWhateverTheLeavingSceneHadStopped) {
    LoadingScene::beginLeaving();
    GameManager::gamePaused = true;
    clock().setTimeScale(0);
    openLoadingScreen(1);
    EXPECT_EQ(clock().timeScale(), 1);
    EXPECT_FALSE(GameManager::gamePaused);
    EXPECT_FALSE(LoadingScene::sceneLeaving());
    const float start = fill();
    seconds(1);
    EXPECT_NEAR(fill() - start, 0.3f, 1e-3f);
}

TEST_F(LoadingSceneTest, CaptionAndInterstitialFollowTheAdFlags) {
    struct Case {
        bool showAds, showAdsOnHome;
        bool adsCaption;
        bool showAdsAfter, showAdsOnHomeAfter;
    };
    // When both flags are set, only showAds is used up and showAdsOnHome stays for a later screen.
    // A flag set alone is cleared by the time the load is requested.
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, true, false, false},
        {false, true, true, false, false},
        {true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "showAds " << c.showAds << ", showAdsOnHome " << c.showAdsOnHome);
        GameManager::showAds = c.showAds;
        GameManager::showAdsOnHome = c.showAdsOnHome;
        // Reports pile up over the cases, so each case counts only what it adds.
        const std::size_t before = reported(interstitialShown);
        openLoadingScreen(1);
        EXPECT_EQ(loading->adsTextObject->activeSelf(), c.adsCaption);
        EXPECT_EQ(loading->loadingTextObject->activeSelf(), !c.adsCaption);

        // Frame by frame up to the moment the next scene is asked for.
        bool crossedHalf = false;
        // The loop ends when the load is requested or the screen is gone. The check after the
        // frame is needed too, because fill() reads through the handle.
        while (loading && !engine_.scenes().loadPending()) {
            const float previous = fill();
            const std::size_t shownBefore = reported(interstitialShown);
            frames(1);
            if (!loading) break;
            const bool shownNow = reported(interstitialShown) > shownBefore;
            // The crossing is taken once, in the frame where the fill goes from below 50 to 50 or
            // more. An ad in an earlier or later frame lands in the other branch and fails.
            if (!crossedHalf && fill() * 100 >= 50) {
                crossedHalf = true;
                EXPECT_LT(previous * 100, 50);
                EXPECT_EQ(shownNow, c.adsCaption) << "in the first frame at or past half-way";
            } else {
                EXPECT_FALSE(shownNow) << "only in the first frame past half-way, fill " << fill();
            }
        }
        EXPECT_TRUE(crossedHalf);
        EXPECT_EQ(reported(interstitialShown) - before, c.adsCaption ? 1u : 0u);
        EXPECT_EQ(GameManager::showAds, c.showAdsAfter);
        EXPECT_EQ(GameManager::showAdsOnHome, c.showAdsOnHomeAfter);
        // Lets the requested load take place before the next case opens its own screen.
        frames(1);
    }
}

TEST_F(LoadingSceneTest, BothFlagsSetLeaveTheHomeAdForTheNextLoadingScreen) {
    GameManager::showAds = true;
    GameManager::showAdsOnHome = true;
    openLoadingScreen(1);
    // Four seconds are more than the 1 / 0.3, or about 3.33, that the bar needs, so this screen
    // has had its ad and asked for its scene.
    seconds(4);
    EXPECT_FALSE(GameManager::showAds);
    EXPECT_TRUE(GameManager::showAdsOnHome);
    openLoadingScreen(2);
    EXPECT_TRUE(loading->adsTextObject->activeSelf());
    seconds(4);
    EXPECT_FALSE(GameManager::showAdsOnHome);
    EXPECT_EQ(reported(interstitialShown), 2u);
}

TEST_F(LoadingSceneTest, PercentageNeverPassesOneHundredAndHoldsThereWhileTheSceneLoads) {
    openLoadingScreen(1);
    int last = 0;
    bool sawHalf = false;
    while (loading) {
        const int shown = percentShown();
        EXPECT_GE(shown, last);
        EXPECT_LE(shown, 100);
        // Half a percent is the error of rounding to nearest: a fill of 0.456 may show 46, which
        // is 0.4 off, while cutting it to 45 would be 0.6 off and fail.
        EXPECT_NEAR(shown, fill() * 100, 0.5f);
        sawHalf = sawHalf || shown == 50;
        last = shown;
        // A pending load means the bar is full, so the text must already stand at 100 in that
        // frame.
        if (engine_.scenes().loadPending()) {
            EXPECT_EQ(shown, 100);
        }
        frames(1);
    }
    EXPECT_EQ(last, 100);
    EXPECT_TRUE(sawHalf);
}

TEST_F(LoadingSceneTest, WantedSceneIsRequestedOnceAfterAboutThreePointThreeSeconds) {
    // Numbers count from 0 while the names count from 1, so number 1 opens "2. Spa Scene".
    const std::pair<int, const char*> cases[] = {{0, "1. Main Menu Scene"},
                                                 {1, "2. Spa Scene"},
                                                 {2, "3. Makeover Scene"},
                                                 {3, "4. DressUp Scene"}};
    for (const auto& [number, name] : cases) {
        SCOPED_TRACE(name);
        openLoadingScreen(number);
        EXPECT_EQ(LoadingScene::sceneNumber(), number);
        int framesToLoad = 0;
        // Counts frames until the screen is replaced. The tolerance of three frames covers those
        // spent in opening it and the wait for the load at the end of a frame.
        while (loading) {
            frames(1);
            ++framesToLoad;
        }
        EXPECT_NEAR(framesToLoad * frameTime, 1 / 0.3, 3 * frameTime);
        EXPECT_EQ(loadedScenes().back(), name);
    }
    // One line for each of the four screens: the request is not repeated.
    EXPECT_EQ(logged(loadingLine), 4u);
}

TEST_F(LoadingSceneTest, FullBarFadesOutAndAsksOnlyOnceWhenTheLoadFails) {
    // A build list without the wanted scene: the load is refused and the screen stays.
    auto scenes = engine_.scenes().buildList();
    std::erase_if(scenes, [](const SceneEntry& e) { return e.name == "2. Spa Scene"; });
    engine_.scenes().setBuildList(scenes);
    openLoadingScreen(1);
    // The bar is full after about 3.33 s. The rest of the 5 s gives the screen many frames in
    // which it could wrongly ask again.
    seconds(5);
    ASSERT_TRUE(loading);
    EXPECT_EQ(logged(loadingLine), 1u);
    EXPECT_EQ(ScreenFader::instance->fadingDirection(), 1);
}

TEST_F(LoadingSceneTest, TheNextScenesSoundsAreMadeWhileTheBarFills) {
    namespace fs = std::filesystem;
    // The last argument 0 keeps a driver that is already set in the environment. It must come
    // before the audio service is installed.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    AudioSettings settings;
    settings.assetDir = dir_.path();
    settings.headless = true;
    AudioService& audio = installAudio(engine_, settings);
    fs::create_directories(dir_ / "sounds");
    fs::create_directories(dir_ / "scenes");
    writeFile(dir_ / "sounds" / "ring.json",
              R"({"voices": [{"wave": "sine", "frequency": 660, "duration": 0.1}]})");
    // The build list leads from the scene name to spa.json, and that file names the clip. All
    // three files must exist before the loading screen opens, because the sounds are made while
    // its bar fills.
    writeFile(dir_ / "scenes" / "build.json",
              R"({"scenes": [{"name": "2. Spa Scene", "file": "spa.json"}]})");
    writeFile(dir_ / "scenes" / "spa.json", R"({"objects": [{"name": "Bell", "components": [
        {"type": "AudioSource", "clip": "sounds/ring.json"}]}]})");
    openLoadingScreen(1);
    while (loading) frames(1);
    ASSERT_EQ(loadedScenes().back(), "2. Spa Scene");
    // The scene takes the clip made ahead: its recipe is not read again.
    fs::remove(dir_ / "sounds" / "ring.json");
    std::vector<std::string> problems;
    // 0.1 s at 44100 frames per second makes 4410 frames. With the recipe deleted, a full clip and
    // no problems mean that it was taken from memory.
    EXPECT_EQ(audio.load("sounds/ring.json", problems).frameCount(), 4410u);
    EXPECT_THAT(problems, ::testing::IsEmpty());
}

TEST_F(LoadingSceneTest, SceneNumberOutsideTheTableLoadsNothing) {
    // Valid numbers are 0 to 3, so -1 and 4 lie just outside at either end.
    for (int number : {-1, 4, 99}) {
        SCOPED_TRACE(number);
        openLoadingScreen(number);
        // Counted after the screen has opened, so that the load which opened it is left out.
        const std::size_t loadsBefore = loadedScenes().size();
        seconds(5);
        ASSERT_TRUE(loading) << "stays on its full bar";
        // At 0.3 per second, 5 s would give 1.5; the fill is held at exactly 1.
        EXPECT_EQ(fill(), 1.0f);
        EXPECT_EQ(loadedScenes().size(), loadsBefore);
        EXPECT_EQ(ScreenFader::instance->fadingDirection(), 1) << "fading out";
    }
}

TEST_F(LoadingSceneTest, HiddenBannerComesBackOnlyOnceTheAdNetworkWasAskedToInitialise) {
    struct Case {
        bool initialised, hidden;
        bool shown;
    };
    // Only the row with both flags set shows the banner, and only then is isBannerHide cleared. In
    // the first row it stays true, so the banner is still marked as hidden for a later screen.
    const Case cases[] = {
        {false, true, false}, {true, true, true}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "initialised " << c.initialised << ", hidden " << c.hidden);
        GameManager::mobAdsInitialized = c.initialised;
        GameManager::isBannerHide = c.hidden;
        const std::size_t before = reported("Loading Banner=Banner Ad Shown");
        openLoadingScreen(1);
        // Checked right after opening, so the banner has to return as the screen starts and not
        // while the bar fills.
        EXPECT_EQ(reported("Loading Banner=Banner Ad Shown") - before, c.shown ? 1u : 0u);
        EXPECT_EQ(GameManager::isBannerHide, c.hidden && !c.shown);
    }
}

TEST_F(LoadingSceneTest, EachLoadingScreenReportsItsStart) {
    openLoadingScreen(1);
    // The match is on the whole list: with the flags at their start values, nothing else is
    // reported in the opening frames.
    EXPECT_THAT(reports(), ElementsAre("Loading LoadingStart=Loading Scene"));
}

TEST_F(LoadingSceneTest, MissingReferencesAreNamedWhenTheSceneLoads) {
    // Checked before anything runs, so the unset screen never starts.
    auto& unset = world().createObject("Loading").addComponent<LoadingScene>();
    FieldContext ctx;
    unset.type().validate(unset, ctx);
    // One error for each unset reference. LoadingTime and barFilled are registered fields too, but
    // add none.
    ASSERT_EQ(ctx.errors().size(), 4u);
    for (const char* field : {"LoadingBar", "percentageText", "loadingTextObject", "adsTextObject"})
        EXPECT_THAT(ctx.errors(), testing::Contains(testing::HasSubstr(field)));
    world().destroy(unset.gameObject());
}

TEST_F(LoadingSceneTest, SceneFlowComponentsReachSceneFilesWithTheirFieldsInOrder) {
    struct Case {
        const char* type;
        std::vector<std::string> fields, statics;
    };
    // The lists are compared by position, so adding, renaming or reordering a registered field
    // means changing its row here. Instance fields and statics are registered apart and therefore
    // compared apart.
    const Case cases[] = {
        {"LoadingScene",
         {"LoadingBar", "LoadingTime", "barFilled", "percentageText", "loadingTextObject",
          "adsTextObject"},
         {"SceneNumber"}},
        {"ScreenFader",
         {"FadingTexture", "FadingSpeed", "a", "Depth", "FadingDirection"},
         {"instance"}},
        {"MainMenuScript",
         {"girl", "title", "playButton", "bgMusicInstance", "exit", "ppButton", "rateUsButton",
          "settingButton", "rateUsLink"},
         {"bgMusic"}},
        {"ExitPopUp",
         {"ExitPopBg", "blackTexture", "arrayOfButtonsToHide", "buttonAudioSource",
          "buttonClickSound"},
         {}},
        {"EnableDisableItems", {"buttons", "buttonsWhichAreFalse"}, {"instance"}},
        {"EyeScript", {"minDelay", "maxDelay", "IsSpriteRendererBased", "IsImageBased"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ComponentType* type = engine_.registry().find(c.type);
        ASSERT_NE(type, nullptr);
        std::vector<std::string> fields, statics;
        for (const FieldInfo& f : type->fields()) fields.push_back(f.name);
        for (const FieldInfo& f : type->staticFields()) statics.push_back(f.name);
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(statics, c.statics);
    }
}

}  // namespace
}  // namespace platform::test
