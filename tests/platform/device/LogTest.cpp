#include "platform/device/Log.hpp"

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
    for (const Case c : {Case{LogLevel::Info, "info"}, Case{LogLevel::Warning, "warning"},
                         Case{LogLevel::Error, "error"}}) {
        SCOPED_TRACE(std::string(c.word));
        EXPECT_EQ(toString(c.level), c.word);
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
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_THAT(heard, ElementsAre("info:a", "warning:b", "error:c"));
}

// Listeners that change the listener list while a line is being delivered.
class LoggerListeners : public ::testing::Test {
  protected:
    LoggerListeners() { logger.setEcho(false); }

    // Appends "<who>:<text>" for each line heard.
    Logger::Listener recorder(std::string who) {
        return [this, who](LogLevel, std::string_view text) {
            heard.push_back(who + ":" + std::string(text));
        };
    }

    Logger logger;
    std::vector<std::string> heard;
};

TEST_F(LoggerListeners, ListenerRemovingItselfDuringItsCallHearsNoMore) {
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
    logger.addListener([&](LogLevel, std::string_view) { logger.removeListener(later); });
    later = logger.addListener(recorder("later"));
    logger.info("1");
    EXPECT_TRUE(heard.empty());
}

TEST_F(LoggerListeners, ListenerAddedDuringACallHearsFromTheNextLine) {
    bool added = false;
    logger.addListener([&](LogLevel, std::string_view) {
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
    EXPECT_GT(calls, 1);
    EXPECT_LT(calls, 100);
}

}  // namespace
}  // namespace platform
