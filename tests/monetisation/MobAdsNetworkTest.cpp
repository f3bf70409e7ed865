/*
 * Runs the ad wrapper through its whole life on the test network: start, offline retry, banner,
 * interstitial rotation, rewarded outcomes and access by name. Network events are queued and
 * handled on a later frame, so most tests act, run some frames or seconds, and then read the trace
 * and the log. The durations are chosen around the test network's load delay, the five second
 * retry and the five second reward countdown, so changing one of those means changing the waits
 * here.
 */
#include "core/PreferenceKeys.hpp"
#include "monetisation/MobAdsFixture.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;

TEST_F(MobAdsTest, SecondWrapperDestroysItsOwnObjectAndTheFirstIsKept) {
    MobAdsNetwork& first = makeWrapper();
    makeWrapper("SecondMobAds");
    frames(1);
    EXPECT_EQ(MobAdsNetwork::instance.get(), &first);
    EXPECT_EQ(world().find("SecondMobAds"), nullptr);
    EXPECT_TRUE(first.gameObject().keptAcrossLoads());
    // A single line: the second wrapper goes away without logging its own package name.
    EXPECT_THAT(logs, ElementsAre("info: Package Name IS :com.glow.salon"));
}

TEST_F(MobAdsTest, StartAsksForAPackageName) {
    MobAdsNetwork& w = makeWrapper();
    // Cleared before the first frame, which is when the wrapper checks the name.
    w.PackageName.clear();
    frames(1);
    EXPECT_THAT(logs, ElementsAre("error: Enter a valid package name in inspector view!"));
}

TEST_F(MobAdsTest, InitialisationLoadsEveryAdSwitchedOnOnceOnly) {
    MobAdsNetwork& w = initialised();
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 1u);
    EXPECT_EQ(count("ad-event", {{"event", "initialized"}}), 1u);
    EXPECT_THAT(units("interstitial.load"), ElementsAre("inter-0"));
    EXPECT_THAT(units("banner.load"), ElementsAre(testAdUnits::banner));
    EXPECT_THAT(units("rewarded.load"), ElementsAre(testAdUnits::rewarded));
    EXPECT_EQ(w.interstitialCounter, 0);
    EXPECT_TRUE(network.appPauseOnBackground());

    // A repeated call on an initialised wrapper reaches neither the network nor the loads.
    w.InitializeAds();
    seconds(1);
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 1u);
    EXPECT_EQ(units("banner.load").size(), 1u);
}

TEST_F(MobAdsTest, OfflineRetryRunsEveryFiveRealSecondsOnePendingAtATime) {
    setOnline(false);
    MobAdsNetwork& w = makeWrapper();
    clock().setTimeScale(0);  // a pop-up stops game time; the retry goes on
    w.InitializeAds();
    w.InitializeAds();  // a second call while one is pending starts no second chain
    EXPECT_TRUE(w.initializedCalled);
    frames(2);  // the second call's sequence waits out its 0 s and ends
    EXPECT_EQ(engine_.scheduler().runningSequences(), 1u);

    for (int retry = 1; retry <= 3; ++retry) {
        // 4.9 s and 0.1 s make up one period of five seconds: the same sequence is still waiting
        // just before its end, and a single new wait has replaced it just after.
        seconds(4.9);
        EXPECT_EQ(engine_.scheduler().runningSequences(), 1u) << "retry " << retry;
        seconds(0.1);  // the retry finds the device still offline and waits again
        EXPECT_TRUE(w.initializedCalled) << "retry " << retry;
        EXPECT_EQ(engine_.scheduler().runningSequences(), 1u) << "retry " << retry;
    }
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 0u);

    // Going online starts nothing by itself; the next retry, up to five seconds later, notices it
    // and clears initializedCalled.
    setOnline(true);
    seconds(5);
    EXPECT_FALSE(w.initializedCalled);
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 1u);
    seconds(1);
    EXPECT_TRUE(w.initialized);
    EXPECT_EQ(engine_.scheduler().runningSequences(), 0u);
}

