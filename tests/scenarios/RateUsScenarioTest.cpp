#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

// The rate-us prompt of the main menu as a player meets it: menu starts counted through the
// settings panel's Home, one data folder kept across runs of the built game.
class RateUsScenario : public ::testing::Test {
  protected:
    GameRun play(const std::string& script) {
        return playScript(dir_, script, {"--network", "online"});
    }
    // Records of the store page opened by the prompt: a desktop build opens it on the web.
    static std::size_t storeOpens(const GameRun& run) {
        constexpr char page[] = "https://play.google.com/store/apps/details?id=com.glowsalon.game";
        std::size_t n = 0;
        for (std::size_t at = 0; (at = run.trace.find(page, at)) != std::string::npos; ++at) ++n;
        return n;
    }
    TempDir dir_;
};

constexpr char firstStart[] = R"(
until active path:Canvas/PrivacyPopUp 2
tap path:Canvas/PrivacyPopUp/Panel/OkButton
)";

// A start that offers nothing: the menu stays live and time runs.
constexpr char quiet[] = R"(
wait 2.5
expect not active path:Canvas/RateUsPopUp
expect field GameManager.gamePaused false
expect timescale 1
)";

// A start that offers the prompt: a moment of play, the dim (paused, items away), then the
// pop-up with time stopped.
constexpr char offered[] = R"(
wait 1.4
expect field GameManager.gamePaused false
until field GameManager.gamePaused true 0.3
expect not active path:Canvas/RateUsPopUp
expect not active path:Canvas/PlayButton
expect timescale 1
until active path:Canvas/RateUsPopUp 0.7
expect timescale 0
)";

std::string starts(int n, const char* each) {
    std::string script;
    for (int i = 0; i < n; ++i) script.append(homeThroughSettings).append(each);
    return script;
}

// The parts one after another.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string script;
    for (std::string_view part : parts) script.append(part);
    return script;
}

TEST_F(RateUsScenario, ThirdStartOffersLaterWaitsFourStartsRateEndsItAlsoAfterARestart) {
    std::string first = join({firstStart, quiet, starts(1, quiet), starts(1, offered)});
    first.append(R"(
tap path:Canvas/RateUsPopUp/LaterButton
tap path:Canvas/RateUsPopUp/LaterButton
expect not active path:Canvas/RateUsPopUp
expect timescale 1
expect field GameManager.gamePaused false
expect field RateUsScript.iterationCounter 4
until interactable path:Canvas/PlayButton 4
)");
    first.append(starts(4, quiet)).append(starts(1, offered));
    first.append(R"(
tap path:Canvas/RateUsPopUp/RateButton
tap path:Canvas/RateUsPopUp/RateButton
expect not active path:Canvas/RateUsPopUp
expect pref IsWeRated 1
expect timescale 1
expect trace analytics event=GamePlay "params.RateUs=RateUs Button Clicked From PopUp"
until interactable path:Canvas/PlayButton 4
)");
    first.append(starts(3, quiet));
    const GameRun run = play(first);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(storeOpens(run), 1u);

    // The same install started again: the counter starts over, and still nothing is offered.
    const GameRun again = play(join({quiet, starts(4, quiet)}));
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(storeOpens(again), 0u);
}

TEST_F(RateUsScenario, EveryRunOfTheAppCountsAfreshAndOfflineStartsOfferNothing) {
    // Two starts of a first run; the next run begins at the first start again.
    const GameRun first = play(join({firstStart, quiet, starts(1, quiet)}));
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string script = join({quiet, starts(1, quiet), "online false\n", starts(1, quiet),
                                     "online true\n", starts(1, offered),
                                     "tap path:Canvas/RateUsPopUp/LaterButton\n"
                                     "expect pref IsWeRated none\n"});
    const GameRun second = play(script);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(storeOpens(second), 0u);
}

}  // namespace
}  // namespace platform::test
