/*
 * Shared base for the ad tests: an engine with a scriptable test ad network, the wrapper's types
 * registered and each log line kept as text. Tests build a wrapper, drive it with frames or
 * seconds, and read the results back from the trace through units() and count(), or from the log
 * through logged().
 */
#pragma once

#include <gmock/gmock.h>

#include "monetisation/MobAdsNetwork.hpp"
#include "monetisation/MonetisationTypes.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {

// An engine with the test ad network and the log written down.
class MobAdsTest : public EngineTest {
  protected:
    MobAdsTest() : network(installTestAdNetwork(engine_)) {
        registerMonetisationTypes(engine_.registry());
        // Lines are stored as "level: text", for example "info: ...", and the tests compare them
        // in that form.
        engine_.log().addListener([this](LogLevel level, std::string_view text) {
            logs.push_back(std::string(toString(level)) + ": " + std::string(text));
        });
    }

    MobAdsNetwork& makeWrapper(std::string name = "MobAds") {
        auto& w = world().createObject(std::move(name)).addComponent<MobAdsNetwork>();
        // Three different identifiers make each step of the rotation, and the wrap from the last
        // to the first, visible in the trace.
        w.InterstitialIds = {"inter-0", "inter-1", "inter-2"};
        w.PackageName = "com.glow.salon";
        return w;
    }
    void setOnline(bool online) {
        engine_.device().setReachabilityOverride(reachabilityForOnline(online));
    }
    // Initialises and lets the first loads land.
    MobAdsNetwork& initialised() {
        MobAdsNetwork& w = makeWrapper();
        w.InitializeAds();
        seconds(1);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(w.initialized);
        return w;
    }

    // `ad` records of one call, as their units.
    [[nodiscard]] std::vector<std::string> units(std::string_view call) {
        std::vector<std::string> out;
        // In the order the calls were made, which the rotation tests rely on.
        for (const auto& r : engine_.trace().records())
            if (r["kind"] == "ad" && r["call"] == call) out.push_back(r["unit"].get<std::string>());
        return out;
    }
    // Records of `kind` whose top-level values are all as given.
    [[nodiscard]] std::size_t count(std::string_view kind, const TraceRecorder::Expected& e = {}) {
        std::size_t n = 0;
        for (const auto& r : engine_.trace().records()) {
            bool all = r["kind"] == kind;
            // With nothing expected, all records of the kind count. A missing key is a mismatch.
            // Strings are compared bare and other values by their JSON text, so the number 3
            // matches "3" and true matches "true".
            for (const auto& [key, value] : e) {
                const auto it = r.find(key);
                all = all && it != r.end() &&
                      (it->is_string() ? it->get<std::string>() == value : it->dump() == value);
            }
            n += all;
        }
        return n;
    }
    // Counts whole lines equal to the text, level included; a line that merely contains it does
    // not count.
    [[nodiscard]] std::size_t logged(std::string_view line) const {
        return static_cast<std::size_t>(std::count(logs.begin(), logs.end(), line));
    }

    TestAdNetwork& network;
    std::vector<std::string> logs;
};

}  // namespace platform::test
