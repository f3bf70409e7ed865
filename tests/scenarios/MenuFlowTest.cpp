/*
 * Plays short scripts against the real game and judges each run by its exit status, with the
 * game's output shown on failure. A script taps, waits and states what must be true of objects,
 * preferences, fields and the trace at that moment. Most tests first go through the privacy pop-up
 * of a fresh install and then add their own steps. The waits are chosen around the game's own
 * delays, so a change to a fade or a loading time can break them.
 */
#include <gmock/gmock.h>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

// The main menu and the loading screen as a player meets them, through the real scene files.
class MenuFlow : public ::testing::Test {
  protected:
    // Runs in the same folder each time, so a second call within one test meets the preferences
    // saved by the first.
    GameRun play(const std::string& script,
                 std::vector<std::string> options = {"--network", "online"}) {
        return playScript(dir_, script, options);
    }
    // GoogleTest builds a new fixture for each test, so every test begins as a fresh install.
    TempDir dir_;
};

// `rest` after acknowledging the privacy pop-up of a first start and waiting for the intro.
std::string afterFirstStart(const char* rest) {
    // The Play button stays hidden until the pop-up is acknowledged, so waiting for it to become
    // interactable comes last.
    std::string script = R"(
until active path:Canvas/PrivacyPopUp 2
tap path:Canvas/PrivacyPopUp/Panel/OkButton
until interactable path:Canvas/PlayButton 4
)";
    return script.append(rest);
}

// Checks at 0.9 s and 1.1 s bracket the one-second delay. Time stands still while the pop-up is
// open, with timescale 0, and runs again after OK.
TEST_F(MenuFlow, FirstStartShowsThePrivacyPopUpAfterASecondAndReportsTheFirstRunOnce) {
    const GameRun first = play(R"(
wait 0.9
expect not active path:Canvas/PrivacyPopUp
expect not active path:Canvas/PlayButton
expect pref ConsentSet 1
expect trace analytics event=MainMenu "params.FirstTimePlay=First Time And New User"
wait 0.2
expect active path:Canvas/PrivacyPopUp
expect timescale 0
expect not active path:Canvas/PrivacyPopUp/Panel/WebsiteButton
tap path:Canvas/PrivacyPopUp/Panel/OkButton
expect not active path:Canvas/PrivacyPopUp
expect active path:Canvas/PlayButton
expect active path:Canvas/SettingButton
expect pref Consent 1
expect timescale 1
)");
    // Stops here on failure, because the second run only means something if the first one saved
    // its state.
    ASSERT_EQ(first.status, 0) << first.output;

    // The same install again: no pop-up by itself and no first-run event.
    const GameRun second = play(R"(
wait 2
expect not active path:Canvas/PrivacyPopUp
expect not trace analytics "params.FirstTimePlay=First Time And New User"
expect trace scene "name=1. Main Menu Scene"
)");
    EXPECT_EQ(second.status, 0) << second.output;
}

// The pop-up is acknowledged here too, yet ConsentSet stays unset, while an online start has it at
// 1 before the pop-up even shows.
TEST_F(MenuFlow, OfflineFirstStartLeavesConsentUnansweredAndTheAdsAsleep) {
    const GameRun run = play(afterFirstStart(R"(
expect pref ConsentSet none
expect field GameManager.mobAdsInitialized false
expect not trace ad call=initialize
)"),
                             {"--network", "offline"});
    EXPECT_EQ(run.status, 0) << run.output;
}

// The menu's delays add up to 2.1 s, so the checks at 2.0 s and 2.2 s fall on either side of the
// change. The later checks come about 3.1 s and 3.6 s into the bar, before and after its 3.3 s.
TEST_F(MenuFlow, PlayReachesTheLoadingScreenAfterTwoSecondsAndTheSpaAfterTheBar) {
    // Fade 0.5 s, wait 0.8 s, fade-out 0.8 s of real time; then the bar fills in 3.3 s.
    const GameRun run = play(afterFirstStart(R"(
tap path:Canvas/PlayButton
expect trace analytics event=MainMenu "params.PlayButtonClicked=Play Button Clicked"
expect not interactable path:Canvas/PlayButton
wait 2.0
expect scene "1. Main Menu Scene"
expect field GameManager.sceneCounter 1
wait 0.2
expect scene LoadingScene
expect active path:Canvas/LoadingText
expect not active path:Canvas/AdsText
wait 3.0
expect scene LoadingScene
expect not text path:Canvas/Percentage "Loading: 100%"
wait 0.5
expect scene "2. Spa Scene"
)"));
    EXPECT_EQ(run.status, 0) << run.output;
}

// The second back press comes while the pop-up is already open. The mark before it keeps the log
// line of the first press out of the check that nothing is logged again.
TEST_F(MenuFlow, BackKeyOpensTheExitPopUpAndNoBringsEveryButtonBack) {
    const GameRun run = play(afterFirstStart(R"(
key back
expect active path:Canvas/ExitPanel
expect active path:Canvas/ExitDim
expect not active path:Canvas/PlayButton
expect not active path:Canvas/RateUsButton
expect trace log "text=Exit Button Pressed"
mark
key back
expect not trace log "text=Exit Button Pressed"
tap path:Canvas/ExitPanel/NoButton
expect not active path:Canvas/ExitPanel
expect active path:Canvas/PlayButton
expect active path:Canvas/SettingButton
expect active path:Canvas/RateUsButton
expect active path:Canvas/PrivacyButton
tap path:Canvas/RateUsButton
expect trace url url=https://play.google.com/store/apps/details?id=com.glowsalon.game
)"));
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(MenuFlow, EveryThirdPlayArmsAnInterstitialThatTheLoadingScreenShowsOnceAtHalfBar) {
    // Twice round menu -> spa -> Home -> menu, then the third Play; a rated install, so the
    // third menu start brings no rate-us prompt.
    std::string script = afterFirstStart("pref-set IsWeRated 1\n");
    // These rounds are the first two plays and must leave showAds false. The third play, after the
    // loop, is the one that finds sceneCounter back at 0.
    for (int round = 0; round < 2; ++round) {
        script.append(R"(
tap bound:OnClickPlayButton
until scene "2. Spa Scene" 8
)");
        // The spa's intro hides the settings button, and Home is reached through settings, so the
        // intro has to be closed first.
        script.append(closePlayIntro);
        script.append(R"(wait 1
tap bound:SettingButtonPressed
wait 0.5
tap bound:HomeButtonPressed
until scene LoadingScene 3
until scene "1. Main Menu Scene" 5
ad close
until interactable bound:OnClickPlayButton 5
expect field GameManager.showAds false
)");
    }
    // The first mark makes the wait look for a new interstitial, and the bar must read 50% when it
    // shows. The second mark follows the closing of the ad, so the last line fails only if another
    // one appears on the way to the spa.
    script.append(R"(
tap bound:OnClickPlayButton
until scene LoadingScene 3
frames 1
expect field GameManager.sceneCounter 0
expect active path:Canvas/AdsText
mark
until trace ad call=interstitial.show 3
expect text path:Canvas/Percentage "Loading: 50%"
expect field GameManager.showAds false
ad close
mark
until scene "2. Spa Scene" 5
expect not trace ad call=interstitial.show
)");
    const GameRun run = play(script);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace platform::test
