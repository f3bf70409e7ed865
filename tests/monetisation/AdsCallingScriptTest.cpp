/*
 * Presses the buttons of an ad panel against the test ad network and checks its counters, its
 * texts and the calls that reach the wrapper. makePanel builds the panel alone; a test that needs
 * a wrapper makes it itself, and the last test leaves it out on purpose. Loads and outcomes arrive
 * through the network's events, so time or frames are run before they are checked.
 */
#include "monetisation/AdsCallingScript.hpp"

#include "monetisation/MobAdsFixture.hpp"

namespace platform::test {
namespace {

class AdsCallingScriptTest : public MobAdsTest {
  protected:
    AdsCallingScript& makePanel() {
        GameObject& root = world().createObject("TestPanel");
        auto& p = root.addComponent<AdsCallingScript>();
        p.successCount = &world().createObject("Successes", &root).addComponent<Text>();
        p.failCOunt = &world().createObject("Fails", &root).addComponent<Text>();
        return p;
    }
};

TEST_F(AdsCallingScriptTest, CountsRewardedOutcomesAndInitialiseResetsOnlyTheTexts) {
    makeWrapper();
    AdsCallingScript& panel = makePanel();
    panel.ShowRewardedAd();  // nothing loaded yet: fails at once
    panel.ShowRewardedAd();
    EXPECT_EQ(panel.fails, 2);
    EXPECT_EQ(panel.failCOunt->text, "2");

    // Both texts go to "0" while fails stays at 2, so from here on text and counter differ.
    panel.InitializeAds();
    EXPECT_EQ(panel.failCOunt->text, "0");
    EXPECT_EQ(panel.successCount->text, "0");
    EXPECT_EQ(panel.fails, 2) << "the counters run on";
    seconds(1);
    ASSERT_TRUE(MobAdsNetwork::instance->initialized);

    panel.ShowRewardedAd();
    ASSERT_TRUE(network.isAdShown());
    frames(1);
    network.rewardShownAd();
    frames(2);
    EXPECT_EQ(panel.success, 1);
    EXPECT_EQ(panel.successCount->text, "1");
    EXPECT_EQ(panel.fails, 2);
    // A success writes its own text only; the fail text keeps the "0" from InitializeAds although
    // fails is 2.
    EXPECT_EQ(panel.failCOunt->text, "0");
    EXPECT_EQ(count("ad", {{"call", "initialize"}}), 1u);
}

TEST_F(AdsCallingScriptTest, ButtonsCallTheWrapper) {
    makeWrapper();
    AdsCallingScript& panel = makePanel();
    panel.InitializeAds();
    seconds(1);
    panel.HideBanner();
    EXPECT_EQ(MobAdsNetwork::instance->statusOfBanner, BannerStatus::Hide);
    EXPECT_EQ(count("ad", {{"call", "banner.hide"}}), 1u);
    panel.ShowBanner();
    EXPECT_EQ(MobAdsNetwork::instance->statusOfBanner, BannerStatus::Show);
    panel.ShowIntersitial();
    EXPECT_TRUE(network.isAdShown());
}

TEST_F(AdsCallingScriptTest, OutcomeAfterThePanelIsGoneIsDropped) {
    makeWrapper();
    AdsCallingScript& panel = makePanel();
    panel.InitializeAds();
    seconds(1);
    panel.ShowRewardedAd();
    // The ad outlives the panel that showed it, so the reward's action runs with the panel and its
    // texts already destroyed.
    world().destroy(*world().find("TestPanel"));
    frames(1);
    network.rewardShownAd();
    frames(2);
    EXPECT_EQ(world().find("TestPanel"), nullptr);
}

TEST_F(AdsCallingScriptTest, MissingWrapperIsReportedNotFatal) {
    AdsCallingScript& panel = makePanel();
    panel.ShowBanner();
    panel.ShowRewardedAd();
    // Without a wrapper the rewarded call is logged but not counted as a fail, unlike a wrapper
    // with no ad loaded.
    EXPECT_EQ(panel.fails, 0);
    EXPECT_EQ(logged("error: AdsCallingScript: no MobAdsNetwork in the scene"), 2u);
}

}  // namespace
}  // namespace platform::test
