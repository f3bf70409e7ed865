#include <gmock/gmock.h>

#include <sstream>

#include "support/GameRun.hpp"

// A child plays the real scenes: taps twice, taps before a pop-up has grown, presses back in the
// middle of a transition. Each case once crashed or froze the game.
namespace platform::test {
namespace {

// How many times the trace has a one-shot of this clip.
int oneShots(const std::string& trace, std::string_view clip) {
    int n = 0;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(R"("op":"oneshot")") != std::string::npos &&
            line.find("\"clip\":\"" + std::string(clip) + "\"") != std::string::npos)
            ++n;
    return n;
}

// The shipped spa walk-through with its Next tap replaced by `atNext`.
std::string spaWalkWithNext(const std::string& atNext) {
    std::string script = shippedScriptText("spa.script");
    const std::string next = "tap field:SpaScript.nextButton\n";
    const auto at = script.find(next);
    if (at == std::string::npos) return "say the walk-through no longer taps Next\nexpect false";
    return script.substr(0, at) + atNext;
}

// The pimples played briskly: a drag every 0.3 s, without waiting for the remover to be free.
constexpr char briskPimples[] = R"(
while not field SpaScript.pimples 0 60
  drag field:SpaScript.pimpleRemover field:SpaScript.pimples[0] 20 field:SpaScript.pimpleRemover/0
  release
  wait 0.3
end
until field SpaScript.useShower false 5
until field SpaScript.stop false 5
expect timescale 1
)";

TEST(ImpatientPlayer, SpaIntroTakesOneStartPressHoweverEarlyOrOftenItComes) {
    const struct {
        const char* how;
        const char* taps;
    } cases[] = {
        {"twice, a third of a second apart",
         "until timescale 0 5\ntap bound:PopUpClose\nframes 20\ntap bound:PopUpClose\n"},
        {"while the pop-up still grows", "wait 1.2\ntap bound:PopUpClose\n"},
        {"while it grows and once more after",
         "wait 1.2\ntap bound:PopUpClose\nframes 20\ntap bound:PopUpClose\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const TempDir dir;
        const GameRun run =
            playScript(dir, std::string(c.taps) + briskPimples, {"--scene", "2. Spa Scene"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(oneShots(run.trace, "sounds/spa/task-complete.json"), 1)
            << "the pimples are celebrated once";
        EXPECT_EQ(oneShots(run.trace, "sounds/spa/complete.json"), 4) << "once per pimple";
    }
}

TEST(ImpatientPlayer, BackAndNoBringBackOnlyWhatTheExitPopUpHid) {
    // During the intro the settings button is hidden: No leaves it so until Start.
    const TempDir dir;
    const GameRun run = playScript(dir, R"(
until timescale 0 5
key back
until active bound:NoButton 1
tap bound:NoButton
expect not active bound:SettingButtonPressed
tap bound:PopUpClose
until active bound:SettingButtonPressed 3
)",
                                   {"--scene", "2. Spa Scene"});
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(ImpatientPlayer, NothingOpensOverTheSpaOnceNextIsPressed) {
    // Back, No and Settings while the scene fades out: the loading screen still runs and the
    // makeover opens.
    const TempDir dir;
    const GameRun run = playScript(dir, spaWalkWithNext(R"(
tap field:SpaScript.nextButton
key back
frames 2
expect not active bound:NoButton
while active bound:NoButton 1
  tap bound:NoButton
end
expect not active bound:SettingButtonPressed
while active bound:SettingButtonPressed 1
  tap bound:SettingButtonPressed
end
until scene LoadingScene 10
expect timescale 1
expect field GameManager.gamePaused false
until scene "3. Makeover Scene" 15
)"),
                                   {"--scene", "2. Spa Scene"});
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(ImpatientPlayer, BackKeyOnAFirstStartWaitsThePrivacyPopUpUntilNo) {
    const TempDir dir;
    const GameRun run = playScript(dir, R"(
wait 0.5
key back
wait 1
expect active bound:NoButton
expect not active path:Canvas/PrivacyPopUp
tap bound:NoButton
until active path:Canvas/PrivacyPopUp 1
expect not active bound:NoButton
expect not active path:Canvas/PlayButton
tap path:Canvas/PrivacyPopUp/Panel/OkButton
until interactable path:Canvas/PlayButton 4
key back
frames 2
expect active bound:NoButton
tap bound:NoButton
expect active path:Canvas/PlayButton
)",
                                   {"--network", "online"});
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace platform::test
