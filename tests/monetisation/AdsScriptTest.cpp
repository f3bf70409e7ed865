#include "monetisation/AdsScript.hpp"

#include "audio/SettingScript.hpp"
#include "core/GameManager.hpp"
#include "core/PreferenceKeys.hpp"
#include "monetisation/MobAdsFixture.hpp"

namespace platform::test {
namespace {

constexpr char menu[] = "1. Main Menu Scene";
constexpr char spa[] = "2. Spa Scene";
constexpr char makeover[] = "3. Makeover Scene";
constexpr char dressUp[] = "4. DressUp Scene";

// Scenes holding an AdsScript with its pop-up, three menu buttons (the last one switched off by
// the scene), the website button and the exit pop-up, next to the sound manager, one effect
// source and the kept music. The wrapper is made before the first scene and kept.
class AdsScriptTest : public MobAdsTest {
  protected:
    AdsScriptTest() {
        std::vector<SceneEntry> list;
        // The init-capture copies the flag into the loader, which runs long after this loop has
        // ended. build is static, so a loader holds no pointer to the fixture.
        for (const auto& [name, banner] : scenes)
            list.push_back({name, [banner = banner](World& w) {
                                build(w, banner);
                                return std::vector<std::string>{};
                            }});
        engine_.scenes().setBuildList(std::move(list));
        makeWrapper();
        GameObject& music = world().createObject("BGMusic");
        // Kept across loads, so volume("BGMusic") finds it in whichever scene is open.
        world().dontDestroyOnLoad(music);
        music.addComponent<AudioSource>();
    }

    static void build(World& w, bool showBannerAd) {
        auto& ads = w.createObject("Ads").addComponent<AdsScript>();
        ads.showBannerAd = showBannerAd;
        GameObject& popUp = w.createObject("PrivacyPopUp");
        popUp.setActive(false);
        ads.personalizeObjectPopUp = &popUp;
        for (const char* name : {"Play", "RateUs", "MoreGames"})
            ads.UIButtons.emplace_back(&w.createObject(name));
        // Switched off before AdsScript runs, so a restore that simply activated all three buttons
        // would show up as a third true.
        ads.UIButtons.back()->setActive(false);
        ads.exitPopUp = &w.createObject("ExitPopUp");
        ads.websiteButton = &w.createObject("Website");
        ads.websiteLink = "https://glow.example/privacy";
        w.createObject("SoundManager").addComponent<AudioSource>();
        // 0.8 differs from the full volume of 1, which lets a test tell an untouched effect source
        // from one set to the sound setting.
        w.createObject("Bubbles").addComponent<AudioSource>().setVolume(0.8f);
    }

    // The frame after the load lets the new scene's components start. A failed ASSERT leaves only
    // this helper, not the calling test.
    void open(const std::string& scene) {
        ASSERT_TRUE(engine_.scenes().loadNow(scene).empty());
        frames(1);
    }
    AdsScript& ads() { return *world().find("Ads")->getComponent<AdsScript>(); }
    // Finds inactive objects too, but the name must exist in the current scene: the result is used
    // without a null check.
    bool active(const char* name) { return world().find(name)->activeSelf(); }
    float volume(const char* name) {
        return world().find(name)->getComponent<AudioSource>()->volume();
    }
    std::vector<bool> buttons() { return {active("Play"), active("RateUs"), active("MoreGames")}; }
    std::size_t bannerCalls(const char* call) { return count("ad", {{"call", call}}); }

    // Starts the wrapper from an online main menu and lets its first loads land.
    void initialisedOnTheMenu() {
        // A stored Consent of 1 keeps the pop-up away, so time is not stopped while the loads
        // land.
        platform::prefs().setInt(PreferenceKeys::Consent, 1);
        open(menu);
        seconds(1);
        ASSERT_TRUE(MobAdsNetwork::instance->initialized);
    }

    const std::vector<std::pair<std::string, bool>> scenes = {
        {menu, true}, {spa, false}, {makeover, false}, {dressUp, true}};
    const std::vector<bool> hidden = {false, false, false};
    // Same order as buttons(): Play, RateUs, MoreGames, the last being the one the scene itself
    // keeps off.
    const std::vector<bool> restored = {true, true, false};
};

TEST_F(AdsScriptTest, FirstStartOnlineStartsTheWrapperAndBringsUpThePopUpAfterOneSecond) {
    open(menu);
    // Written by the online start itself, before the player has pressed anything; Consent follows
    // only with the pop-up's button.
    EXPECT_EQ(prefs().getInt(PreferenceKeys::ConsentSet), 1);
    EXPECT_TRUE(GameManager::mobAdsInitialized);
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 1u);
    EXPECT_EQ(buttons(), hidden);
    EXPECT_FALSE(active("PrivacyPopUp"));

