#include <gmock/gmock.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

class GameBinary : public ::testing::Test {
  protected:
    // Offline, so the menu's start is the same on every machine.
    GameRun play(const std::string& script, std::vector<std::string> options = {}) {
        options.insert(options.end(), {"--network", "offline"});
        return playScript(dir_, script, options);
    }

    TempDir dir_;
};

TEST_F(GameBinary, TappingABoundButtonRunsItsOperationAndConditionsReadTheGame) {
    const GameRun run = play(R"(# the menu's first start, then rate-us
until active path:Canvas/PrivacyPopUp 2
expect timescale 0
tap bound:PrivacyPolicyPopUpButtonPressed
expect pref Consent 1
expect pref Unknown none
until interactable bound:OnClickRateUs 4
expect field MainMenuScript.rateUsLink com.glowsalon.game
expect field MainMenuScript.girl Girl
expect field EnableDisableItems.buttons 4
expect field GameManager.showPopUp true
expect text path:Canvas/Title/Label "Glow Salon"
expect trace sound op=play source=BGMusic
mark
tap bound:OnClickRateUs
expect trace url url=market://details?id=com.glowsalon.game
expect trace analytics event=MainMenu "params.RateUs=RateUs Button Clicked"
expect scene "1. Main Menu Scene"
)");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"scene","name":"1. Main Menu Scene")"));
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"pref","key":"Consent","value":1)"));
}

TEST_F(GameBinary, FailedExpectationsAndBadInputGiveTheirStatusAndMessage) {
    struct Case {
        const char* script;
        std::vector<std::string> options;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.5\nuntil scene Elsewhere 2\n",
         {},
         1,
         "test.script:2: until scene Elsewhere did not hold within 2 s; seen: the active scene "
         "is \"1. Main Menu Scene\""},
        {"expect field GameManager.sceneCounter 3\n",
         {},
         1,
         "test.script:1: expect field GameManager.sceneCounter 3 failed; seen: "
         "GameManager.sceneCounter is 0"},
        {"wait 1\nmark\nexpect trace sound\n", {}, 1, "test.script:3:"},
        {"wait 1\nfrobnicate now\n", {}, 2, "test.script:2:"},
        {"frames 1\n", {"--fps", "zero"}, 2, "--fps"},
        {"frames 1\n", {"--scene", "Nowhere"}, 2, "Nowhere"},
    };
    for (const Case& c : cases) {
        const GameRun run = play(c.script, c.options);
        EXPECT_EQ(run.status, c.status) << c.script << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.script;
    }
}

TEST_F(GameBinary, MaxSecondsEndsAHeadlessRunWithoutAScript) {
    EXPECT_EQ(runCommand(gameCommand(GLOW_BINARY, {"--headless", "--max-seconds", "2", "--data-dir",
                                                   (dir_ / "data").string(), "--trace",
                                                   (dir_ / "trace.jsonl").string()}))
                  .status,
              0);
    const std::string trace = readFile(dir_ / "trace.jsonl");
    EXPECT_THAT(trace, HasSubstr(R"("kind":"quit")"));
    EXPECT_THAT(trace, HasSubstr(R"("frame":119,)"));
}

TEST_F(GameBinary, BrokenSceneDataAtStartExitsWithStatus3AndTheLoadersMessage) {
    // A copy of the game beside its own assets, the first scene's file broken.
    namespace fs = std::filesystem;
    fs::copy(GLOW_BINARY, dir_ / "glow-salon");
    fs::copy(GLOW_ASSET_DIR, dir_ / "assets", fs::copy_options::recursive);
    writeFile(dir_ / "assets/scenes/main-menu.json",
              R"({"objects": [{"name": "Girl", "components": [{"type": "Mirror"}]}]})");
    const GameRun run =
        runCommand(gameCommand(dir_ / "glow-salon", {"--headless", "--max-seconds", "1",
                                                     "--data-dir", (dir_ / "data").string()}));
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_THAT(run.output, HasSubstr("main-menu.json: objects[0].components[0]"));
    EXPECT_THAT(run.output, HasSubstr("Mirror"));
}

}  // namespace
}  // namespace platform::test
