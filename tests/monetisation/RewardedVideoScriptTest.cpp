/*
 * Checks how the dress-up scene's locked crown is unlocked by a rewarded video, from the press on
 * its button to the saved unlock. The press hides the button, stops time and asks a question; Yes
 * then leads to the no-internet pop-up, the not-available pop-up or a video. One fixture calls the
 * script directly and has no test ad network set up, while the other installs one and taps through
 * the scene until a video is showing. Outcomes are read from the scene, the preferences and the
 * trace.
 */
#include <gmock/gmock.h>

#include "monetisation/MobAdsNetwork.hpp"
#include "monetisation/RewardedVideoScript.hpp"
#include "platform/ads/TestAdNetwork.hpp"
#include "platform/analytics/AnalyticsService.hpp"
#include "platform/render/Animator.hpp"
#include "platform/ui/Image.hpp"
#include "styling/StylingFixture.hpp"

namespace platform::test {
namespace {

// The dress-up scene's locked crown, its video-ad button and the three pop-ups.
class RewardedUnlock : public StylingSceneTest {
  protected:
    // The button is a child of the item it unlocks, so its parent is the crown itself.
    static constexpr char video[] =
        "Canvas/ItemArea/ScrollView/Panels/CrownContent/Item2/VideoCrown2";
    RewardedVideoScript& rewarded() { return script<RewardedVideoScript>(); }
    bool logged(const char* text) { return engine_.trace().has(0, "log", {{"text", text}}); }
};

TEST_F(RewardedUnlock, AnUnlockSavedEarlierHidesTheButtonAndWhitensTheItemBeforeTheFirstFrame) {
    // The preference key is the button's own object name, and it has to be set before the scene
    // loads to count as an earlier unlock.
    engine_.prefs().setInt("VideoCrown2", 1);
    load("4. DressUp Scene");
    frames(1);
    EXPECT_FALSE(object(video).activeSelf());
    // The locked tint lowers blue, so a blue of 1 shows that the tint is gone.
    EXPECT_EQ(object(video).parent()->getComponent<Image>()->color.b, 1);
}

TEST_F(RewardedUnlock, YesOfflineGivesTheNoInternetPopUpWithNothingReportedAndOkRestores) {
    load("4. DressUp Scene");
    frames(1);
    // Index 0 is the crown and 1 the necklace. The second press comes while the question is up, so
    // the necklace's button must stay visible.
    rewarded().VideoAdButtonPressed(0);
    rewarded().VideoAdButtonPressed(1);
    EXPECT_EQ(clock().timeScale(), 0);
    EXPECT_FALSE(object(video).activeSelf()) << "hidden at the press";
    EXPECT_TRUE(object("Canvas/VideoAdPopUp").activeSelf());
    EXPECT_TRUE(object("Canvas/ItemArea/ScrollView/Panels/NecklaceContent/Item7/VideoNecklace7")
                    .activeSelf())
        << "a second press while asking is ignored";
    // The connection is cut after the question is up, which shows that reachability matters when
    // Yes is pressed.
    engine_.device().setReachabilityOverride(Reachability::NotReachable);
    rewarded().YesPressed();
    EXPECT_TRUE(object("Canvas/NoInternetPopUp").activeSelf());
    EXPECT_FALSE(object("Canvas/VideoAdPopUp").activeSelf());
    EXPECT_FALSE(logged("Rewarded Video Shown")) << "nothing asked of the ad network";
    rewarded().OKButtonPressedForNoInternet();
    EXPECT_FALSE(object("Canvas/NoInternetPopUp").activeSelf());
    EXPECT_TRUE(object(video).activeSelf());
    EXPECT_EQ(clock().timeScale(), 1);
}

TEST_F(RewardedUnlock, YesWithNoVideoReportsShownThenFailedAndOffersTheNotAvailablePopUp) {
    load("4. DressUp Scene");
    frames(1);
    // The device counts as online, so Yes gets past the internet check and fails for want of a
    // video instead.
    engine_.device().setReachabilityOverride(Reachability::ReachableViaLocalAreaNetwork);
    rewarded().VideoAdButtonPressed(0);
    rewarded().YesPressed();
    EXPECT_TRUE(logged("Rewarded Video Shown"));
    EXPECT_TRUE(logged("Rewarded Video Failed"));
    EXPECT_TRUE(object("Canvas/RewardedVideoNotAvailablePopUp").activeSelf());
    // Asking for the key rather than its value also rules out a stored 0.
    EXPECT_FALSE(engine_.prefs().hasKey("VideoCrown2"));
    rewarded().OkButtonPressedForRewardedVideoNotAvailable();
    EXPECT_TRUE(object(video).activeSelf());
}

// The same scene with the test ad network behind its wrapper, initialised as an online main menu
// would have left it, played through the real pointer path up to the question.
class RewardedVideoWatch : public RewardedUnlock {
  protected:
    // The network is installed before the scene loads, and the ads are initialised after it
    // through the wrapper's instance. Checks here use EXPECT because the ASSERT macros return from
    // their function, which a constructor does not allow.
    RewardedVideoWatch() : network(installTestAdNetwork(engine_)) {
        installAnalytics(engine_);
        engine_.device().setReachabilityOverride(Reachability::ReachableViaLocalAreaNetwork);
        load("4. DressUp Scene");
        frames(1);
        MobAdsNetwork::instance->InitializeAds();
        closeIntro();
        openGroup(0);
        tap(object(video));
        EXPECT_TRUE(object(askPopUp).activeSelf());
        tap(object(yes));
        EXPECT_TRUE(network.isAdShown());
    }
    // The event argument is a key inside the GamePlay parameters, not the event's name. The text
    // must match exactly, including the leading space the callers pass.
    bool reported(const char* event, const char* text) {
        for (const auto& r : engine_.trace().records())
            if (r["kind"] == "analytics" && r["event"] == "GamePlay" &&
                r["params"].value(event, "") == text)
                return true;
        return false;
    }
    // The key is looked up only in records of the wanted kind, as && stops at the first mismatch.
    std::size_t traced(std::string_view kind, std::string_view key, std::string_view value) {
        std::size_t n = 0;
        for (const auto& r : engine_.trace().records()) n += r["kind"] == kind && r[key] == value;
        return n;
    }
    std::size_t shows() { return traced("ad", "call", "rewarded.show"); }
    GameObject& crown() { return *object(video).parent(); }