    // 0.9 s and then 0.2 s more put the pop-up's one second between two checks.
    seconds(0.9);
    EXPECT_FALSE(active("PrivacyPopUp"));
    EXPECT_EQ(clock().timeScale(), 1);
    seconds(0.2);
    EXPECT_TRUE(active("PrivacyPopUp"));
    EXPECT_FALSE(active("Website"));
    EXPECT_FALSE(active("ExitPopUp"));
    EXPECT_EQ(clock().timeScale(), 0);
    // The mute reaches the effect source alone; the sound manager and the music keep their volume
    // of 1.
    EXPECT_EQ(volume("Bubbles"), 0);
    EXPECT_EQ(volume("SoundManager"), 1);
    EXPECT_EQ(volume("BGMusic"), 1);

    ads().PrivacyPolicyPopUpButtonPressed();
    EXPECT_FALSE(active("PrivacyPopUp"));
    EXPECT_TRUE(active("Website"));
    EXPECT_TRUE(active("ExitPopUp"));
    EXPECT_EQ(buttons(), restored);
    EXPECT_EQ(prefs().getInt(PreferenceKeys::Consent), 1);
    EXPECT_EQ(clock().timeScale(), 1);
    EXPECT_EQ(volume("Bubbles"), 1) << "the sound setting's volume, not the 0.8 it had";
    EXPECT_EQ(volume("SoundManager"), 1);
}

TEST_F(AdsScriptTest, AcknowledgedPopUpStaysAwayAndButtonsComeBackAtOnce) {
    prefs().setInt(PreferenceKeys::Consent, 1);
    open(menu);
    EXPECT_EQ(buttons(), restored);
    seconds(2);
    EXPECT_FALSE(active("PrivacyPopUp"));
    EXPECT_EQ(clock().timeScale(), 1);
    // No pop-up means no mute and no restore, so the scene's own 0.8 is still there.
    EXPECT_EQ(volume("Bubbles"), 0.8f);
}

TEST_F(AdsScriptTest, PopUpSwitchedOffForTheRunRestoresTheButtons) {
    GameManager::showPopUp = false;
    open(menu);
    EXPECT_EQ(buttons(), restored);
    seconds(2);
    EXPECT_FALSE(active("PrivacyPopUp"));
}

TEST_F(AdsScriptTest, PrivacyButtonOpensThePopUpWithoutMuting) {
    // Acknowledged beforehand, so the pop-up opens here through the button and not by the timed
    // start.
    prefs().setInt(PreferenceKeys::Consent, 1);
    open(menu);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ads().PrivacyPolicyButtonPressed();
        EXPECT_TRUE(active("PrivacyPopUp"));
        EXPECT_EQ(buttons(), hidden);
        EXPECT_FALSE(active("ExitPopUp"));
        EXPECT_TRUE(active("Website"));
        EXPECT_EQ(clock().timeScale(), 0);
        // Opening leaves the volume as it is: 0.8 in round 0. Acknowledging sets 1 even though
        // nothing was muted, so round 1 starts from 1.
        EXPECT_EQ(volume("Bubbles"), round == 0 ? 0.8f : 1);

        ads().PrivacyPolicyPopUpButtonPressed();
        EXPECT_EQ(buttons(), restored) << "the scene's inactive button stays inactive";
        EXPECT_EQ(clock().timeScale(), 1);
        EXPECT_EQ(volume("Bubbles"), 1);
    }
}

