/*
 * Log lines are followed from Logger to its two outlets, the console on stderr and the listeners,
 * with stderr captured around the calls that print. Echo settings filter the console alone, while
 * listeners get info, warning and error lines whatever the echo is. SDL's own messages are routed
 * into the newest living Logger, and the one before it takes over again when that one is
 * destroyed. The last group changes the listener list, or logs again, in the middle of a delivery.
 */
#include "platform/device/Log.hpp"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;

TEST(Logger, EchoWritesOneLinePrefixedWithTheLevel) {
    struct Case {
        LogLevel level;
        std::string_view word;
    };
    // Debug has no row because a new logger echoes from info upwards and would print nothing for
    // it.
    for (const Case c : {Case{LogLevel::Info, "info"}, Case{LogLevel::Warning, "warning"},
                         Case{LogLevel::Error, "error"}}) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(toString(c.level), c.word);
        // The printed word must parse back to the same level, so toString and parseLogLevel have
        // to change together.
        EXPECT_EQ(parseLogLevel(c.word), c.level);
        Logger logger;
        ::testing::internal::CaptureStderr();
        logger.write(c.level, "soap picked");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[" + std::string(c.word) + "] soap picked\n");
    }
}

TEST(Logger, EchoOffStillReachesListeners) {
    Logger logger;
    logger.setEcho(false);
    std::vector<std::string> heard;
    logger.addListener([&](LogLevel level, std::string_view text) {
        heard.push_back(std::string(toString(level)) + ":" + std::string(text));
    });
    ::testing::internal::CaptureStderr();
    logger.info("a");
    logger.warning("b");
    logger.error("c");
    // Fetching the captured text also ends the capture, so each capture is paired with exactly one
    // fetch.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(heard, ElementsAre("info:a", "warning:b", "error:c"));
}

TEST(Logger, LevelWordsOfTheCommandLine) {
    EXPECT_EQ(parseLogLevel("debug"), LogLevel::Debug);
    // A second spelling of "warning"; toString gives only the long one.
    EXPECT_EQ(parseLogLevel("warn"), LogLevel::Warning);
    // Words must match exactly: a capital letter, an extra letter, a number or an empty string
    // gives no level instead of a nearby one.
    for (const char* bad : {"", "Info", "errors", "verbose", "3"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parseLogLevel(bad), std::nullopt);
    }
}

// What the console shows and what the trace hears at each echo level, for a line of each level.
TEST(Logger, EchoLevelHidesLowerLinesFromTheConsoleButNotFromListeners) {
    struct Case {
        LogLevel least;
        std::string printed;
    };
    const Case cases[] = {
        {LogLevel::Debug, "[debug] d\n[info] i\n[warning] w\n[error] e\n"},
        {LogLevel::Info, "[info] i\n[warning] w\n[error] e\n"},
        {LogLevel::Warning, "[warning] w\n[error] e\n"},
        {LogLevel::Error, "[error] e\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.least)));
        // A fresh logger for each row, so listeners and echo level do not carry over from the row
        // before.
        Logger logger;
        logger.setEchoLevel(c.least);
        EXPECT_EQ(logger.echoLevel(), c.least);
        std::vector<std::string> heard;
        logger.addListener([&](LogLevel level, std::string_view text) {
            heard.push_back(std::string(toString(level)) + ":" + std::string(text));
        });
        ::testing::internal::CaptureStderr();
        logger.debug("d");
        logger.info("i");
        logger.warning("w");
        logger.error("e");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed);
        // Debug lines are console chatter: the trace's log records are info, warning or error.
        EXPECT_THAT(heard, ElementsAre("info:i", "warning:w", "error:e"));
    }
}

TEST(Logger, DefaultEchoLevelIsInfo) {
    Logger logger;
    EXPECT_EQ(logger.echoLevel(), LogLevel::Info);
}

// SDL formats the message first, then the logger adds "SDL: " in front, so "no %s" with "renderer"
// arrives as "SDL: no renderer".
TEST(Logger, SdlMessagesComeThroughAtTheirLevel) {
    Logger logger;
    std::vector<std::string> heard;
    logger.addListener([&](LogLevel level, std::string_view text) {
        heard.push_back(std::string(toString(level)) + ":" + std::string(text));
    });
    ::testing::internal::CaptureStderr();
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "no %s", "renderer");
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "slow");
    // Critical has no level of its own here and comes out as error. The video category lets only
    // critical messages through at this point, so a plain SDL error in it would not arrive.
    SDL_LogCritical(SDL_LOG_CATEGORY_VIDEO, "lost the display");
    // SDL keeps its debug messages back below the debug level.
    SDL_LogDebug(SDL_LOG_CATEGORY_VIDEO, "hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[error] SDL: no renderer\n[warning] SDL: slow\n[error] SDL: lost the display\n");
    EXPECT_THAT(heard, ElementsAre("error:SDL: no renderer", "warning:SDL: slow",
                                   "error:SDL: lost the display"));

    // Lowering the echo level to debug also lowers SDL's own thresholds. Without that SDL would
    // drop the message before the logger could see it.
    logger.setEchoLevel(LogLevel::Debug);
    ::testing::internal::CaptureStderr();
    SDL_LogDebug(SDL_LOG_CATEGORY_VIDEO, "shown");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[debug] SDL: shown\n");
    logger.setEchoLevel(LogLevel::Info);
    // Going back to info must also put the SDL threshold of the category back to critical, or
    // SDL's chatter would stay on for whatever runs later.
    EXPECT_EQ(SDL_LogGetPriority(SDL_LOG_CATEGORY_VIDEO), SDL_LOG_PRIORITY_CRITICAL);
}

