#include <thread>

#include "monetisation/MobAdsFixture.hpp"

// Run under ThreadSanitizer in CI: the SDK's worker thread and a thread of the test raise
// events while the main thread runs frames.
namespace platform::test {
namespace {

class AdThreads : public MobAdsTest {};

TEST_F(AdThreads, SdkThreadEventsAreHandledOnTheMainThreadInArrivalOrder) {
    const auto mainThread = std::this_thread::get_id();
    bool offMain = false;
    engine_.log().addListener([&](LogLevel, std::string_view) {
        offMain = offMain || std::this_thread::get_id() != mainThread;
    });
    MobAdsNetwork& w = initialised();
    logs.clear();

    std::thread sdk([] {
        MobAdsNetwork::bannerView->opening.raise();
        MobAdsNetwork::interstitial->leavingApplication.raise();
        MobAdsNetwork::bannerView->closed.raise();
        MobAdsNetwork::rewardedAd->opening.raise();
    });
    sdk.join();
    EXPECT_TRUE(logs.empty());  // nothing runs on the SDK's thread
    frames(1);
    EXPECT_THAT(logs, ::testing::ElementsAre("info: HandleAdOpened event received",
                                             "info: HandleInterstitialLeftApplication event "
                                             "received",
                                             "info: HandleAdClosed event received",
                                             "info: RewardedAdOpening event received"));

    // The whole round of a rewarded ad while another thread keeps raising banner events.
    logs.clear();
    constexpr int noiseEvents = 300;
    std::thread noise([] {
        for (int i = 0; i < noiseEvents; ++i) {
            MobAdsNetwork::bannerView->opening.raise();
            std::this_thread::yield();
        }
    });
    int success = 0, fail = 0;
    w.ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
    seconds(6);
    network.closeShownAd();
    seconds(1);
    w.ShowInterstitial();
    frames(5);
    network.closeShownAd();
    seconds(1);
    noise.join();
    frames(1);
    EXPECT_EQ(logged("info: HandleAdOpened event received"), std::size_t{noiseEvents});
    EXPECT_EQ(success, 1);
    EXPECT_EQ(fail, 0);
    EXPECT_FALSE(offMain);
    EXPECT_EQ(logged("info: RewardedAdClosed event received"), 1u);
    EXPECT_EQ(logged("info: HandleInterstitialClosed event received"), 1u);
}

TEST_F(AdThreads, WorkOfAReplacedAdIsDroppedEvenWhenAlreadyPosted) {
    MobAdsNetwork& w = initialised();
    logs.clear();
    std::thread sdk([] { MobAdsNetwork::interstitial->closed.raise(); });
    sdk.join();
    w.LoadInterstitial(2);  // replaced before the posted work runs
    frames(1);
    EXPECT_EQ(logged("info: HandleInterstitialClosed event received"), 0u);
    EXPECT_THAT(units("interstitial.create"), ::testing::ElementsAre("inter-0", "inter-2"));
}

}  // namespace
}  // namespace platform::test
