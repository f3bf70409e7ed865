#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/Game.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "platform/ui/Button.hpp"
#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::IsEmpty;

// The ad requests of a run's trace, as their extras ("npa" or nothing).
std::vector<std::string> requestExtras(const std::string& trace) {
    std::vector<std::string> out;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const auto record = nlohmann::json::parse(line);
        if (record["kind"] == "ad" && record.contains("request"))
            out.push_back(record["request"]["extras"].dump());
    }
    return out;
}

// The consent panel's answer as the next online main-menu start finds it, and what every ad
// request of that start then asks for.
TEST(ConsentScenario, AnAnsweredConsentSurvivesTheNextOnlineMenuStart) {
    struct Case {
        const char* answer;  // the consent panel's button, or none
        const char* stored;
        const char* extras;
    };
    const Case cases[] = {
        {"Decline", "0", R"({"npa":"1"})"},
        {"Accept", "1", "{}"},
        {nullptr, "1", "{}"},  // never asked: the online menu counts as personalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "never asked");
        const TempDir dir;
        if (c.answer) {
            const GameRun asked =
                playScript(dir, std::string("frames 1\ntap bound:") + c.answer + "\nframes 2\n",
                           {"--scene", "Ads Test Scene", "--network", "online"});
            ASSERT_EQ(asked.status, 0) << asked.output;
        }
        const GameRun menu = playScript(dir, std::string(R"(pref-set Consent 1
until trace ad-event format=banner event=loaded 5
until trace ad-event format=rewarded event=loaded 5
expect pref ConsentSet )") + c.stored + "\n",
                                        {"--network", "online"});
        ASSERT_EQ(menu.status, 0) << menu.output;
        const auto extras = requestExtras(menu.trace);
        EXPECT_GE(extras.size(), 3u) << "interstitial, banner and rewarded requests";
        for (const auto& e : extras) EXPECT_EQ(e, c.extras);
    }
}

// Script lines: the main menu of an install whose privacy policy is acknowledged, ready to play.
constexpr char menuReady[] = R"(pref-set Consent 1
until interactable path:Canvas/PlayButton 4
)";
constexpr char openSettings[] = "tap bound:SettingButtonPressed\nframes 2\n";
constexpr char soundButton[] = "tap bound:SoundButtonPressed\nframes 2\n";
constexpr char closeSettings[] = "tap path:Canvas/SettingsPanel/Panel/CloseButton\nframes 2\n";
constexpr char privacyButton[] = "tap bound:PrivacyPolicyButtonPressed\nframes 2\n";
constexpr char acknowledgePrivacy[] = "tap path:Canvas/PrivacyPopUp/Panel/OkButton\nframes 2\n";

// Back key and No on the exit pop-up, then the volume its click played at.
std::string exitClickAt(const char* volume) {
    return std::string(
               "key back\nframes 2\nmark\ntap bound:NoButton\nframes 2\n"
               "expect trace sound op=oneshot source=ExitPopUp volume=") +
           volume + "\n";
}

// The exit pop-up is hidden while the settings panel is open, so it is switched on again only
// after the sound setting changed; its click follows the setting all the same, and so it does
// after the privacy pop-up was acknowledged.
TEST(SoundScenario, TheExitPopUpsClickFollowsTheSoundSettingOnTheMainMenu) {
    struct Case {
        const char* story;
        std::string steps;
        const char* volume;
    };
    const Case cases[] = {
        {"sound off", std::string(openSettings) + soundButton + closeSettings, "0"},
        {"sound off and on again",
         std::string(openSettings) + soundButton + soundButton + closeSettings, "1"},
        {"privacy acknowledged", std::string(privacyButton) + acknowledgePrivacy, "1"},
        {"sound off, then privacy acknowledged",
         std::string(openSettings) + soundButton + closeSettings + privacyButton +
             acknowledgePrivacy,
         "0"},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const GameRun run = playScript(dir, menuReady + c.steps + exitClickAt(c.volume));
        EXPECT_EQ(run.status, 0) << c.story << "\n" << run.output;
    }
}

// Sound switched off in the spa stays off through Home and the privacy pop-up of a first start.
TEST(SoundScenario, SoundSwitchedOffInTheSpaStaysOffWhenTheMenusPrivacyPopUpIsAcknowledged) {
    const TempDir dir;
    const GameRun run = playScript(dir,
                                   std::string(closePlayIntro) + openSettings + soundButton +
                                       R"(tap bound:HomeButtonPressed
until scene "1. Main Menu Scene" 15
until active path:Canvas/PrivacyPopUp 3
)" + acknowledgePrivacy + exitClickAt("0"),
                                   {"--scene", "2. Spa Scene"});
    EXPECT_EQ(run.status, 0) << run.output;
}

// The real ads test scene in-process with the test network, whose screen tells whether the
// banner is drawn, on a device that stays offline so the wrapper waits for its initialisation.
class BannerScenario : public EngineTest {
  protected:
    BannerScenario() {
        installAudio(engine_, {GLOW_ASSET_DIR, true});
        app::registerGameTypes(engine_.registry());
        BuildList list =
            loadBuildList(std::filesystem::path(GLOW_ASSET_DIR) / "scenes", engine_.registry());
        EXPECT_THAT(list.problems, IsEmpty());
        engine_.scenes().setBuildList(std::move(list.scenes));
        engine_.device().setReachabilityOverride(reachabilityForOnline(false));
        EXPECT_THAT(engine_.scenes().loadNow("Ads Test Scene"), IsEmpty());
        frames(1);
    }
    void press(std::string_view path) { world().findPath(path)->getComponent<Button>()->click(); }
    bool bannerDrawn() const { return network.screen().banner.has_value(); }

    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    TestAdNetwork& network = installTestAdNetwork(engine_);
};

TEST_F(BannerScenario, TheLatestShowOrHideWinsBeforeTheWrapperIsInitialised) {
    press("Canvas/ConsentAndPolicy/ConsentPanel/DeclineButton");
    press("Canvas/TestPanel/ShowBannerButton");
    press("Canvas/TestPanel/HideBannerButton");
    seconds(1);
    ASSERT_FALSE(MobAdsNetwork::instance->initialized);
    ASSERT_TRUE(MobAdsNetwork::bannerView);
    EXPECT_FALSE(bannerDrawn()) << "hidden before it loaded";

    press("Canvas/TestPanel/ShowBannerButton");
    frames(2);
    EXPECT_TRUE(bannerDrawn());
    press("Canvas/TestPanel/HideBannerButton");
    frames(2);
    EXPECT_FALSE(bannerDrawn());

    // Online again: the retry initialises and the banner loaded anew stays hidden.
    engine_.device().setReachabilityOverride(reachabilityForOnline(true));
    seconds(6);
    ASSERT_TRUE(MobAdsNetwork::instance->initialized);
    EXPECT_FALSE(bannerDrawn());
    press("Canvas/TestPanel/ShowBannerButton");
    frames(2);
    EXPECT_TRUE(bannerDrawn());
}

}  // namespace
}  // namespace platform::test
