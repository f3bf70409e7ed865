/*
 * Plays the main menu headless and checks when the rate-us prompt comes up, what each answer does
 * and what holds it back. A static counter carries over from one menu load to the next: a counted
 * quiet start lowers it, and a start that finds it at 0 makes the offer. The offer goes from
 * hidden through dimming to shown, pausing the game first and stopping time last. The counter
 * outlives a scene and the rated mark sits in the preferences, so the tests reload the menu to
 * imitate further starts.
 */
#include "monetisation/RateUsScript.hpp"

#include <filesystem>
#include <functional>
#include <memory>

#include "app/Game.hpp"
#include "core/ExitPopUp.hpp"
#include "core/GameManager.hpp"
#include "core/PreferenceKeys.hpp"
#include "monetisation/AdsScript.hpp"
#include "monetisation/MobAdsFixture.hpp"
#include "platform/analytics/AnalyticsService.hpp"
#include "platform/audio/AudioService.hpp"
#include "platform/render/RenderFixture.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "platform/ui/Button.hpp"

namespace platform::test {
namespace {

using Phase = RateUsScript::Phase;

// The real main menu, loaded headless with the game's types, assets and the test ad network;
// consent given, so only the prompt can come up by itself.
class RateUsTest : public MobAdsTest {
  protected:
    // The backend is made from the base's engine before the constructor body runs. In the body the
    // game's types are registered ahead of loadBuildList, which takes the registry along with the
    // scenes folder.
    RateUsTest() : backend_(headlessBackend(engine_)) {
        installAudio(engine_, {GLOW_ASSET_DIR, true});
        installAnalytics(engine_);
        app::registerGameTypes(engine_.registry());
        BuildList list =
            loadBuildList(std::filesystem::path(GLOW_ASSET_DIR) / "scenes", engine_.registry());
        EXPECT_THAT(list.problems, ::testing::IsEmpty());
        engine_.scenes().setBuildList(std::move(list.scenes));
        prefs().setInt(PreferenceKeys::Consent, 1);
        setOnline(true);
    }

    // One counted start: the menu loads and runs `s` seconds.
    void start(double s = 3) {
        // A failed load ends start() but not the test that called it, because ASSERT_THAT returns
        // from the function it stands in.
        ASSERT_THAT(engine_.scenes().loadNow("1. Main Menu Scene"), ::testing::IsEmpty());
        seconds(s);
    }
    // Counted starts until the prompt is up (fails after `limit`); how many it took.
    int startsUntilShown(int limit = 8) {
        for (int n = 1; n <= limit; ++n) {
            start();
            if (rate().phase() == Phase::shown) return n;
            EXPECT_EQ(rate().phase(), Phase::hidden) << "start " << n;
        }
        // Counting begins at 1, so 0 can only mean that the prompt did not come within the limit.
        return 0;
    }

    // These helpers look the object up again at each call because each start loads the menu anew.
    // They dereference the result unchecked, so the menu must be loaded first.
    AdsScript& ads() { return *world().findComponents<AdsScript>().front(); }
    RateUsScript& rate() { return *world().findComponents<RateUsScript>().front(); }
    GameObject& object(std::string_view path) { return *world().findPath(path); }
    bool popUpUp() { return object("Canvas/RateUsPopUp").activeSelf(); }
    bool playShown() { return object("Canvas/PlayButton").activeSelf(); }
    std::size_t storeOpens() {
        return count("url",
                     {{"url", "https://play.google.com/store/apps/details?id=com.glowsalon.game"}});
    }
    std::size_t rateEvents() {
        std::size_t n = 0;
        // The kind is tested first, so the event and its parameters are read only from analytics
        // records. Each match adds 1, as a true condition counts as 1.
        for (const auto& r : engine_.trace().records())
            n += r["kind"] == "analytics" && r["event"] == "GamePlay" &&
                 r["params"].value("RateUs", "") == "RateUs Button Clicked From PopUp";
        return n;
    }

