/*
 * Checks what analytics reports leave behind in three places: the engine trace, the log and the
 * analytics file. The fixture gathers log lines through a listener and turns trace records into
 * short strings, so a test can compare whole sequences. Most tests install the service first and
 * then report; one leaves it out to show that nothing is recorded. Event names and their order are
 * pinned by literal lists, which makes a renamed or moved enum value show up as a failure.
 */
#include "analytics/AnalyticsReporter.hpp"

#include <gmock/gmock.h>

#include "platform/analytics/AnalyticsService.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;

// Collects log text from construction on, so lines written by installAnalytics would be caught as
// well. The trace is read afresh at each call of reports().
class AnalyticsReporterTest : public EngineTest {
  protected:
    AnalyticsReporterTest() {
        engine_.log().addListener(
            [this](LogLevel, std::string_view text) { logs.emplace_back(text); });
    }

    // The analytics records written since the test began, as "kind event key=value".
    [[nodiscard]] std::vector<std::string> reports() {
        std::vector<std::string> out;
        // A flush record becomes the plain word "flush" and then falls to the next check, which
        // skips it as not being an event. Keeping flushes in the list lets tests see that one
        // follows its event.
        for (const auto& r : engine_.trace().records()) {
            const auto kind = r["kind"].get<std::string>();
            if (kind == "analytics-flush") out.push_back("flush");
            if (kind != "analytics") continue;
            std::string line = r["event"].get<std::string>();
            // Parameters are read as strings, so a numeric value in the trace would make get
            // throw; the level number 7 has to arrive as "7".
            for (const auto& [key, value] : r["params"].items())
                line += " " + key + "=" + value.get<std::string>();
            out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> logs;
};

// Runs the long form of both report functions over a table of scene, event and text, and expects
// one event, one flush and one log line from each call.
TEST_F(AnalyticsReporterTest, EveryGameEventSendsOneEntryAndIsFlushedAtOnce) {
    installAnalytics(engine_);
    struct Case {
        std::function<void()> report;
        const char* sent;
    };
    using R = AnalyticsReporter;
    using S = analyticsScenes;
    using G = analyticsGameEvents;
    using A = analyticsAdsEvents;
    // The texts must arrive unaltered, including the leading space of the rewarded ad entries: "
    // Rewarded Given" is sent as "RewardGiven= Rewarded Given", with the space kept after the
    // equals sign.
    const Case cases[] = {
        {[] { R::EventReport(S::MainMenu, G::FirstTimePlay, "First Time And New User"); },
         "MainMenu FirstTimePlay=First Time And New User"},
        {[] { R::EventReport(S::MainMenu, G::PlayButtonClicked, "Play Button Clicked"); },
         "MainMenu PlayButtonClicked=Play Button Clicked"},
        {[] { R::EventReport(S::MainMenu, G::RateUs, "RateUs Button Clicked"); },
         "MainMenu RateUs=RateUs Button Clicked"},
        {[] { R::EventReport(S::Loading, G::LoadingStart, "Loading Scene"); },
         "Loading LoadingStart=Loading Scene"},
        {[] { R::EventReportAds(S::Loading, A::Banner, "Banner Ad Shown"); },
         "Loading Banner=Banner Ad Shown"},
        {[] { R::EventReportAds(S::Loading, A::Interstitial, "Interstitial Ad Shown"); },
         "Loading Interstitial=Interstitial Ad Shown"},
        {[] { R::EventReport(S::GamePlay, G::GameScene, "2. Spa Scene"); },
         "GamePlay GameScene=2. Spa Scene"},
        {[] { R::EventReport(S::GamePlay, G::PauseClicked, "2. Spa Scene Paused"); },
         "GamePlay PauseClicked=2. Spa Scene Paused"},
        {[] { R::EventReport(S::GamePlay, G::ResumedFromPause, "2. Spa Scene Resumed"); },
         "GamePlay ResumedFromPause=2. Spa Scene Resumed"},
        {[] {
             R::EventReport(S::GamePlay, G::ReturnToMenuFromPause,
                            "2. Spa Scene ReturnedToMainMenu");
         },
         "GamePlay ReturnToMenuFromPause=2. Spa Scene ReturnedToMainMenu"},
        {[] { R::EventReport(S::GamePlay, G::RateUs, "RateUs Button Clicked From PopUp"); },
         "GamePlay RateUs=RateUs Button Clicked From PopUp"},
        {[] { R::EventReportAds(S::GamePlay, A::RewardedAdShown, " Rewarded Ad Shown"); },
         "GamePlay RewardedAdShown= Rewarded Ad Shown"},
        {[] { R::EventReportAds(S::GamePlay, A::RewardGiven, " Rewarded Given"); },
         "GamePlay RewardGiven= Rewarded Given"},
        {[] { R::EventReportAds(S::GamePlay, A::RewardedAdFailed, " Rewarded Ad Failed"); },
         "GamePlay RewardedAdFailed= Rewarded Ad Failed"},
    };
    for (const Case& c : cases) {
        // The trace keeps growing over the loop, so the count before the call is the position of
        // the new event. For the third case it is 4, the event lands at 4 and its flush at 5.
        const std::size_t before = reports().size();
        // Without this, the lines of earlier cases would still be there and the one-element match
        // below would fail from the second case on.
        logs.clear();
        c.report();
        const auto all = reports();
        // Stops the test on a wrong count, because the next two checks index into the list and
        // would otherwise read past its end.
        ASSERT_EQ(all.size(), before + 2) << c.sent;
        EXPECT_EQ(all[before], c.sent);
        EXPECT_EQ(all[before + 1], "flush") << c.sent;
        EXPECT_THAT(logs, ElementsAre("Initialize on Startup")) << c.sent;
    }
    // Each report reached the log file as it was made.
    EXPECT_EQ(readAnalyticsLog(dir_ / "analytics.jsonl", engine_.log()).size(), std::size(cases));
}

// Leaving out the text sends the word "None" as the value. The log is never cleared here, so its
// being empty also shows that installing the service writes no line.
TEST_F(AnalyticsReporterTest, ShortFormSendsNoneWithoutALogLine) {
    installAnalytics(engine_);
    AnalyticsReporter::EventReport(analyticsScenes::MainMenu,
                                   analyticsGameEvents::PlayButtonClicked);
    EXPECT_THAT(reports(), ElementsAre("MainMenu PlayButtonClicked=None", "flush"));
    EXPECT_TRUE(logs.empty());
}

// With false passed at installation the event and its flush are still recorded; what differs from
// the first test is the wording of the log line.
TEST_F(AnalyticsReporterTest, ServiceOffOnlyChangesTheLogLine) {
    installAnalytics(engine_, false);
    AnalyticsReporter::EventReportAds(analyticsScenes::Loading, analyticsAdsEvents::Banner,
                                      "Banner Ad Shown");
    EXPECT_THAT(logs, ElementsAre("Not Initialize on Startup"));
    EXPECT_THAT(reports(), ElementsAre("Loading Banner=Banner Ad Shown", "flush"));
}

// Casts each list position to its enum and compares the name sent, so the lists must follow the
// declaration order with values counted from 0. Scene position 2, for example, has to be sent as
// "GamePlay".
TEST_F(AnalyticsReporterTest, EveryValueNameIsWhatIsSent) {
    installAnalytics(engine_);
    const std::vector<std::string> scenes = {"MainMenu", "LevelsSelection", "GamePlay", "MiniGame",
                                             "Loading"};
    // These are the names as sent, so a spelling such as "QuitedGame" is part of the expected data
    // and must match the enum's name exactly.
    const std::vector<std::string> games = {"FirstTimePlay",
                                            "PlayButtonClicked",
                                            "MoreGamesButtonClicked",
                                            "RateUs",
                                            "GameScene",
                                            "LoadingStart",
                                            "LevelsSelected",
                                            "LevelFailed",
                                            "LevelCompleted",
                                            "PauseClicked",
                                            "ResumedFromPause",
                                            "ReturnToMenuFromPause",
                                            "LevelRestarted",
                                            "NextLevelClicked",
                                            "MovedToMainMenuFromLevelFail",
                                            "MovedToMainMenuFromLevelComplete",
                                            "QuitedGame",
                                            "GamePlayStartWithLevel",
                                            "CoinSpent",
                                            "MinigameButtonPressed",
                                            "ItemUnlockedByCoins",
                                            "CharacterUnlockedByCollectingLetters",
                                            "ItemRewardedByTimer",
                                            "CharacterRewardedByTimer"};
    const std::vector<std::string> ads = {"Banner", "Interstitial", "RewardedAdShown",
                                          "RewardGiven", "RewardedAdFailed"};
    std::vector<std::string> expected;
    // One enum varies per loop while the other stays fixed, so a mismatch points at a single name.
    // The three loops make 5, 24 and 5 reports, 34 in all.
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        AnalyticsReporter::EventReport(static_cast<analyticsScenes>(i),
                                       analyticsGameEvents::FirstTimePlay);
        expected.push_back(scenes[i] + " FirstTimePlay=None");
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        AnalyticsReporter::EventReport(analyticsScenes::GamePlay,
                                       static_cast<analyticsGameEvents>(i));
        expected.push_back("GamePlay " + games[i] + "=None");
    }
    for (std::size_t i = 0; i < ads.size(); ++i) {
        AnalyticsReporter::EventReportAds(analyticsScenes::GamePlay,
                                          static_cast<analyticsAdsEvents>(i), "x");
        expected.push_back("GamePlay " + ads[i] + "=x");
    }
    // Flushes are dropped so that the remaining events line up one to one with the expected list.
    std::vector<std::string> sent;
    for (const auto& r : reports())
        if (r != "flush") sent.push_back(r);
    EXPECT_EQ(sent, expected);
    // A value outside the enum gives an empty name rather than a failure.
    EXPECT_EQ(nameOf(static_cast<analyticsScenes>(99)), "");
}

// LevelClicked stores its number in levelNo, and the later calls send that number without being
// given it. PlayClicked comes before it and uses the short form, hence "None" in the first entry.
TEST_F(AnalyticsReporterTest, ReportEventsRemembersTheChosenLevel) {
    installAnalytics(engine_);
    auto& events = world().createObject("Report").addComponent<ReportEvents>();
    events.PlayClicked();
    events.LevelClicked(7);
    events.PauseClicked();
    events.ResumeClicked();
    events.Levelfailed();
    events.LevelCleared();
    events.GameplayStarted();
    events.GameQuited();
    // The calls after LevelClicked leave the stored level as it was.
    EXPECT_EQ(events.levelNo, 7);
    std::vector<std::string> sent;
    for (const auto& r : reports())
        if (r != "flush") sent.push_back(r);
    EXPECT_THAT(sent,
                ElementsAre("MainMenu PlayButtonClicked=None", "LevelsSelection LevelsSelected=7",
                            "GamePlay PauseClicked=7", "GamePlay ResumedFromPause=7",
                            "GamePlay LevelFailed=7", "GamePlay LevelCompleted=7",
                            "GamePlay GamePlayStartWithLevel=7", "GamePlay QuitedGame=7"));
}

// No service is installed here on purpose. The log line is the same as for a service that is off,
// so the empty trace is what tells the two situations apart.
TEST_F(AnalyticsReporterTest, WithoutAServiceReportsGoNowhere) {
    AnalyticsReporter::EventReport(analyticsScenes::MainMenu, analyticsGameEvents::RateUs, "x");
    EXPECT_TRUE(reports().empty());
    EXPECT_THAT(logs, ElementsAre("Not Initialize on Startup"));
}

}  // namespace
}  // namespace platform::test
