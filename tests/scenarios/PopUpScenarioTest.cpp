#include <gmock/gmock.h>

#include <string>

#include "support/GameRun.hpp"

// Nothing opens over a pop-up, played as an impatient child would: the back key while the
// rewarded video's pop-ups or the rate-us prompt are up (also while the prompt still dims in),
// and double taps on their buttons.
namespace platform::test {
namespace popUpScenario {

// The back key while a pop-up is up: no exit pop-up, not even the log line.
constexpr char backDoesNothing[] = R"(
mark
key back
frames 3
expect not active bound:NoButton
expect not trace log "text=Exit Button Pressed"
)";

// The back key once the pop-up has gone: the exit pop-up as ever, and No back to play.
constexpr char backOpensTheExitPopUp[] = R"(
key back
until active bound:NoButton 1
tap bound:NoButton
expect not active bound:NoButton
)";

// How often the trace holds `text`.
int occurrences(const std::string& trace, const std::string& text) {
    int n = 0;
    for (std::size_t at = 0; (at = trace.find(text, at)) != std::string::npos; at += text.size())
        ++n;
    return n;
}

TEST(PopUpScenario, TheBackKeyOpensNothingOverTheRewardedVideosPopUps) {
    // Either scene's first video-ad button (a blush, a crown), reached with the intro closed
    // and the first group open.
    constexpr char toTheButton[] = R"(
until timescale 0 5
tap bound:PopUpClose
until interactable bound:ContentPressed 3
tap bound:ContentPressed#0
until interactable bound:ContentPressed#1 5
)";
    constexpr char ask[] = "tap bound:VideoAdButtonPressed\nuntil active bound:YesPressed 1\n";
    const struct {
        const char* popUp;
        const char* scene;
        std::string open;
        const char* answer;
    } cases[] = {
        {"the dress-up's question", "4. DressUp Scene", ask, "tap bound:NoPressed\n"},
        {"the makeover's question", "3. Makeover Scene", ask, "tap bound:NoPressed\n"},
        {"no internet", "4. DressUp Scene",
         std::string(ask) + "online false\ntap bound:YesPressed\n"
                            "until active bound:OKButtonPressedForNoInternet 1\n",
         "tap bound:OKButtonPressedForNoInternet\nonline true\n"},
        // Started in the dress-up scene the wrapper was never initialised: no video to show.
        {"no video", "4. DressUp Scene",
         std::string(ask) + "tap bound:YesPressed\n"
                            "until active bound:OkButtonPressedForRewardedVideoNotAvailable 1\n",
         "tap bound:OkButtonPressedForRewardedVideoNotAvailable\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popUp);
        const TempDir dir;
        const std::string script = toTheButton + c.open + backDoesNothing + c.answer +
                                   "expect active bound:VideoAdButtonPressed\n" +
                                   backOpensTheExitPopUp;
        const GameRun run = playScript(dir, script, {"--scene", c.scene, "--network", "online"});
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

TEST(PopUpScenario, DoubleTapsOnTheRewardedVideosButtonsTakeOnePressEach) {
    // Each button tapped twice on the same spot; the second tap lands on what is under it then.
    const TempDir dir;
    const GameRun run = playScript(dir, R"(
until timescale 0 5
tap bound:PopUpClose
until interactable bound:ContentPressed 3
tap bound:ContentPressed#0
until interactable bound:ContentPressed#1 5
tap path:Canvas/ItemArea/ScrollView/Panels/CrownContent/Item2/VideoCrown2
tap path:Canvas/ItemArea/ScrollView/Panels/CrownContent/Item2/VideoCrown2
expect active path:Canvas/VideoAdPopUp
tap path:Canvas/VideoAdPopUp/Panel/NoButton
tap path:Canvas/VideoAdPopUp/Panel/NoButton
expect not active path:Canvas/VideoAdPopUp
expect timescale 1
expect active bound:VideoAdButtonPressed
tap bound:VideoAdButtonPressed
tap path:Canvas/VideoAdPopUp/Panel/YesButton
tap path:Canvas/VideoAdPopUp/Panel/YesButton
expect active path:Canvas/RewardedVideoNotAvailablePopUp
tap path:Canvas/RewardedVideoNotAvailablePopUp/Panel/OkButton
tap path:Canvas/RewardedVideoNotAvailablePopUp/Panel/OkButton
expect not active path:Canvas/RewardedVideoNotAvailablePopUp
expect not active path:Canvas/VideoAdPopUp
expect active bound:VideoAdButtonPressed
expect timescale 1
expect pref VideoCrown2 none
)",
                                   {"--scene", "4. DressUp Scene", "--network", "online"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(occurrences(run.trace, R"("text":"Rewarded Video Shown")"), 1);
    EXPECT_EQ(occurrences(run.trace, R"("text":"Rewarded Video Failed")"), 1);
}

TEST(PopUpScenario, TheBackKeyOpensNothingOverTheRateUsPromptWhileItDimsNorWhileItIsUp) {
    // The third menu start of a run offers the prompt: the first start, then Home twice.
    std::string script = R"(
until active path:Canvas/PrivacyPopUp 2
tap path:Canvas/PrivacyPopUp/Panel/OkButton
)";
    script.append(homeThroughSettings).append(homeThroughSettings);
    script.append("until field GameManager.gamePaused true 3\n");
    script.append(backDoesNothing);
    script.append("until active path:Canvas/RateUsPopUp 1\n");
    script.append(backDoesNothing);
    script.append(R"(
tap path:Canvas/RateUsPopUp/LaterButton
expect not active path:Canvas/RateUsPopUp
until interactable path:Canvas/PlayButton 4
)");
    script.append(backOpensTheExitPopUp);
    script.append("expect active path:Canvas/PlayButton\n");
    const TempDir dir;
    const GameRun run = playScript(dir, script, {"--network", "online"});
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace popUpScenario
}  // namespace platform::test
