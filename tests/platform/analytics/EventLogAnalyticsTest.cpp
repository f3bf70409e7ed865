/*
 * Tests the analytics service that queues events in memory and appends them to a file as JSON
 * lines on flush(), together with the reader that gets them back. The fixture gives both the same
 * logger and collects its messages, so a test can count the complaints of writer and reader. A
 * counter stands in for the clock, which makes the written times exact. The failure tests separate
 * a log that may become writable later, where events are kept, from a name that is no regular
 * file, where they are dropped.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <functional>

#include "platform/analytics/AnalyticsService.hpp"
#include "platform/automation/TraceRecorder.hpp"
#include "platform/device/Log.hpp"
#include "support/TempDir.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class EventLogAnalyticsTest : public ::testing::Test {
  protected:
    EventLogAnalyticsTest() {
        log.setEcho(false);
        // Keeps each message as "level: text", the form the tests compare, for example "warning:
        // analytics: ...".
        log.addListener([this](LogLevel level, std::string_view text) {
            logs.push_back(std::string(toString(level)) + ": " + std::string(text));
        });
    }

    // The clock adds 1 before it returns, so from 1000 the first event is stamped 1001 and the
    // second 1002.
    [[nodiscard]] std::unique_ptr<EventLogAnalytics> service(std::filesystem::path file) {
        return std::make_unique<EventLogAnalytics>(std::move(file), log, &trace, true,
                                                   [this] { return now += 1; });
    }
    // Reading goes through the fixture's logger too, so a call on a damaged file adds its warnings
    // to logs.
    [[nodiscard]] std::vector<std::string> events(const std::filesystem::path& file) {
        std::vector<std::string> out;
        for (const auto& r : readAnalyticsLog(file, log)) out.push_back(r.event);
        return out;
    }

    TempDir dir;
    Logger log;
    TraceRecorder trace;
    std::vector<std::string> logs;
    double now = 1000;
};

TEST_F(EventLogAnalyticsTest, EventsWaitInMemoryUntilAFlushMakesThemLines) {
    const auto file = dir / "analytics.jsonl";
    auto analytics = service(file);
    EXPECT_EQ(analytics->customEvent("GamePlay", {{"RateUs", std::string("From PopUp")}}),
              AnalyticsResult::Ok);
    analytics->customEvent("MainMenu", {{"level", std::int64_t{3}}, {"rated", true}});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(analytics->queued(), 2u);

    analytics->flush();
    EXPECT_EQ(analytics->queued(), 0u);
    // The times are those of the two customEvent() calls, not of the flush.
    EXPECT_EQ(readFile(file),
              "{\"event\":\"GamePlay\",\"params\":{\"RateUs\":\"From PopUp\"},\"time\":1001.0}\n"
              "{\"event\":\"MainMenu\",\"params\":{\"level\":3,\"rated\":true},\"time\":1002.0}\n");
    const auto records = readAnalyticsLog(file, log);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].params["level"], 3);
    EXPECT_DOUBLE_EQ(records[1].time, 1002);
    EXPECT_TRUE(logs.empty());
}

TEST_F(EventLogAnalyticsTest, EveryEventAndFlushIsTraced) {
    auto analytics = service(dir / "analytics.jsonl");
    analytics->customEvent("Loading", {{"Banner", std::string("Banner Ad Shown")}});
    analytics->flush();
    // A refused event leaves no trace either: the three calls above would otherwise not add up to
    // a trace whose last expected entries are the event and its flush.
    EXPECT_EQ(analytics->customEvent("", {}), AnalyticsResult::InvalidName);
    ASSERT_EQ(trace.records().size(), 3u);
    EXPECT_TRUE(
        trace.has(0, "analytics", {{"event", "Loading"}, {"params.Banner", "Banner Ad Shown"}}));
    EXPECT_EQ(trace.records()[1]["kind"], "analytics-flush");
    EXPECT_EQ(analytics->queued(), 0u);  // the nameless event is refused
}

TEST_F(EventLogAnalyticsTest, NextRunAppendsAfterATornLineWhichTheReaderSkips) {
    const auto file = dir / "analytics.jsonl";
    // A crash in the middle of a write left half a record behind.
    writeFile(file, "{\"event\":\"MainMenu\",\"params\":{},\"time\":1.0}\n{\"event\":\"Gam");
    auto analytics = service(file);
    analytics->customEvent("Loading", {});
    analytics->flush();
    analytics->customEvent("GamePlay", {});
    analytics->flush();

    EXPECT_THAT(events(file), ElementsAre("MainMenu", "Loading", "GamePlay"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], HasSubstr("warning: analytics: "));
    EXPECT_THAT(logs[0], HasSubstr("analytics.jsonl line 2 is not a whole event record"));
}

TEST_F(EventLogAnalyticsTest, ReaderSkipsDamagedLinesAndKeepsTheRest) {
    const auto file = dir / "analytics.jsonl";
    // Params are a flat dictionary; a list 100,000 deep in them overflowed the stack.
    const std::string deep = "{\"event\":\"E\",\"params\":{\"level\":" + std::string(100000, '[') +
                             std::string(100000, ']') + "},\"time\":4}\n";
    writeFile(file,
              "{\"event\":\"A\",\"params\":{},\"time\":1}\n"
              "[1,2]\n"
              "{\"event\":\"B\",\"params\":\"x\",\"time\":2}\n"
              "\n"
              "{\"event\":\"D\",\"params\":{\"level\":{\"x\":1}},\"time\":3}\n" +
                  deep + "{\"event\":\"C\",\"params\":{},\"time\":5}");
    // The lines refused are the list, the string as params, the object inside params and the deep
    // one, which makes four warnings. The blank line is passed over silently, and C counts
    // although no line end follows it.
    EXPECT_THAT(events(file), ElementsAre("A", "C"));
    EXPECT_EQ(logs.size(), 4u);
    EXPECT_TRUE(readAnalyticsLog(dir / "missing.jsonl", log).empty());
}

TEST_F(EventLogAnalyticsTest, UnwritableLogKeepsEventsForTheNextFlush) {
    // The log's folder does not exist yet, and flush() does not create it, so opening the file
    // fails.
    const auto blocked = dir / "blocked";
    const auto file = blocked / "analytics.jsonl";
    auto analytics = service(file);
    analytics->customEvent("MainMenu", {});
    analytics->flush();
    EXPECT_EQ(analytics->queued(), 1u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], HasSubstr("error: analytics: cannot open"));
    EXPECT_THAT(logs[0], HasSubstr("1 event(s) kept"));

    std::filesystem::create_directory(blocked);
    // The event kept by the failed flush is written now, without being sent again.
    analytics->flush();
    EXPECT_EQ(analytics->queued(), 0u);
    EXPECT_THAT(events(file), ElementsAre("MainMenu"));
}

TEST_F(EventLogAnalyticsTest, ALogNameTakenByNoFileIsRefusedOnceAndTheGameGoesOn) {
    namespace fs = std::filesystem;
    // Each entry puts something other than a regular file under the log's name: a FIFO, a folder,
    // and a link that leads to a device. The last shows that the check follows links.
    const std::function<void(const fs::path&)> takers[] = {
        [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
        [](const fs::path& p) { fs::create_directory(p); },
        [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
    };
    for (const auto& take : takers) {
        // A new folder for each round, since the three things take the same name.
        const TempDir here;
        const auto file = here / "analytics.jsonl";
        take(file);
        // The logger is shared by the rounds, and the size check below counts the messages of one.
        logs.clear();
        auto analytics = service(file);
        analytics->customEvent("MainMenu", {});
        analytics->flush();  // a FIFO used to block here for a reader
        analytics->customEvent("GamePlay", {});
        analytics->flush();
        EXPECT_EQ(analytics->queued(), 0u);
        // The first flush drops its one event and reports it; the second event and flush add no
        // further message and leave nothing queued.
        ASSERT_EQ(logs.size(), 1u) << file;
        EXPECT_EQ(logs[0], "error: analytics: " + file.string() +
                               " is not a regular file; 1 event(s) dropped and no events are "
                               "logged this run");
        EXPECT_TRUE(readAnalyticsLog(file, log).empty());
        EXPECT_THAT(logs.back(), HasSubstr("is not a regular file; no records read"));
    }
}

}  // namespace
}  // namespace platform::test
