/*
 * Drives the built game through text scripts and judges each run by its exit status, with the
 * run's output as the failure message. The shared play() helper starts every run on a fresh data
 * folder in the named scene, and puts the steps that close the intro before the test's own script.
 * State is checked by expect steps while the game runs; a few tests also search the returned trace
 * afterwards. Script steps depend on their order: a tap is followed by a few frames before its
 * effect is expected.
 */
#include <gmock/gmock.h>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

// The play scenes and the ads test scene, each run started in its scene with `--scene`. Every run
// gets its own data folder, so no preference carries over from an earlier run of the same test.
class SceneScenario : public ::testing::Test {
  protected:
    // In a play scene the intro pop-up is closed first, as a player would.
    static GameRun play(const std::string& scene, const std::string& script) {
        // The folder object lasts only for this call and the caller gets just the GameRun, so
        // stored preferences have to be checked inside the script with expect pref.
        const TempDir dir;
        // The name is matched exactly: any other scene gets the closing steps first, so a scene
        // without the intro pop-up needs its own exception here.
        const std::string intro = scene == "Ads Test Scene" ? "" : closePlayIntro;
        return playScript(dir, intro + script, {"--scene", scene});
    }
};

// Each name serves both as the --scene argument and as the start of the pause texts looked for in
// the trace, so the spelling must match in both places.
const char* const playScenes[] = {"2. Spa Scene", "3. Makeover Scene", "4. DressUp Scene"};

