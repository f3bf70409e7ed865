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
    // The sample scene, a QA scene of the build list, unless the options name another.
    GameRun play(const std::string& script, std::vector<std::string> options = {}) {
        if (std::find(options.begin(), options.end(), "--scene") == options.end())
            options.insert(options.end(), {"--scene", "Sample"});
        return playScript(dir_, script, options);
    }

    TempDir dir_;
};

TEST_F(GameBinary, TappingTheBoundButtonRunsItsOperationTweenSequenceAndSound) {
    const GameRun run = play(R"(# the sample's sparkle button
wait 1
tap bound:OnSparkleButton
frames 2
expect field SampleScript.sparkles 1
expect text path:Canvas/Status Sparkling!
expect not interactable path:Canvas/SparkleButton
expect trace sound op=oneshot clip=sounds/sample/chime.json source=Chime
until interactable path:Canvas/SparkleButton 3
expect text path:Canvas/Status "Tap Sparkle again"
pref-set Consent 1
expect pref Consent 1
expect pref Unknown none
expect scene Sample
)");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"scene","name":"Sample")"));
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
         "is \"Sample\""},
        {"expect field SampleScript.sparkles 3\n", {}, 1, "test.script:1:"},
        {"mark\nexpect trace sound\n", {}, 1, "test.script:2:"},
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
