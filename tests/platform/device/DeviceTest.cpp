/*
 * A Device is driven here between a RecordingDevice backend, a Logger and a TraceRecorder, and the
 * tests compare what each of them saw of the same requests. The fixture silences the console and
 * collects log lines through a listener, so a warning can be checked as plain text. Reachability
 * and sleep timeout are checked as state that the device holds and hands back, and one test runs
 * with no recorder at all.
 */
#include "platform/device/Device.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/automation/TraceRecorder.hpp"
#include "platform/device/Log.hpp"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DeviceTest : public ::testing::Test {
  protected:
    DeviceTest() {
        logger.setEcho(false);
        // Lines are kept as level and text, so a rejected timeout reads "warning: device: ignored
        // sleep timeout -7" and one substring can check both parts.
        logger.addListener([this](LogLevel level, std::string_view text) {
            logs.push_back(std::string(toString(level)) + ": " + std::string(text));
        });
    }

    [[nodiscard]] std::vector<std::string> traceKinds() const {
        std::vector<std::string> kinds;
        for (const auto& record : trace.records())
            kinds.push_back(record["kind"].get<std::string>());
        return kinds;
    }

    RecordingDevice backend;
    Logger logger;
    TraceRecorder trace;
    // Built from the three members above it, so those must stay declared before it.
    Device device{backend, logger, &trace};
    std::vector<std::string> logs;
};

TEST_F(DeviceTest, RequestsAreTracedAndReachTheBackend) {
    device.vibrate();
    device.vibrate();
    EXPECT_TRUE(device.openUrl("market://details?id=com.glow.salon"));
    device.quit();

    // Two equal requests leave two records: repeats are not merged, and the order of the calls is
    // kept.
    EXPECT_THAT(traceKinds(), ElementsAre("vibrate", "vibrate", "url", "quit"));
    EXPECT_TRUE(trace.has(0, "url", {{"url", "market://details?id=com.glow.salon"}}));
    EXPECT_EQ(backend.vibrations(), 2);
    EXPECT_THAT(backend.openedUrls(), ElementsAre("market://details?id=com.glow.salon"));
    EXPECT_EQ(backend.quitRequests(), 1);
    EXPECT_TRUE(logs.empty());
}

TEST(Device, StorePageOfADesktopBuildIsOnTheStoresWebSite) {
    // A desktop has no handler for market://, so its builds never ask for one.
    EXPECT_EQ(storePageUrl("com.glowsalon.game"),
              "https://play.google.com/store/apps/details?id=com.glowsalon.game");
}

TEST_F(DeviceTest, UrlThatCannotOpenIsAWarningNamingIt) {
    backend.setOpenUrlResult(false);
    EXPECT_FALSE(device.openUrl("https://example.org/privacy"));
    EXPECT_FALSE(device.openUrl(""));

    EXPECT_THAT(logs, ElementsAre(HasSubstr("warning: "), HasSubstr("warning: ")));
    EXPECT_THAT(logs[0], HasSubstr("'https://example.org/privacy'"));
    EXPECT_THAT(logs[1], HasSubstr("empty URL"));
    // The game asked for both, so both are in the trace.
    EXPECT_THAT(traceKinds(), ElementsAre("url", "url"));
}

TEST_F(DeviceTest, ReachabilityOverrideWinsUntilCleared) {
    using R = Reachability;
    struct Case {
        R detected;
        std::optional<R> override;
        R expected;
        bool internet;
    };
    // An empty override lets the detected value through. An online override given as a bool
    // becomes the local network, so NotReachable with reachabilityForOnline(true) reads as
    // ReachableViaLocalAreaNetwork and counts as internet.
    const Case cases[] = {
        {R::NotReachable, std::nullopt, R::NotReachable, false},
        {R::ReachableViaCarrierDataNetwork, std::nullopt, R::ReachableViaCarrierDataNetwork, true},
        {R::NotReachable, reachabilityForOnline(true), R::ReachableViaLocalAreaNetwork, true},
        {R::ReachableViaLocalAreaNetwork, reachabilityForOnline(false), R::NotReachable, false},
        {R::NotReachable, R::ReachableViaCarrierDataNetwork, R::ReachableViaCarrierDataNetwork,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.detected)) + " overridden by " +
                     (c.override ? std::string(toString(*c.override)) : "nothing"));
        backend.setReachability(c.detected);
        device.setReachabilityOverride(c.override);
        EXPECT_EQ(device.reachability(), c.expected);
        EXPECT_EQ(device.isInternetReachable(), c.internet);
        // Clearing must bring back the value the backend still reports, and it leaves the next row
        // without an override.
        device.setReachabilityOverride(std::nullopt);
        EXPECT_EQ(device.reachability(), c.detected);
    }
}

TEST_F(DeviceTest, SleepTimeoutTakesSecondsAndTheTwoSpecialValues) {
    EXPECT_EQ(device.sleepTimeout(), SleepTimeout::SystemSetting);
    // Zero comes last on purpose of the check below, which needs a known value in place before the
    // bad one is sent.
    for (const int timeout : {SleepTimeout::NeverSleep, 30, SleepTimeout::SystemSetting, 0}) {
        device.setSleepTimeout(timeout);
        EXPECT_EQ(device.sleepTimeout(), timeout);
        EXPECT_EQ(backend.sleepTimeout(), timeout);
    }
    // A negative number that is neither special value is refused, not stored: device and backend
    // both keep the 0 from the loop's last round, and the warning names the number.
    device.setSleepTimeout(-7);
    EXPECT_EQ(device.sleepTimeout(), 0);
    EXPECT_EQ(backend.sleepTimeout(), 0);
    EXPECT_THAT(logs, ElementsAre(HasSubstr("warning: device: ignored sleep timeout -7")));
}

TEST(Device, WorksWithoutATraceRecorder) {
    RecordingDevice backend;
    Logger logger;
    logger.setEcho(false);
    // The recorder is optional: with a null pointer the requests must still reach the backend.
    Device device(backend, logger, nullptr);
    device.vibrate();
    EXPECT_TRUE(device.openUrl("market://details?id=x"));
    device.quit();
    EXPECT_EQ(backend.vibrations(), 1);
    EXPECT_EQ(backend.quitRequests(), 1);
}

}  // namespace
}  // namespace platform
