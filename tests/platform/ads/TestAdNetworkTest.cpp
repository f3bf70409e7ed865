/*
 * Exercises the simulated ad network inside a running engine: which events an ad raises, in which
 * frame and on which thread, what a full-screen ad does to pointer input, and what the trace
 * keeps. The fixture installs the network, and its helpers create an ad, subscribe recorders
 * before loading and run the clock until the load has landed. The tests then compare whole lists
 * of strings such as "opening@60", so adding a frame to a helper shifts the numbers expected after
 * it.
 */
#include "platform/ads/TestAdNetwork.hpp"

#include <gmock/gmock.h>

#include <thread>

#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;

// Ad objects of the test network, with every event written down with the frame it reached the
// handler in and whether it came from the main thread.
class TestAdNetworkTest : public EngineTest {
  protected:
    TestAdNetworkTest() : network(installTestAdNetwork(engine_)) {}

    // Turns an event into one string, the name and the frame count, with " main" added when the
    // handler runs on the thread that built the fixture. A plain "loaded@29" therefore also proves
    // that the handler ran on another thread. The event's arguments are dropped.
    template <class... Args>
    void record(AdEvent<Args...>& event, std::string name) {
        event.subscribe([this, name](const Args&...) {
            // Handlers run on the SDK's thread while the test body reads the list through
            // events(), so both sides take the mutex.
            std::lock_guard lock(mutex);
            seen.push_back(name + "@" + std::to_string(engine_.clock().frameCount()) +
                           (std::this_thread::get_id() == mainThread ? " main" : ""));
        });
    }
    [[nodiscard]] std::vector<std::string> events() {
        std::lock_guard lock(mutex);
        return seen;
    }
    // Frame numbers in the tests build on this helper: the load asked for at count 0 lands in
    // frame 29, and seconds(1) runs 60 frames, so the first show() comes at count 60.
    std::shared_ptr<InterstitialAd> loadedInterstitial() {
        auto ad = network.createInterstitialAd("unit-i");
        record(ad->loaded, "loaded");
        record(ad->opening, "opening");
        record(ad->closed, "closed");
        ad->loadAd(AdRequestBuilder().addKeyword("game").build());
        seconds(1);
        return ad;
    }
    // Records no loaded event, so the lists of the rewarded tests begin with "opening".
    std::shared_ptr<RewardedAd> loadedRewarded() {
        auto ad = network.createRewardedAd("unit-r");
        record(ad->opening, "opening");
        record(ad->failedToShow, "failed-to-show");
        record(ad->earnedReward, "reward");
        record(ad->closed, "closed");
        ad->loadAd({});
        seconds(1);
        return ad;
    }
    // A tap costs two frames, one that sees the press and one that sees the release.
    void tapAt(Vec2 p) {
        engine_.input().pointerDown(p);
        frames(1);
        engine_.input().pointerUp(p);
        frames(1);
    }

