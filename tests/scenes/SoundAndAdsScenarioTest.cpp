#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

// The ad requests of a run's trace, as their extras ("npa" or nothing).
std::vector<std::string> requestExtras(const std::string& trace) {
    std::vector<std::string> out;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const auto record = nlohmann::json::parse(line);
        if (record["kind"] == "ad" && record.contains("request"))
            out.push_back(record["request"]["extras"].dump());
    }
    return out;
}

// The consent panel's answer as the next online main-menu start finds it, and what every ad
// request of that start then asks for.
TEST(ConsentScenario, AnAnsweredConsentSurvivesTheNextOnlineMenuStart) {
    struct Case {
        const char* answer;  // the consent panel's button, or none
        const char* stored;
        const char* extras;
    };
    const Case cases[] = {
        {"Decline", "0", R"({"npa":"1"})"},
        {"Accept", "1", "{}"},
        {nullptr, "1", "{}"},  // never asked: the online menu counts as personalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "never asked");
        const TempDir dir;
        if (c.answer) {
            const GameRun asked =
                playScript(dir, std::string("frames 1\ntap bound:") + c.answer + "\nframes 2\n",
                           {"--scene", "Ads Test Scene", "--network", "online"});
            ASSERT_EQ(asked.status, 0) << asked.output;
        }
        const GameRun menu = playScript(dir, std::string(R"(pref-set Consent 1
until trace ad-event format=banner event=loaded 5
until trace ad-event format=rewarded event=loaded 5
expect pref ConsentSet )") + c.stored + "\n",
                                        {"--network", "online"});
        ASSERT_EQ(menu.status, 0) << menu.output;
        const auto extras = requestExtras(menu.trace);
        EXPECT_GE(extras.size(), 3u) << "interstitial, banner and rewarded requests";
        for (const auto& e : extras) EXPECT_EQ(e, c.extras);
    }
}

}  // namespace
}  // namespace platform::test