    // Being a member of the derived class, the backend is destroyed before the engine it was made
    // from.
    std::unique_ptr<SdlBackend> backend_;
};

TEST_F(RateUsTest, TheThirdStartDimsAfterAMomentThenShowsThePopUpAndStopsTime) {
    start();
    start();
    EXPECT_EQ(RateUsScript::iterationCounter, 0);
    EXPECT_EQ(rate().phase(), Phase::hidden);

    ASSERT_THAT(engine_.scenes().loadNow("1. Main Menu Scene"), ::testing::IsEmpty());
    // The delay ends between 1.5 and 1.6 seconds after the load, so the two checks bracket it.
    seconds(1.5);
    EXPECT_EQ(rate().phase(), Phase::hidden);
    EXPECT_FALSE(GameManager::gamePaused);
    seconds(0.1);
    EXPECT_EQ(rate().phase(), Phase::dimming);
    EXPECT_TRUE(GameManager::gamePaused);
    EXPECT_TRUE(rate().blackTexture->raycastTarget);
    EXPECT_FALSE(playShown());
    EXPECT_FALSE(popUpUp());
    // Time must still run while the screen dims; the scale drops to 0 only once the pop-up is up.
    EXPECT_EQ(clock().timeScale(), 1);
    seconds(0.5);
    EXPECT_EQ(rate().phase(), Phase::shown);
    EXPECT_TRUE(popUpUp());
    EXPECT_EQ(clock().timeScale(), 0);
    EXPECT_NEAR(rate().blackTexture->color.a, 0.5f, 1e-3);
    EXPECT_EQ(RateUsScript::iterationCounter, 0);
}

TEST_F(RateUsTest, LaterGivesFourQuietStartsAndTheFifthOffersAgain) {
    ASSERT_EQ(startsUntilShown(), 3);
    rate().WillRateUsLaterButton();
    EXPECT_EQ(clock().timeScale(), 1);
    EXPECT_EQ(RateUsScript::iterationCounter, 4);
    EXPECT_FALSE(popUpUp());
    EXPECT_FALSE(GameManager::gamePaused);
    EXPECT_FALSE(rate().blackTexture->raycastTarget);
    // The buttons and the clear screen come back over time, so they are checked after a wait that
    // needs the time scale of 1 again.
    seconds(3);
    EXPECT_TRUE(playShown());
    EXPECT_NEAR(rate().blackTexture->color.a, 0, 1e-3);
    EXPECT_TRUE(object("Canvas/PlayButton").getComponent<Button>()->interactable);

    // Later left the counter at 4: four starts take it to 3, 2, 1 and 0, and the fifth finds 0 and
    // offers.
    EXPECT_EQ(startsUntilShown(), 5);
    EXPECT_EQ(storeOpens(), 0u);
    EXPECT_EQ(prefs().getInt(PreferenceKeys::IsWeRated), 0);
}

TEST_F(RateUsTest, RateOpensTheStoreOnceAndNoPromptComesAgainAlsoAfterARestart) {
    ASSERT_EQ(startsUntilShown(), 3);
    rate().RateUsButton();
    rate().RateUsButton();  // a double tap
    // An answer after the first must change nothing: a Later that still counted would put the
    // counter at 4 instead of leaving it at 0.
    rate().WillRateUsLaterButton();
    EXPECT_EQ(storeOpens(), 1u);
    EXPECT_EQ(rateEvents(), 1u);
    EXPECT_EQ(prefs().getInt(PreferenceKeys::IsWeRated), 1);
    EXPECT_EQ(RateUsScript::iterationCounter, 0);
    EXPECT_EQ(clock().timeScale(), 1);
    EXPECT_FALSE(GameManager::gamePaused);

    // The counter is at 0 here, which would bring an offer at each start; the saved rating is what
    // holds it back.
    for (int n = 0; n < 3; ++n) {
        start();
        EXPECT_EQ(rate().phase(), Phase::hidden);
    }
    // A new run of the app on the same install.
    RateUsScript::iterationCounter = RateUsScript::firstIteration;
    // Four starts are enough to use up the first iterations and then start again with the counter
    // at 0.
    for (int n = 0; n < 4; ++n) {
        start();
        EXPECT_EQ(rate().phase(), Phase::hidden);
        EXPECT_EQ(clock().timeScale(), 1);
    }
    EXPECT_EQ(RateUsScript::iterationCounter, 0);
    EXPECT_EQ(storeOpens(), 1u);
}

TEST_F(RateUsTest, OfflineOffersNothingAndTheNextStartOffersAgain) {
    start();
    start();
    setOnline(false);
    start();
    EXPECT_EQ(rate().phase(), Phase::hidden);
    EXPECT_FALSE(GameManager::gamePaused);
    EXPECT_TRUE(playShown());
    setOnline(true);
    // The offline start used nothing up: the counter is still 0, so the very next start online
    // offers.
    EXPECT_EQ(startsUntilShown(), 1);
}

TEST_F(RateUsTest, AComponentThatIsNotCounterBasedLeavesTheCounterAlone) {
    for (int n = 0; n < 4; ++n) {
        ASSERT_THAT(engine_.scenes().loadNow("1. Main Menu Scene"), ::testing::IsEmpty());
        // The flag is cleared after each load and before time runs, since the load brings the
        // scene's own value back.
        rate().isCounterBased = false;
        seconds(3);
        EXPECT_EQ(rate().phase(), Phase::hidden);
    }
    EXPECT_EQ(RateUsScript::iterationCounter, RateUsScript::firstIteration);
}

TEST_F(RateUsTest, AnswersBeforeThePopUpIsShownAreIgnored) {
    start();
    start();
    ASSERT_THAT(engine_.scenes().loadNow("1. Main Menu Scene"), ::testing::IsEmpty());
    // At 1.7 seconds the dimming has begun but the pop-up, due by 2.1, is not up yet.
    seconds(1.7);
    ASSERT_EQ(rate().phase(), Phase::dimming);
    rate().RateUsButton();
    rate().WillRateUsLaterButton();
    EXPECT_EQ(storeOpens(), 0u);
    EXPECT_EQ(RateUsScript::iterationCounter, 0);
    seconds(0.5);
    EXPECT_EQ(rate().phase(), Phase::shown);
    EXPECT_EQ(clock().timeScale(), 0);
}

TEST_F(RateUsTest, TheOfferWaitsForTheExitPopUpAndForThePrivacyPopUp) {
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    const std::vector<Case> cases = {
        {"exit pop-up",
         [this] {
             engine_.input().backKey(true);
             frames(1);
             engine_.input().backKey(false);
         },
         [this] { object("ExitPopUp").getComponent<ExitPopUp>()->NoButton(); }},
        {"privacy pop-up", [this] { ads().PrivacyPolicyButtonPressed(); },
         [this] { ads().PrivacyPolicyPopUpButtonPressed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A counter of 0 makes the next load offer at once. The second round needs this too,
        // because Later has just set it to 4.
        RateUsScript::iterationCounter = 0;
        ASSERT_THAT(engine_.scenes().loadNow("1. Main Menu Scene"), ::testing::IsEmpty());
        // The other pop-up is opened at 1.2 seconds, before the offer falls due, and then kept
        // open well past that moment.
        seconds(1.2);
        c.open();
        seconds(3);
        EXPECT_EQ(rate().phase(), Phase::hidden);
        EXPECT_FALSE(GameManager::gamePaused);
        c.close();
        seconds(1);
        EXPECT_EQ(rate().phase(), Phase::shown);
        // Later sets the time scale back to 1, so the next round's delays can run.
        rate().WillRateUsLaterButton();
    }
}

}  // namespace
}  // namespace platform::test
