#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

// What the trace says happened in the spa, in order: celebrations, clock sounds, the tools'
// loops and scene changes, with repeats of the same event folded into one.
std::vector<std::string> storyOf(const std::string& trace) {
    const std::map<std::string, std::string> names = {
        {"sounds/spa/task-complete.json", "task done"},
        {"sounds/spa/tick.json", "tick"},
        {"sounds/spa/ring.json", "ring"},
        {"sounds/spa/end.json", "finale"},
        {"sounds/spa/scrub-loop.json", "scrubbing"},
        {"sounds/spa/shower-loop.json", "shower"},
        {"sounds/spa/steamer-loop.json", "steam"},
    };
    std::vector<std::string> story;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const auto record = nlohmann::json::parse(line);
        std::string event;
        if (record["kind"] == "scene") event = record["name"];
        if (record["kind"] == "sound" && (record["op"] == "oneshot" || record["op"] == "play")) {
            const auto found = names.find(record["clip"]);
            if (found != names.end()) event = found->second;
        }
        if (event.empty()) continue;
        // A loop starts again whenever the scrubbing or spraying pauses; a celebration never
        // repeats on its own.
        if (!story.empty() && story.back() == event && event != "task done") continue;
        story.push_back(event);
    }
    return story;
}

// The shipped walk-through of the spa, with every text of the clock checked on the way.
TEST(SpaScenario, PlayerGoesFromTheIntroThroughEveryTaskToTheMakeoversLoadingScreen) {
    std::string script = shippedScriptText("spa.script");
    const std::string clockBlock = "until text field:SpaScript.timer 0:25 10\n";
    const auto at = script.find(clockBlock);
    ASSERT_NE(at, std::string::npos) << "the walk-through no longer waits for 0:25";
    std::string texts;
    for (int s = 29; s >= 0; --s)
        texts += "until text field:SpaScript.timer " + std::string(s > 9 ? "0:" : "0:0") +
                 std::to_string(s) + " 1.2\n";
    script.replace(at, clockBlock.size(), texts);
    // The clock's own first text, shown as it arrives.
    const std::string arrival = "until field SpaScript.startTimer true 5\n";
    const auto startAt = script.find(arrival);
    ASSERT_NE(startAt, std::string::npos);
    script.replace(startAt, arrival.size(),
                   "until text field:SpaScript.timer 0:30 5\n"
                   "expect field SpaScript.startTimer false\n" +
                       arrival);

    const TempDir dir;
    writeFile(dir / "spa.script", script);
    const GameRun run =
        runCommand("cd '" + dir.path().string() + "' && " +
                   gameCommand(GLOW_BINARY, {"--headless", "--data-dir", (dir / "data").string(),
                                             "--scene", "2. Spa Scene", "--script", "spa.script",
                                             "--trace", "trace.jsonl"}));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* picture :
         {"spa-1-intro.png", "spa-2-soap.png", "spa-3-slices-and-clock.png", "spa-4-finale.png"})
        EXPECT_TRUE(std::filesystem::file_size(dir / picture) > 10000) << picture;

    const std::vector<std::string> expected = {
        "2. Spa Scene",
        "task done",                             // pimples
        "scrubbing",    "task done",             // soap
        "shower",       "task done",             // rinse
        "task done",                             // cream
        "task done",                             // slices on: the clock comes in
        "tick",         "task done",    "ring",  // the clock runs out
        "task done",                             // slices off
        "shower",       "task done",             // wash
        "steam",        "task done",             // steaming
        "finale",       "LoadingScene", "3. Makeover Scene",
    };
    EXPECT_EQ(storyOf(readFile(dir / "trace.jsonl")), expected);
    const std::string trace = readFile(dir / "trace.jsonl");
    EXPECT_THAT(trace, ::testing::HasSubstr(R"("params":{"GameScene":"2. Spa Scene"})"));
    EXPECT_THAT(trace, ::testing::HasSubstr(R"("kind":"vibrate")"));
}

}  // namespace
}  // namespace platform::test
