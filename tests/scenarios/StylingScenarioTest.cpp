#include <gmock/gmock.h>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

// The shipped walk-through of both styling scenes, through the real binary: the picks reach the
// dress-up scene through the saved keys and Home ends the play-through.
TEST(StylingScenario, TheShippedWalkThroughPlaysBothScenesToTheMenu) {
    const TempDir dir;
    const GameRun run = playScript(dir,
                                   shippedScriptText("demo-styling.script") +
                                       "expect pref CheekShades 1\nexpect pref cheekShadesIndex 1\n"
                                       "expect pref Lens 1\nexpect pref lipsIndex 2\n",
                                   {"--scene", "3. Makeover Scene"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"scene","name":"4. DressUp Scene")"));
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"vibrate")"));
}

// A child at the makeover: taps before the pop-up has grown, twice on a group, on the tick
// while a panel slides, twice on Next, and the back key mid-slide. The scene goes on to the
// dress-up scene once.
TEST(StylingScenario, AnImpatientPlayerReachesTheDressUpSceneOnce) {
    const TempDir dir;
    const GameRun run = playScript(dir, R"(wait 1.2
tap bound:PopUpClose
frames 10
tap bound:PopUpClose
until interactable bound:ContentPressed 3
tap bound:ContentPressed#0
tap bound:ContentPressed#0
until interactable bound:ContentPressed#1 5
tap bound:ContentPressed#1
key back
frames 5
until active bound:NoButton 2
tap bound:NoButton
until interactable bound:ContentPressed#0 8
tap bound:ContentPressed#2
until interactable bound:ContentPressed#0 5
tap bound:ContentPressed#3
until interactable bound:ContentPressed#0 5
until interactable bound:TickButtonPressed 3
tap bound:ContentPressed#0
tap bound:TickButtonPressed
until interactable bound:TickButtonPressed 5
tap bound:TickButtonPressed
tap bound:TickButtonPressed
until interactable bound:NextButtonPressed 5
tap bound:NextButtonPressed
tap bound:NextButtonPressed
expect not active bound:SettingButtonPressed
until scene "4. DressUp Scene" 15
expect timescale 1
)",
                                   {"--scene", "3. Makeover Scene"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::size_t loads = 0;
    for (std::size_t at = 0;
         (at = run.trace.find(R"("name":"LoadingScene")", at)) != std::string::npos; ++at)
        ++loads;
    EXPECT_EQ(loads, 1u) << "one scene change";
}

}  // namespace
}  // namespace platform::test
