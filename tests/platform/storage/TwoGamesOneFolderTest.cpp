#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsService.hpp"
#include "platform/device/Log.hpp"
#include "platform/storage/PreferenceStore.hpp"
#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr int gameCount = 2;
constexpr int keyCount = 300;

[[nodiscard]] std::string key(int game, int item) {
    return "Game" + std::to_string(game) + "Item" + std::to_string(item);
}

// Half the writes while the menu comes in, one a frame; the rest around rate-us taps, each an
// analytics event appended to the shared log.
[[nodiscard]] std::string writingScript(int game) {
    std::string script = "pref-set Consent 1\n";
    for (int i = 0; i < keyCount / 2; ++i) {
        script += "pref-set " + key(game, i) + " " + std::to_string(i) + "\nframes 1\n";
    }
    script += "until interactable bound:OnClickRateUs 5\n";
    for (int i = keyCount / 2; i < keyCount; ++i) {
        script += "pref-set " + key(game, i) + " " + std::to_string(i) + "\n";
        if (i % 10 == 0) script += "tap bound:OnClickRateUs\n";
    }
    return script;
}

[[nodiscard]] int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Two games started at once on one data folder (a player who double-clicks the icon): neither
// logs an error, and every preference and every event of both is on disk afterwards.
TEST(TwoGamesOnOneFolder, BothKeepEveryPreferenceAndEvent) {
    // Who gets to the file first varies from run to run; a few rounds meet both orders.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const auto data = dir / "data";
        std::vector<FILE*> started;
        for (int game = 0; game < gameCount; ++game) {
            const auto script = dir / ("game" + std::to_string(game) + ".script");
            writeFile(script, writingScript(game));
            started.push_back(startCommand(gameCommand(
                GLOW_BINARY, {"--headless", "--network", "offline", "--data-dir", data.string(),
                              "--script", script.string(), "--trace",
                              (dir / ("game" + std::to_string(game) + ".jsonl")).string()})));
        }
        int tracedEvents = 0;
        for (int game = 0; game < gameCount; ++game) {
            const GameRun run = finishCommand(started[std::size_t(game)]);
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_THAT(run.output, Not(HasSubstr("[error]")));
            tracedEvents += count(readFile(dir / ("game" + std::to_string(game) + ".jsonl")),
                                  R"("kind":"analytics")");
        }

        Logger log;
        log.setEcho(false);
        std::vector<std::string> warnings;
        log.addListener([&](LogLevel, std::string_view text) { warnings.emplace_back(text); });
        const auto prefs = PreferenceStore::open(data / "prefs.db", log);
        for (int game = 0; game < gameCount; ++game) {
            for (int i = 0; i < keyCount; ++i) {
                ASSERT_EQ(prefs->getInt(key(game, i), -1), i) << key(game, i);
            }
        }
        // Appends of the two games never cut into each other's lines.
        EXPECT_EQ(int(readAnalyticsLog(data / "analytics.jsonl", log).size()), tracedEvents);
        EXPECT_THAT(warnings, IsEmpty());
    }
}

}  // namespace
}  // namespace platform::test