    TestAdNetwork& network;
    std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(TestAdNetworkTest, CompletionsArriveOnTheSdkThreadInTheSameFrameEveryRun) {
    bool initialised = false;
    std::thread::id initThread;
    network.initialize([&](const AdInitializationStatus&) {
        initialised = true;
        initThread = std::this_thread::get_id();
    });
    // Both requests go out at count 0. Initialising is due after 0.25 s, which is 15 frames (0 to
    // 14), and the load after 0.5 s, which is 30 frames (0 to 29).
    auto ad = network.createInterstitialAd("unit-i");
    record(ad->loaded, "loaded");
    ad->loadAd({});
    EXPECT_FALSE(ad->isLoaded());
    frames(14);
    EXPECT_FALSE(initialised);  // 0.25 s of real time: the end of frame 14
    frames(1);
    EXPECT_TRUE(initialised);
    EXPECT_NE(initThread, mainThread);
    frames(30);
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_THAT(events(), ElementsAre("loaded@29"));  // 0.5 s, not on the main thread
}

TEST_F(TestAdNetworkTest, BehaviourDecidesLoadsAndShows) {
    struct Case {
        AdBehaviour behaviour;
        bool loads;
        // What show() must raise; not compared for the behaviour that does not load.
        std::vector<std::string> afterShow;
    };
    const Case cases[] = {
        {AdBehaviour::Fill, true, {"opening"}},
        {AdBehaviour::NoFill, false, {}},
        {AdBehaviour::FailShow, true, {"failed-to-show: The ad could not be shown"}},
    };
    for (const Case& c : cases) {
        network.setBehaviour(c.behaviour);
        auto ad = network.createRewardedAd("unit-r");
        std::vector<std::string> got;
        ad->failedToLoad.subscribe([&](const std::string& m) { got.push_back("no fill: " + m); });
        ad->opening.subscribe([&] { got.push_back("opening"); });
        ad->failedToShow.subscribe(
            [&](const std::string& m) { got.push_back("failed-to-show: " + m); });
        ad->loadAd({});
        seconds(1);
        EXPECT_EQ(ad->isLoaded(), c.loads) << toString(c.behaviour);
        if (!c.loads) {
            EXPECT_THAT(got, ElementsAre("no fill: No fill"));
        }
        // Drops the load's messages, so that the list holds just what show() raises.
        got.clear();
        ad->show();
        frames(1);
        if (c.loads) {
            EXPECT_EQ(got, c.afterShow) << toString(c.behaviour);
        }
        EXPECT_FALSE(ad->isLoaded());  // an ad shows once
        // A filled ad stays on screen until it is closed, so it is taken down before the next
        // round shows its own.
        network.closeShownAd();
        frames(1);
    }
}

TEST_F(TestAdNetworkTest, BehaviourWordsOfTheCommandLine) {
    EXPECT_EQ(parseAdBehaviour("fill"), AdBehaviour::Fill);
    EXPECT_EQ(parseAdBehaviour("no-fill"), AdBehaviour::NoFill);
    EXPECT_EQ(parseAdBehaviour("fail-show"), AdBehaviour::FailShow);
    // Words are matched with their case, and an unknown one gives nullopt rather than a default
    // behaviour.
    EXPECT_EQ(parseAdBehaviour("Fill"), std::nullopt);
    for (auto b : {AdBehaviour::Fill, AdBehaviour::NoFill, AdBehaviour::FailShow})
        EXPECT_EQ(parseAdBehaviour(toString(b)), b);
}

TEST_F(TestAdNetworkTest, FullScreenAdTakesAllInputUntilItsCloseButtonIsTapped) {
    auto ad = loadedInterstitial();
    ad->show();
    ASSERT_TRUE(network.isAdShown());
    const AdScreen shown = network.screen();
    ASSERT_TRUE(shown.overlay);
    EXPECT_EQ(shown.overlay->title, "Test interstitial ad");
    EXPECT_EQ(shown.overlay->area, (ScreenRect{0, 0, 1920, 1080}));

    // The ad swallows this press, so the game sees no press or hold and, a frame later, no
    // release. The point is the middle of the 1920 x 1080 screen, away from the close button.
    engine_.input().pointerDown({960, 540});
    frames(1);
    EXPECT_FALSE(engine_.input().pointerPressed());
    EXPECT_FALSE(engine_.input().pointerHeld());
    engine_.input().pointerUp({960, 540});
    frames(1);
    EXPECT_FALSE(engine_.input().pointerReleased());
    EXPECT_TRUE(network.isAdShown());  // a tap beside the button does not close it

    tapAt(shown.overlay->closeButton.center());
    EXPECT_FALSE(network.isAdShown());
    // The tap beside the button uses frames 60 and 61 and the tap on it 62 and 63, so the ad
    // closes in the frame of the release.
    EXPECT_THAT(events(), ElementsAre("loaded@29", "opening@60", "closed@63"));

    engine_.input().pointerDown({960, 540});
    frames(1);
    EXPECT_TRUE(engine_.input().pointerPressed());  // the game has its input back
}

TEST_F(TestAdNetworkTest, HoldThatBeganBeforeTheAdEndsQuietly) {
    auto ad = loadedInterstitial();
    // The game has already seen this press when the ad comes up. The hold has to end without a
    // release, which the game could take for a click.
    engine_.input().pointerDown({100, 100});
    frames(1);
    ad->show();
    engine_.input().pointerUp({100, 100});
    frames(1);
    EXPECT_FALSE(engine_.input().pointerHeld());
    EXPECT_FALSE(engine_.input().pointerReleased());
}

TEST_F(TestAdNetworkTest, RewardedAdPaysOutAfterFiveSecondsOfRealTimeEvenWhenTimeStands) {
    auto ad = loadedRewarded();
    clock().setTimeScale(0);
    ad->show();
    EXPECT_EQ(network.screen().overlay->countdownText, "Reward in 5 s");
    // 4.5 of the 5 s are gone, and the countdown rounds the remaining 0.5 s up to 1.
    seconds(4.5);
    EXPECT_EQ(network.screen().overlay->countdownText, "Reward in 1 s");
    EXPECT_THAT(events(), ElementsAre("opening@60"));
    seconds(1);
    EXPECT_EQ(network.screen().overlay->countdownText, "Reward earned");
    EXPECT_TRUE(network.isAdShown());  // paid, but on screen until closed
    EXPECT_TRUE(network.closeShownAd());
    frames(1);
    // Five seconds are 300 frames, 60 to 359, so the reward falls in 359. The two waits of 270 and
    // 60 frames bring the count to 390, where the close is reported.
    EXPECT_THAT(events(), ElementsAre("opening@60", "reward@359", "closed@390"));
}

TEST_F(TestAdNetworkTest, ScriptCommandsPayOutOrCloseTheShownAd) {
    EXPECT_FALSE(network.rewardShownAd());  // nothing on screen
    EXPECT_FALSE(network.closeShownAd());
    auto paid = loadedRewarded();
    paid->show();
    frames(1);
    // One call both pays and closes: the two events arrive in frame 61, the reward first, without
    // closeShownAd().
    EXPECT_TRUE(network.rewardShownAd());
    frames(1);
    EXPECT_THAT(events(), ElementsAre("opening@60", "reward@61", "closed@61"));

    seen.clear();
    auto unpaid = loadedRewarded();
    unpaid->show();
    seconds(1);
    EXPECT_TRUE(network.closeShownAd());
    frames(1);
    // The first ad leaves the count at 62, loading the second takes it to 122, and its second on
    // screen to 182. That is short of the five seconds, so closing pays nothing.
    EXPECT_THAT(events(), ElementsAre("opening@122", "closed@182"));
}

TEST_F(TestAdNetworkTest, BannerIsAStripAtTheTopWhileLoadedAndNotHidden) {
    auto banner = network.createBannerView("unit-b", AdSize::SmartBanner, AdPosition::Top);
    record(banner->loaded, "loaded");
    banner->loadAd({});
    EXPECT_FALSE(network.screen().banner);
    seconds(1);
    // y counts upwards from the bottom edge: a strip 90 high at the top of a screen of 1080 starts
    // at 990.
    EXPECT_EQ(network.screen().banner, (ScreenRect{0, 990, 1920, 90}));
    banner->hide();
    EXPECT_FALSE(network.screen().banner);
    banner->show();
    EXPECT_TRUE(network.screen().banner);

    banner->loadAd({});
    banner->destroy();  // its reload never lands
    seconds(1);
    EXPECT_FALSE(network.screen().banner);
    EXPECT_THAT(events(), ElementsAre("loaded@29"));
}

TEST_F(TestAdNetworkTest, EveryCallIsTracedWithItsUnitAndRequest) {
    network.initialize([](const AdInitializationStatus&) {});
    auto banner = network.createBannerView("unit-b", AdSize::SmartBanner, AdPosition::Top);
    banner->loadAd(AdRequestBuilder().addKeyword("game").addExtra("npa", "1").build());
    banner->hide();
    std::vector<std::string> lines;
    for (const auto& r : engine_.trace().records())
        if (r["kind"] == "ad") lines.push_back(r.dump());
    // The list holds the "ad" records alone, and ElementsAre fixes both their number and their
    // order. The closing brace in each text shows that no further field follows.
    EXPECT_THAT(lines,
                ElementsAre(::testing::HasSubstr("\"kind\":\"ad\",\"call\":\"initialize\"}"),
                            ::testing::HasSubstr("\"call\":\"banner.create\",\"unit\":\"unit-b\"}"),
                            ::testing::HasSubstr("\"call\":\"banner.load\",\"unit\":\"unit-b\","
                                                 "\"request\":{\"keywords\":[\"game\"],"
                                                 "\"extras\":{\"npa\":\"1\"}}}"),
                            ::testing::HasSubstr("\"call\":\"banner.hide\",\"unit\":\"unit-b\"}")));
}

TEST(AdEvent, UnsubscribedHandlerHearsNoMore) {
    AdEvent<std::string> event;
    std::vector<std::string> heard;
    // subscribe() returns the token that unsubscribe() takes. Handlers run in the order they
    // subscribed, which is why "a 1" comes before "b 1".
    const auto a = event.subscribe([&](const std::string& m) { heard.push_back("a " + m); });
    event.subscribe([&](const std::string& m) { heard.push_back("b " + m); });
    event.raise("1");
    event.unsubscribe(a);
    event.raise("2");
    EXPECT_THAT(heard, ElementsAre("a 1", "b 1", "b 2"));
    EXPECT_EQ(event.subscribers(), 1u);
}

}  // namespace
}  // namespace platform::test