// The pop-up's mute is lifted to the volume the scene's settings panel gives, or to the sound
// switch alone in a scene without one.
TEST_F(AdsScriptTest, AcknowledgingGivesEffectsTheVolumeOfTheSoundSetting) {
    struct Case {
        bool soundState;
        bool sliderPanel;
        float expected;
    };
    // With sound on, a scene without a slider panel gives 1 and one with it gives soundValue, 0.3.
    // With sound off both give 0, so the switch wins over the slider.
    for (const Case c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0.3f},
                         Case{false, true, 0}}) {
        SCOPED_TRACE(::testing::Message()
                     << "sound " << c.soundState << ", slider panel " << c.sliderPanel);
        app::resetGameState();
        // The previous case ended by acknowledging, which stores Consent as 1; without this reset
        // the pop-up would not come up again.
        prefs().setInt(PreferenceKeys::Consent, 0);
        GameManager::soundState = c.soundState;
        GameManager::soundValue = 0.3f;
        open(menu);
        // Added after the load but before the pop-up's button is pressed, which is when the volume
        // is chosen. Each open() brings a new scene, so the panel of one case does not reach the
        // next.
        if (c.sliderPanel)
            world().createObject("SettingsPanel").addComponent<SettingScript>().isSliderBased =
                true;
        seconds(1.1);
        ASSERT_TRUE(active("PrivacyPopUp"));
        EXPECT_EQ(volume("Bubbles"), 0);
        ads().PrivacyPolicyPopUpButtonPressed();
        EXPECT_EQ(volume("Bubbles"), c.expected);
    }
}

TEST_F(AdsScriptTest, OfflineMenuStartsNoWrapperButStillAsksForThePrivacyPolicy) {
    setOnline(false);
    open(menu);
    EXPECT_FALSE(prefs().hasKey(PreferenceKeys::ConsentSet));
    EXPECT_FALSE(GameManager::mobAdsInitialized);
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 0u);
    EXPECT_EQ(engine_.scheduler().runningSequences(), 1u) << "the pop-up's lead-in only";

    // Both flags hold values that a started wrapper would lead the next scenes to change: the
    // dress-up scene would clear isBannerHide, and an offline start would clear showAds.
    GameManager::isBannerHide = true;
    GameManager::showAds = true;
    open(spa);
    open(dressUp);
    EXPECT_EQ(MobAdsNetwork::instance->statusOfBanner, BannerStatus::Show)
        << "no banner calls before the wrapper was started";
    EXPECT_TRUE(GameManager::isBannerHide);
    EXPECT_TRUE(GameManager::showAds);
}

// The counts in a step are running totals. Spa and makeover each add a hide (1, then 2) and
// dress-up adds the first show. The menu after it wants the banner that is already up, so the
// totals stay at 2 and 1; after spa hides it again, the menu has to show it and they end at 3 and
// 2.
TEST_F(AdsScriptTest, EachSceneSetsTheBannerItWants) {
    initialisedOnTheMenu();
    struct Step {
        const char* scene;
        std::size_t hides, shows;
        bool bannerHide;
    };
    const Step steps[] = {
        {spa, 1, 0, true},   {makeover, 2, 0, true}, {dressUp, 2, 1, false},
        {menu, 2, 1, false}, {spa, 3, 1, true},      {menu, 3, 2, false},
    };
    // Shows made while the wrapper started are subtracted. Hides are compared as they are, so none
    // may have happened before the loop.
    const std::size_t shows = bannerCalls("banner.show");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.scene);
        open(s.scene);
        EXPECT_EQ(bannerCalls("banner.hide"), s.hides);
        EXPECT_EQ(bannerCalls("banner.show") - shows, s.shows);
        EXPECT_EQ(GameManager::isBannerHide, s.bannerHide);
        EXPECT_EQ(MobAdsNetwork::instance->statusOfBanner,
                  s.bannerHide ? BannerStatus::Hide : BannerStatus::Show);
    }
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 1u);
}

TEST_F(AdsScriptTest, SceneStartedOfflineAfterTheWrapperDropsThePendingInterstitial) {
    initialisedOnTheMenu();
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        // The online state has to be set before open(), as the scene's start reads it to decide
        // whether showAds survives.
        setOnline(online);
        GameManager::showAds = true;
        open(spa);
        EXPECT_EQ(GameManager::showAds, online);
        EXPECT_TRUE(GameManager::isBannerHide) << "banner calls are made offline too";
    }
}

TEST_F(AdsScriptTest, WebsiteButtonOpensTheLink) {
    prefs().setInt(PreferenceKeys::Consent, 1);
    open(menu);
    ads().WebsiteButtonPressed();
    // A cast to a reference throws std::bad_cast if the engine runs on another backend, which
    // fails the test here instead of at a null pointer.
    auto& device = dynamic_cast<RecordingDevice&>(engine_.deviceBackend());
    EXPECT_EQ(device.openedUrls(), std::vector<std::string>{"https://glow.example/privacy"});
}

}  // namespace
}  // namespace platform::test
