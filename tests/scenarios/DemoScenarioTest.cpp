#include <gmock/gmock.h>

#include <filesystem>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

// The last run of scripts/play's headless demo, as it plays it: the styling walk-through with
// the rate-us part after it in one run. The demo keeps its data folder, so the next demo plays it
// again: another photo, and the prompt again (Later saves nothing). The first run here starts on
// a fresh data folder, as a run by hand would, so the privacy pop-up comes on the way.
TEST(DemoScenario, TheLastRunTakesThePhotoGoesHomeAndMeetsTheRateUsPromptEveryDemo) {
    const TempDir dir;
    const std::string finale = shippedScriptText("demo-styling.script") +
                               shippedScriptText("demo-rate-us.script") +
                               "expect pref IsWeRated none\nexpect pref Consent 1\n";
    for (int demo = 1; demo <= 2; ++demo) {
        SCOPED_TRACE(demo);
        const GameRun run = playScript(dir, finale, {"--scene", "3. Makeover Scene"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.trace, HasSubstr(R"("kind":"photo")"));
        EXPECT_THAT(run.trace, HasSubstr("screen_1280x720_" + std::to_string(demo - 1) + ".png"));
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "screenshots" / "screen_1280x720_1.png"));
}

}  // namespace
}  // namespace platform::test