    static constexpr char askPopUp[] = "Canvas/VideoAdPopUp";
    static constexpr char yes[] = "Canvas/VideoAdPopUp/Panel/YesButton";
    static constexpr char no[] = "Canvas/VideoAdPopUp/Panel/NoButton";
    TestAdNetwork& network;
};

TEST_F(RewardedVideoWatch, AVideoWatchedToTheEndUnlocksTheCrownLiveAndReportsTheReward) {
    EXPECT_FALSE(live(crown())) << "locked until the reward";
    // The reward is given by hand, and its effects are checked two frames later.
    ASSERT_TRUE(network.rewardShownAd());
    frames(2);
    EXPECT_EQ(engine_.prefs().getInt("VideoCrown2", 0), 1);
    EXPECT_TRUE(live(crown()));
    EXPECT_TRUE(crown().getComponent<Animator>()->enabled());
    EXPECT_EQ(crown().getComponent<Image>()->color.b, 1) << "out of its locked tint";
    EXPECT_FALSE(object(video).activeSelf());
    EXPECT_FALSE(object(askPopUp).activeSelf());
    EXPECT_TRUE(object("Canvas/SettingsButton").activeSelf()) << "the scene's lock lifted";
    EXPECT_TRUE(object("Canvas/ExitPopUp").activeSelf()) << "the back key works again";
    EXPECT_EQ(clock().timeScale(), 1);
    EXPECT_TRUE(logged("Rewarded Video Shown"));
    EXPECT_TRUE(logged("Rewarded Video Successfull"));
    EXPECT_FALSE(logged("Rewarded Video Failed"));
    EXPECT_TRUE(reported("RewardedAdShown", " Rewarded Ad Shown"));
    EXPECT_TRUE(reported("RewardGiven", " Rewarded Given"));
}

TEST_F(RewardedVideoWatch, AVideoClosedBeforeTheRewardLeavesTheQuestionUpAndTheCrownLocked) {
    ASSERT_TRUE(network.closeShownAd());
    frames(2);
    // Closing early counts as no answer: the question stays and the button stays hidden, so the
    // player can still choose Yes or No.
    EXPECT_TRUE(object(askPopUp).activeSelf());
    EXPECT_FALSE(engine_.prefs().hasKey("VideoCrown2"));
    EXPECT_FALSE(live(crown()));
    EXPECT_FALSE(object(video).activeSelf());
    EXPECT_FALSE(object("Canvas/SettingsButton").activeSelf()) << "the lock stays";
    EXPECT_FALSE(logged("Rewarded Video Successfull"));
    EXPECT_FALSE(reported("RewardGiven", " Rewarded Given"));

    // Answered again: Yes asks for the next video once it has loaded, No gives the button back.
    runUntil([this] { return traced("log", "text", "RewardedAdLoaded event received") == 2; });
    frames(1);
    tap(object(yes));
    // One show came from the constructor's Yes and the second from this one.
    EXPECT_EQ(shows(), 2u);
    // The second video is closed early as well, to get back to the question and answer No.
    ASSERT_TRUE(network.closeShownAd());
    frames(2);
    tap(object(no));
    EXPECT_FALSE(object(askPopUp).activeSelf());
    EXPECT_TRUE(object(video).activeSelf());
    EXPECT_FALSE(engine_.prefs().hasKey("VideoCrown2"));
}

}  // namespace
}  // namespace platform::test