TEST_F(MobAdsTest, RequestsAreNonPersonalisedUnlessConsentSetIsOne) {
    struct Case {
        std::optional<int> consentSet;
        const char* request;
    };
    // The case without a stored value has to come first, since the key is not removed again once a
    // later case has set it.
    const Case cases[] = {
        {std::nullopt, R"({"keywords":["game"],"extras":{"npa":"1"}})"},
        {0, R"({"keywords":["game"],"extras":{"npa":"1"}})"},
        {1, R"({"keywords":["game"],"extras":{}})"},
    };
    MobAdsNetwork& w = makeWrapper();
    for (const Case& c : cases) {
        if (c.consentSet) engine_.prefs().setInt(PreferenceKeys::ConsentSet, *c.consentSet);
        // Earlier cases leave their own banner.load records in the trace, so the search starts
        // behind them.
        const std::size_t before = engine_.trace().records().size();
        w.loadBanner();
        const auto& records = engine_.trace().records();
        std::string request;
        for (std::size_t i = before; i < records.size(); ++i)
            if (records[i]["kind"] == "ad" && records[i]["call"] == "banner.load")
                request = records[i]["request"].dump();
        // -1 in a failure message stands for the case with no stored value.
        EXPECT_EQ(request, c.request) << (c.consentSet ? *c.consentSet : -1);
    }
}

TEST_F(MobAdsTest, BannerHiddenBeforeItLoadedIsHiddenOnceItHas) {
    MobAdsNetwork& w = makeWrapper();
    w.InitializeAds();
    seconds(0.4);  // initialised; the banner is still loading
    ASSERT_TRUE(w.initialized);
    ASSERT_TRUE(MobAdsNetwork::bannerView);
    // The hide comes while there is no loaded banner to act on. The wrapper keeps the wish in
    // statusOfBanner, and the load that lands during the next second must not bring the banner up.
    w.HideBanner();
    EXPECT_EQ(w.statusOfBanner, BannerStatus::Hide);
    seconds(1);
    EXPECT_EQ(logged("info: HandleAdLoaded event received"), 1u);
    EXPECT_FALSE(network.screen().banner);
    EXPECT_EQ(count("ad", {{"call", "banner.show"}}), 0u);

    w.showBanner();
    EXPECT_TRUE(network.screen().banner);
}

TEST_F(MobAdsTest, ShowBannerBeforeInitialisationCreatesAndLoadsOne) {
    MobAdsNetwork& w = makeWrapper();
    w.showBanner();
    EXPECT_THAT(units("banner.load"), ElementsAre(testAdUnits::banner));
    seconds(1);
    // Loaded, but nothing is shown before the network has initialised.
    EXPECT_EQ(count("ad", {{"call", "banner.show"}}), 0u);
    EXPECT_EQ(logged("info: HandleAdLoaded event received"), 1u);
}

// Index 0 at initialisation, one step per closed interstitial and per show that found nothing
// loaded, wrapping after the last.
TEST_F(MobAdsTest, InterstitialIdentifiersRotate) {
    // Creation starts at inter-0. Three closes give 1, 2 and 0, two shows during a load give 1 and
    // 2, and the last close wraps to 0, making seven creations in all.
    MobAdsNetwork& w = initialised();
    enum class Step { ShowAndClose, ShowWhileLoading };
    const std::pair<Step, const char*> steps[] = {
        {Step::ShowAndClose, "inter-1"},     {Step::ShowAndClose, "inter-2"},
        {Step::ShowAndClose, "inter-0"},     {Step::ShowWhileLoading, "inter-1"},
        {Step::ShowWhileLoading, "inter-2"}, {Step::ShowAndClose, "inter-0"},
    };
    std::vector<std::string> expected = {"inter-0"};
    for (const auto& [step, next] : steps) {
        if (step == Step::ShowAndClose) {
            // Gives the interstitial created by the previous step time to load, so that the show
            // finds it ready. The other branch skips this wait on purpose.
            seconds(1);
            w.ShowInterstitial();
            ASSERT_TRUE(network.isAdShown());
            frames(1);
            network.closeShownAd();
            frames(2);
        } else {
            w.ShowInterstitial();  // the one still loading is given up
            EXPECT_FALSE(network.isAdShown());
        }
        expected.push_back(next);
        EXPECT_EQ(units("interstitial.create"), expected);
    }
    // Each step replaces one object, so of the seven created six are destroyed and the newest
    // remains.
    EXPECT_EQ(count("ad", {{"call", "interstitial.destroy"}}), expected.size() - 1);
    // Only the four ShowAndClose steps raise a closed event; an interstitial given up while
    // loading raises none.
    EXPECT_EQ(logged("info: HandleInterstitialClosed event received"), 4u);
}

