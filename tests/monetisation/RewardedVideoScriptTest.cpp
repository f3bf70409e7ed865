#include <gmock/gmock.h>

#include "monetisation/RewardedVideoScript.hpp"
#include "platform/ui/Image.hpp"
#include "styling/StylingFixture.hpp"

namespace platform::test {
namespace {

// The dress-up scene's locked crown, its video-ad button and the three pop-ups.
class RewardedUnlock : public StylingSceneTest {
  protected:
    static constexpr char video[] =
        "Canvas/ItemArea/ScrollView/Panels/CrownContent/Item2/VideoCrown2";
    RewardedVideoScript& rewarded() { return script<RewardedVideoScript>(); }
    bool logged(const char* text) { return engine_.trace().has(0, "log", {{"text", text}}); }
};

TEST_F(RewardedUnlock, AnUnlockSavedEarlierHidesTheButtonAndWhitensTheItemBeforeTheFirstFrame) {
    engine_.prefs().setInt("VideoCrown2", 1);
    load("4. DressUp Scene");
    frames(1);
    EXPECT_FALSE(object(video).activeSelf());
    EXPECT_EQ(object(video).parent()->getComponent<Image>()->color.b, 1);
}

TEST_F(RewardedUnlock, YesOfflineGivesTheNoInternetPopUpWithNothingReportedAndOkRestores) {
    load("4. DressUp Scene");
    frames(1);
    rewarded().VideoAdButtonPressed(0);
    rewarded().VideoAdButtonPressed(1);
    EXPECT_EQ(clock().timeScale(), 0);
    EXPECT_FALSE(object(video).activeSelf()) << "hidden at the press";
    EXPECT_TRUE(object("Canvas/VideoAdPopUp").activeSelf());
    EXPECT_TRUE(object("Canvas/ItemArea/ScrollView/Panels/NecklaceContent/Item7/VideoNecklace7")
                    .activeSelf())
        << "a second press while asking is ignored";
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
    engine_.device().setReachabilityOverride(Reachability::ReachableViaLocalAreaNetwork);
    rewarded().VideoAdButtonPressed(0);
    rewarded().YesPressed();
    EXPECT_TRUE(logged("Rewarded Video Shown"));
    EXPECT_TRUE(logged("Rewarded Video Failed"));
    EXPECT_TRUE(object("Canvas/RewardedVideoNotAvailablePopUp").activeSelf());
    EXPECT_FALSE(engine_.prefs().hasKey("VideoCrown2"));
    rewarded().OkButtonPressedForRewardedVideoNotAvailable();
    EXPECT_TRUE(object(video).activeSelf());
}

}  // namespace
}  // namespace platform::test