TEST(Logger, SdlMessagesGoToTheLatestLoggerAndBackWhenItGoes) {
    Logger outer;
    outer.setEcho(false);
    std::vector<std::string> outerHeard;
    outer.addListener(
        [&](LogLevel, std::string_view text) { outerHeard.push_back(std::string(text)); });
    {
        // The inner logger takes over SDL's output when it is constructed and gives it back at the
        // closing brace.
        Logger inner;
        inner.setEcho(false);
        std::vector<std::string> innerHeard;
        inner.addListener(
            [&](LogLevel, std::string_view text) { innerHeard.push_back(std::string(text)); });
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "to inner");
        EXPECT_THAT(innerHeard, ElementsAre("SDL: to inner"));
    }
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "to outer");
    // Exactly one entry: the line sent while the inner logger lived was not delivered to both.
    EXPECT_THAT(outerHeard, ElementsAre("SDL: to outer"));
}

TEST(Logger, SdlMessagesFromAnotherThreadAreEchoedOnly) {
    Logger logger;
    // A plain int is enough because listeners are not called on the other thread; calling them
    // there would need locking in every listener.
    int heard = 0;
    logger.addListener([&](LogLevel, std::string_view) { ++heard; });
    ::testing::internal::CaptureStderr();
    SDL_Thread* thread = SDL_CreateThread(
        [](void*) {
            // Critical again, so that SDL does not hold the message back in the audio category.
            SDL_LogCritical(SDL_LOG_CATEGORY_AUDIO, "from the audio thread");
            return 0;
        },
        "log-test", nullptr);
    ASSERT_NE(thread, nullptr);
    // Joining first makes sure the line has been written before the capture is read, and that the
    // logger outlives the thread's use of it.
    SDL_WaitThread(thread, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[error] SDL: from the audio thread\n");
    EXPECT_EQ(heard, 0);
}

// Listeners that change the listener list while a line is being delivered.
class LoggerListeners : public ::testing::Test {
  protected:
    LoggerListeners() { logger.setEcho(false); }

    // Appends "<who>:<text>" for each line heard.
    Logger::Listener recorder(std::string who) {
        // The name is captured by value because the parameter is gone once this function returns,
        // while the listener lives on in the logger.
        return [this, who](LogLevel, std::string_view text) {
            heard.push_back(who + ":" + std::string(text));
        };
    }

    Logger logger;
    std::vector<std::string> heard;
};

TEST_F(LoggerListeners, ListenerRemovingItselfDuringItsCallHearsNoMore) {
    // Captured by reference, since the id is known only after addListener has returned, by which
    // time the lambda already exists.
    int self = 0;
    // The captured string is read after the removal: were the listener destroyed inside its own
    // call, the sanitizers would see it.
    self = logger.addListener(
        [this, &self, name = std::string("once")](LogLevel, std::string_view text) {
            logger.removeListener(self);
            heard.push_back(name + ":" + std::string(text));
        });
    logger.addListener(recorder("always"));

    logger.info("1");
    logger.info("2");
    EXPECT_THAT(heard, ElementsAre("once:1", "always:1", "always:2"));
}

TEST_F(LoggerListeners, ListenerRemovedByAnEarlierOneSkipsThatLine) {
    int later = 0;
    // Runs first because listeners are called in the order they were added. Its reference to the
    // id is filled in by the next statement, before a line is sent.
    logger.addListener([&](LogLevel, std::string_view) { logger.removeListener(later); });
    later = logger.addListener(recorder("later"));
    logger.info("1");
    EXPECT_TRUE(heard.empty());
}

TEST_F(LoggerListeners, ListenerAddedDuringACallHearsFromTheNextLine) {
    bool added = false;
    logger.addListener([&](LogLevel, std::string_view) {
        // The flag keeps it to one new listener; without it each line would add another and "2"
        // would be heard by more as the list grows.
        if (!added) logger.addListener(recorder("new"));
        added = true;
    });
    logger.info("1");
    logger.info("2");
    EXPECT_THAT(heard, ElementsAre("new:2"));
}

TEST_F(LoggerListeners, ListenerThatLogsDoesNotRecurseForever) {
    int calls = 0;
    logger.addListener([&](LogLevel, std::string_view) {
        ++calls;
        logger.warning("again");
    });
    logger.info("start");
    // More than one call shows that a line logged by a listener is delivered too. The upper bound
    // only demands that the nesting stops; the exact depth is left open.
    EXPECT_GT(calls, 1);
    EXPECT_LT(calls, 100);
}

}  // namespace
}  // namespace platform