TEST_F(MobAdsTest, InterstitialShowsOfflineButIsNotReloaded) {
    MobAdsNetwork& w = initialised();
    setOnline(false);
    w.ShowInterstitial();
    EXPECT_TRUE(network.isAdShown());
    network.closeShownAd();
    frames(2);
    w.ShowInterstitial();  // nothing loaded, offline: no step
    // Closing still steps on to inter-1 while offline. The second show finds nothing loaded and,
    // being offline, creates nothing, so inter-2 is absent.
    EXPECT_THAT(units("interstitial.create"), ElementsAre("inter-0", "inter-1"));
}

TEST_F(MobAdsTest, NoInterstitialIdentifiersMeansNoInterstitialAndOneErrorLine) {
    MobAdsNetwork& w = makeWrapper();
    w.InterstitialIds.clear();
    w.InitializeAds();
    seconds(1);
    w.ShowInterstitial();
    w.ShowInterstitial();
    EXPECT_TRUE(units("interstitial.create").empty());
    // Initialisation and two shows all meet the empty list, yet the error is logged once. The
    // banner and the rewarded ad load regardless.
    EXPECT_EQ(logged("error: MobAdsNetwork: InterstitialIds is empty; no interstitial will be "
                     "loaded"),
              1u);
    EXPECT_EQ(units("banner.load").size(), 1u);
    EXPECT_EQ(units("rewarded.load").size(), 1u);
    EXPECT_TRUE(network.screen().banner);
}

// Counts how often each action of a rewarded ad ran. The functions capture this, so the object
// must stay in place and outlive the ad they are handed to.
struct Outcome {
    int success = 0, fail = 0;
    std::function<void()> onSuccess() {
        return [this] { ++success; };
    }
    std::function<void()> onFail() {
        return [this] { ++fail; };
    }
};

TEST_F(MobAdsTest, RewardedWithNothingReadyFailsBeforeTheCallReturns) {
    MobAdsNetwork& w = makeWrapper();
    Outcome o;
    w.ShowRewardedAd(o.onSuccess(), o.onFail());  // not initialised: no ad object at all
    EXPECT_EQ(o.fail, 1);
    EXPECT_EQ(logged("info: Rewarded ad is not ready yet"), 0u);
    EXPECT_TRUE(units("rewarded.create").empty());

    // The ad object now exists but its load fails, so the same call takes the other path: it logs
    // that the ad is not ready, fails, and creates a second object for a new load.
    network.setBehaviour(AdBehaviour::NoFill);
    w.InitializeAds();
    seconds(1);
    w.ShowRewardedAd(o.onSuccess(), o.onFail());
    EXPECT_EQ(o.fail, 2);
    EXPECT_EQ(o.success, 0);
    EXPECT_EQ(logged("info: Rewarded ad is not ready yet"), 1u);
    EXPECT_EQ(units("rewarded.create").size(), 2u);  // online and initialised: a new load

    // With rewardedAdUsed off the call still fails at once, but it no longer starts a new load, so
    // the count of creations stays at 2.
    w.rewardedAdUsed = false;
    w.ShowRewardedAd(o.onSuccess(), o.onFail());
    EXPECT_EQ(o.fail, 3);
    EXPECT_EQ(units("rewarded.create").size(), 2u);
}

TEST_F(MobAdsTest, RewardThenCloseRunsSuccessOnceAndLoadsAgain) {
    MobAdsNetwork& w = initialised();
    Outcome o;
    w.ShowRewardedAd(o.onSuccess(), o.onFail());
    ASSERT_TRUE(network.isAdShown());
    frames(1);
    network.rewardShownAd();
    frames(1);  // delivered at the end of this frame, handled at the start of the next
    EXPECT_EQ(o.success, 0);
    frames(1);
    EXPECT_EQ(o.success, 1);
    EXPECT_EQ(o.fail, 0);
    EXPECT_EQ(logged("info: RewardedAdClosed event received"), 1u);
    EXPECT_EQ(units("rewarded.create").size(), 2u);
    // Longer than the ad's own countdown, which must not pay a second time after the reward given
    // by hand.
    seconds(10);
    EXPECT_EQ(o.success, 1);
}