// The back key is pressed while the settings panel is open. That the exit pop-up's background is
// still inactive after closing the panel shows the key was not saved up for later.
TEST_F(SceneScenario, SettingsPanelPausesEveryPlaySceneAndReportsPausedAndResumed) {
    for (const char* scene : playScenes) {
        const GameRun run = play(scene, R"(wait 1.2
expect timescale 1
expect not active path:Canvas/SettingsPanel
tap bound:SettingButtonPressed
frames 2
expect timescale 0
expect field GameManager.gamePaused true
expect active path:Canvas/SettingsPanel
expect not active path:Canvas/SettingsButton
expect not active path:Canvas/ExitPopUp
key back
frames 2
tap path:Canvas/SettingsPanel/CloseButton
frames 2
expect timescale 1
expect field GameManager.gamePaused false
expect not active path:Canvas/SettingsPanel
expect active path:Canvas/SettingsButton
expect active path:Canvas/ExitPopUp
expect not active path:Canvas/ExitPopUp/ExitPopBg
)");
        EXPECT_EQ(run.status, 0) << scene << "\n" << run.output;
        // Matched as raw JSON text, so spacing and the closing brace count: for the spa it is
        // "params":{"PauseClicked":"2. Spa Scene Paused"}, with no further parameter allowed after
        // it.
        const std::string paused =
            std::string(R"("params":{"PauseClicked":")") + scene + R"( Paused"})";
        const std::string resumed =
            std::string(R"("params":{"ResumedFromPause":")") + scene + R"( Resumed"})";
        // Two separate searches: they prove that both records exist, not that the pause came
        // before the resume.
        EXPECT_THAT(run.trace, HasSubstr(paused)) << scene;
        EXPECT_THAT(run.trace, HasSubstr(resumed)) << scene;
    }
}

// A fresh folder means sound starts switched on, so the first knob tap turns it off and the second
// turns it on again.
TEST_F(SceneScenario, SpaSoundKnobSilencesTheSoundManagerAndConfirmsWhenSwitchedBackOn) {
    const GameRun run = play("2. Spa Scene", R"(wait 1.2
tap bound:SettingButtonPressed
frames 2
mark
tap path:Canvas/SettingsPanel/SoundRow/Knob
frames 2
expect field GameManager.soundState false
expect trace volume source=SoundManager volume=0
tap path:Canvas/SettingsPanel/SoundRow/Knob
frames 2
expect field GameManager.soundState true
expect trace sound op=oneshot clip=sounds/ui/pop.json source=SoundManager
)");
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(SceneScenario, EachPanelVariantsControlsReachTheSettings) {
    struct Case {
        const char* scene;
        const char* steps;
    };
    // The scenes' panels differ in their controls: a slider is expected to read 0.5 after one tap,
    // while knobs and buttons flip a flag. Vibration has the opposite sense to the others:
    // switched off, its flag reads true.
    const Case cases[] = {
        {"3. Makeover Scene",
         "tap path:Canvas/SettingsPanel/MusicRow/Slider\nframes 2\n"
         "expect field GameManager.musicValue 0.5\n"
         "tap path:Canvas/SettingsPanel/SoundRow/Slider\nframes 2\n"
         "expect field GameManager.soundValue 0.5\n"},
        {"4. DressUp Scene",
         "tap path:Canvas/SettingsPanel/SoundButton\nframes 2\n"
         "expect field GameManager.soundState false\n"
         "tap path:Canvas/SettingsPanel/MusicButton\nframes 2\n"
         "expect field GameManager.musicState false\n"},
        {"2. Spa Scene",
         "tap path:Canvas/SettingsPanel/MusicRow/Knob\nframes 2\n"
         "expect field GameManager.musicState false\n"
         "tap path:Canvas/SettingsPanel/VibrationRow/VibrationButton\nframes 2\n"
         "expect field GameManager.disableVibration true\n"},
    };
    for (const Case& c : cases) {
        // The steps are joined straight onto the common opening, so each line in a case must bring
        // its own newline.
        const GameRun run = play(
            c.scene, std::string("wait 1.2\ntap bound:SettingButtonPressed\nframes 2\n") + c.steps);
        EXPECT_EQ(run.status, 0) << c.scene << "\n" << run.output;
    }
}

// The pause must be lifted by the time the loading screen is reached, while the music setting
// stays off. The last check wants the menu's own music source set to volume 0, not just the stored
// flag kept.
TEST_F(SceneScenario, MusicSwitchedOffInTheSpaStaysOffThroughHomeAndTheMenusNewMusic) {
    const GameRun run = play("2. Spa Scene", R"(wait 1.2
tap bound:SettingButtonPressed
frames 2
tap bound:MusicButtonPressed
frames 2
expect field GameManager.musicState false
tap bound:HomeButtonPressed
frames 2
expect not interactable path:Canvas/SettingsPanel/HomeButton
until scene LoadingScene 6
expect field GameManager.gamePaused false
expect field GameManager.musicState false
expect timescale 1
mark
until scene "1. Main Menu Scene" 15
frames 2
expect field GameManager.musicState false
expect trace volume source=BGMusic volume=0
)");
    EXPECT_EQ(run.status, 0) << run.output;
}

// The second back press must leave the pop-up open rather than toggle it. The script ends on the
// Yes tap, so quitting is checked in the trace afterwards.
TEST_F(SceneScenario, BackKeyOpensTheExitPopUpOnceAndNoBringsTheSceneBack) {
    for (const char* scene : playScenes) {
        const GameRun run = play(scene, R"(wait 1.2
expect not active path:Canvas/ExitPopUp/ExitPopBg
expect not active path:Canvas/ExitPopUp/Dimmer
key back
frames 2
expect active path:Canvas/ExitPopUp/ExitPopBg
expect active path:Canvas/ExitPopUp/Dimmer
expect not active path:Canvas/SettingsButton
key back
frames 2
expect active path:Canvas/ExitPopUp/ExitPopBg
tap bound:NoButton
frames 2
expect not active path:Canvas/ExitPopUp/ExitPopBg
expect not active path:Canvas/ExitPopUp/Dimmer
expect active path:Canvas/SettingsButton
expect trace sound op=oneshot clip=sounds/ui/click.json source=ExitPopUp
key back
frames 2
tap bound:YesButton
)");
        EXPECT_EQ(run.status, 0) << scene << "\n" << run.output;
        EXPECT_THAT(run.trace, HasSubstr(R"("text":"Exit Button Pressed")")) << scene;
        EXPECT_THAT(run.trace, HasSubstr(R"("kind":"quit")")) << scene;
    }
}

// Opening and closing the privacy panel must not start the ads; initialize may appear only after a
// choice is tapped.
TEST_F(SceneScenario, AdsTestConsentButtonsStoreTheChoiceAndStartTheWrapper) {
    struct Case {
        const char* button;
        int stored;
    };
    for (const Case c : {Case{"Accept", 1}, Case{"Decline", 0}}) {
        // The script is split around the two case values: Accept yields "tap bound:Accept" and
        // later "expect pref ConsentSet 1".
        const GameRun run = play("Ads Test Scene", std::string(R"(wait 1
expect pref ConsentSet none
expect active path:Canvas/ConsentAndPolicy/ConsentPanel
expect not active path:Canvas/ConsentAndPolicy/PrivacyPanel
tap bound:ShowPrivacy
frames 2
expect active path:Canvas/ConsentAndPolicy/PrivacyPanel
tap bound:PrivacyOkay
frames 2
expect not active path:Canvas/ConsentAndPolicy/PrivacyPanel
expect not trace ad call=initialize
tap bound:)") + c.button + R"(
frames 2
expect pref ConsentSet )" + std::to_string(c.stored) + R"(
expect not active path:Canvas/ConsentAndPolicy/ConsentPanel
expect trace ad call=initialize
)");
        EXPECT_EQ(run.status, 0) << c.button << "\n" << run.output;
    }
}

TEST_F(SceneScenario, AdsTestSkipsTheConsentPanelOnceAChoiceIsStoredAndCountsRewardedResults) {
    // A stored 0 is a decline, yet still counts as a choice made. Two taps without fill give 2
    // fails; the first tap after fill is switched on also fails, making 3, but an ad then loads,
    // and the next tap plus the reward gives 1 success. InitializeAds puts the shown count back to
    // 0 while the script's own field stays at 3.
    const GameRun run = play("Ads Test Scene", R"(pref-set ConsentSet 0
ads no-fill
wait 1
expect not active path:Canvas/ConsentAndPolicy/ConsentPanel
expect trace ad call=initialize
tap bound:ShowRewardedAd
frames 2
tap bound:ShowRewardedAd
frames 2
expect text path:Canvas/TestPanel/FailCount 2
expect text path:Canvas/TestPanel/SuccessCount 0
ads fill
mark
tap bound:ShowRewardedAd
until trace ad-event format=rewarded event=loaded 3
tap bound:ShowRewardedAd
frames 3
ad reward
frames 3
expect text path:Canvas/TestPanel/FailCount 3
expect text path:Canvas/TestPanel/SuccessCount 1
tap bound:InitializeAds
frames 2
expect text path:Canvas/TestPanel/FailCount 0
expect field AdsCallingScript.fails 3
)");
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace platform::test