TEST_F(MobAdsTest, RewardPaysAfterTheCountdownWhileTimeStands) {
    MobAdsNetwork& w = initialised();
    Outcome o;
    // The reward countdown runs on real time: with game time stopped it still pays between 4.9 and
    // 5.1 seconds.
    clock().setTimeScale(0);
    w.ShowRewardedAd(o.onSuccess(), o.onFail());
    seconds(4.9);
    EXPECT_EQ(o.success, 0);
    seconds(0.2);
    EXPECT_EQ(o.success, 1);
    // Closing after the reward has been paid must not run success again, nor count as a fail.
    network.closeShownAd();
    frames(2);
    EXPECT_EQ(o.success, 1);
    EXPECT_EQ(o.fail, 0);
}

TEST_F(MobAdsTest, ClosingBeforeTheRewardRunsNeitherAction) {
    MobAdsNetwork& w = initialised();
    Outcome o;
    w.ShowRewardedAd(o.onSuccess(), o.onFail());
    // Well inside the five second countdown, so no reward has been earned when the ad closes.
    // Neither action runs, yet the next ad is still created.
    seconds(2);
    network.closeShownAd();
    seconds(1);
    EXPECT_EQ(o.success, 0);
    EXPECT_EQ(o.fail, 0);
    EXPECT_EQ(units("rewarded.create").size(), 2u);
}

TEST_F(MobAdsTest, FailedShowRunsFailAndLoadsAgain) {
    MobAdsNetwork& w = initialised();
    network.setBehaviour(AdBehaviour::FailShow);
    Outcome o;
    w.ShowRewardedAd(o.onSuccess(), o.onFail());
    // Unlike an ad that is not ready, a failed show is reported by an event, so nothing has run
    // when the call returns and the fail follows within two frames.
    EXPECT_EQ(o.fail, 0);
    frames(2);
    EXPECT_EQ(o.fail, 1);
    EXPECT_EQ(o.success, 0);
    EXPECT_EQ(logged("info: RewardedAdFailedToShow event received with message: The ad could "
                     "not be shown"),
              1u);
    EXPECT_EQ(units("rewarded.create").size(), 2u);
}

TEST_F(MobAdsTest, FailedLoadsAreLoggedAndNotRetriedOnTheirOwn) {
    // Set before the wrapper starts, so that its very first loads get no fill. Initialisation
    // itself still succeeds, as initialised() checks.
    network.setBehaviour(AdBehaviour::NoFill);
    initialised();
    // Ten seconds without a second load call of any kind show that a failed load sets off no
    // retry.
    seconds(10);
    EXPECT_EQ(logged("info: HandleFailedToReceiveAd event received with message: No fill"), 1u);
    EXPECT_EQ(logged("info: HandleInterstitialFailedToLoad event received with message: No fill"),
              1u);
    EXPECT_EQ(logged("info: RewardedAdFailedToLoad event received with message: No fill"), 1u);
    EXPECT_EQ(units("interstitial.load").size(), 1u);
    EXPECT_EQ(units("banner.load").size(), 1u);
    EXPECT_EQ(units("rewarded.load").size(), 1u);
}

TEST_F(MobAdsTest, RateUsOpensTheStorePage) {
    makeWrapper().RateUs();
    EXPECT_EQ(
        count("url", {{"url", "https://play.google.com/store/apps/details?id=com.glow.salon"}}),
        1u);
}

TEST_F(MobAdsTest, ScriptsReachTheWrapperByName) {
    makeWrapper();
    std::string error;
    // Names have the form "Type.member" and are looked up in the world, so a wrapper must exist
    // first. HideBanner works here before initialisation, as it records the wanted status.
    ASSERT_TRUE(engine_.registry().callOperation(world(), "MobAdsNetwork.HideBanner", 0, error))
        << error;
    const auto found =
        engine_.registry().lookupField(world(), "MobAdsNetwork.statusOfBanner", error);
    ASSERT_TRUE(found.field) << error;
    // Fields are read as text, and an enum comes out as its number: "1" is BannerStatus::Hide, set
    // by the operation above.
    EXPECT_EQ(found.field->read(found.owner).text, "1");
    const auto ids = engine_.registry().lookupField(world(), "MobAdsNetwork.BannerID", error);
    EXPECT_EQ(ids.field->read(ids.owner).text, testAdUnits::banner);
}

}  // namespace
}  // namespace platform::test
