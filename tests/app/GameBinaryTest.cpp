/*
 * Starts the built game as a separate process and judges it by what comes out: the exit status,
 * the printed output and the trace, which holds one JSON object per line. Most tests pass a script
 * and options through play, which adds the offline network option. Tests that need another set of
 * options or damaged assets build the command with gameCommand and hand it to runCommand. The
 * cases expect status 0 for a run that ends normally, 1 for a script step that fails while
 * running, 2 for a script or option that cannot be accepted, and 3 for assets that stop the start.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

class GameBinary : public ::testing::Test {
  protected:
    // Offline, so the menu's start is the same on every machine.
    GameRun play(const std::string& script, std::vector<std::string> options = {}) {
        // The list was taken by value, so adding to it leaves the caller's options as they were.
        options.insert(options.end(), {"--network", "offline"});
        return playScript(dir_, script, options);
    }

    // GoogleTest builds a new fixture for each test, so this folder is shared by the play calls
    // inside one test but not between tests.
    TempDir dir_;
};

// The script checks itself as it goes, and a failed line would show up as a status other than 0.
// It first answers the privacy pop-up, during which the time scale is 0, then waits for the
// rate-us button to become pressable before reading fields of live components. The mark comes just
// before the second tap, so that the url and analytics expectations are about what that tap
// caused.
TEST_F(GameBinary, TappingABoundButtonRunsItsOperationAndConditionsReadTheGame) {
    const GameRun run = play(R"(# the menu's first start, then rate-us
until active path:Canvas/PrivacyPopUp 2
expect timescale 0
tap bound:PrivacyPolicyPopUpButtonPressed
expect pref Consent 1
expect pref Unknown none
until interactable bound:OnClickRateUs 4
expect field MainMenuScript.rateUsLink com.glowsalon.game
expect field MainMenuScript.girl Girl
expect field EnableDisableItems.buttons 4
expect field GameManager.showPopUp true
expect text path:Canvas/Title/Label "Glow Salon"
expect trace sound op=play source=BGMusic
mark
tap bound:OnClickRateUs
expect trace url url=https://play.google.com/store/apps/details?id=com.glowsalon.game
expect trace analytics event=MainMenu "params.RateUs=RateUs Button Clicked"
expect scene "1. Main Menu Scene"
)");
    EXPECT_EQ(run.status, 0) << run.output;
    // These two look at the trace from outside the script, so they still prove that the records
    // reach the file if the script's own expectations were to read them from elsewhere.
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"scene","name":"1. Main Menu Scene")"));
    EXPECT_THAT(run.trace, HasSubstr(R"("kind":"pref","key":"Consent","value":1)"));
}

// Separates a script that runs and fails, which gives 1, from input that cannot be understood,
// which gives 2. Script messages start with the file name and the line counted from 1, so a
// failing second line reads test.script:2.
TEST_F(GameBinary, FailedExpectationsAndBadInputGiveTheirStatusAndMessage) {
    struct Case {
        const char* script;
        std::vector<std::string> options;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.5\nuntil scene Elsewhere 2\n",
         {},
         1,
         "test.script:2: until scene Elsewhere did not hold within 2 s; seen: the active scene "
         "is \"1. Main Menu Scene\""},
        {"expect field GameManager.sceneCounter 3\n",
         {},
         1,
         "test.script:1: expect field GameManager.sceneCounter 3 failed; seen: "
         "GameManager.sceneCounter is 0"},
        {"wait 1\nmark\nexpect trace sound\n", {}, 1, "test.script:3:"},
        {"wait 1\nfrobnicate now\n", {}, 2, "test.script:2:"},
        {"frames 1\n", {"--fps", "zero"}, 2, "--fps"},
        {"wait 1\n",
         {"--fps", "2147483647"},
         2,
         "--fps: \"2147483647\" is not a whole number from 1 to 1000"},
        {"frames 1\n", {"--scene", "Nowhere"}, 2, "Nowhere"},
        // Rounds that run no frames end the loop long before its limit.
        {"while not scene x 2147483647\nframes 0\nend\n",
         {},
         1,
         "test.script:1: while not scene x: 100000 rounds in a row ran no frames"},
        {"while not scene x 2147483647\nwhile not scene y 2147483647\nend\nend\n",
         {},
         1,
         "test.script:2: while not scene y: 100000 rounds in a row ran no frames"},
        {"wait 100000\n", {"--max-seconds", "2"}, 0, ""},
        // Written while the script goes on, and still the run's failure, on its own line.
        {"frames 1\nscreenshot no-such-folder/shot.png\nframes 2\n",
         {},
         1,
         "test.script:2: screenshot no-such-folder/shot.png: cannot write "
         "\"no-such-folder/shot.png\""},
        {"frames 1\n", {"--monkey", "lots"}, 2, "--monkey: \"lots\" is not a whole number"},
    };
    // The script is added to the failure text because the rows share these two checks and would
    // otherwise look alike.
    for (const Case& c : cases) {
        const GameRun run = play(c.script, c.options);
        EXPECT_EQ(run.status, c.status) << c.script << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.script;
    }
}

// None of these scripts waits for a frame before its tap. A tap tried on the scene as it was
// loaded, before its start-up had hidden or put away objects, would find different buttons and
// change the result.
TEST_F(GameBinary, AFirstTapLandsOnTheSceneAsItsStartUpLeftIt) {
    struct Case {
        const char* scene;
        const char* script;
        int status;
        const char* output;
    };
    const Case cases[] = {
        // The ads test scene's start-up puts an answered consent question away, so the tap
        // finds no Decline to press (landing before the start-up, it used to answer again).
        {"Ads Test Scene", "pref-set ConsentSet 1\ntap bound:Decline\n", 1,
         "test.script:2: tap bound:Decline: no object found"},
        // With that panel away, the banner button under it takes the first tap.
        {"Ads Test Scene",
         "pref-set ConsentSet 1\ntap bound:ShowBanner\nexpect trace ad call=banner.create\n", 0,
         ""},
        // The spa's start-up hides it behind the intro pop-up.
        {"2. Spa Scene", "tap bound:SettingButtonPressed\n", 1,
         "test.script:1: tap bound:SettingButtonPressed: no object found"},
    };
    for (const Case& c : cases) {
        const GameRun run = play(c.script, {"--scene", c.scene});
        EXPECT_EQ(run.status, c.status) << c.scene << ": " << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.output)) << c.scene;
    }
}

// While the focus is lost, the two-second wait is still served in real time, but game time stands
// still. The trace stamps each focus record with both clocks, so comparing the two records shows
// the difference.
TEST_F(GameBinary, FocusLostStopsGameTimeUntilItComesBack) {
    const GameRun run = play("wait 1\nfocus lost\nwait 2\nfocus back\nwait 1\n");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<nlohmann::json> focus;
    std::istringstream lines(run.trace);
    for (std::string line; std::getline(lines, line);)
        if (auto record = nlohmann::json::parse(line); record["kind"] == "focus")
            focus.push_back(record);
    // An assertion that ends the test here keeps the indexing below from reading past a shorter
    // list.
    ASSERT_EQ(focus.size(), 2u) << run.trace;
    EXPECT_EQ(focus[0]["state"], "lost");
    EXPECT_EQ(focus[1]["state"], "back");
    // The real clock moves by the 2 seconds waited between the two records, while the game clock
    // shows the same value in both.
    EXPECT_NEAR(focus[1]["real"].get<double>() - focus[0]["real"].get<double>(), 2, 1e-6);
    EXPECT_NEAR(focus[1]["time"].get<double>(), focus[0]["time"].get<double>(), 1e-9);
}

// The pref-set serves as a probe: its trace record carries the game and real time at which it was
// written. Four frames have run by then, so the probe stands at 4 s with 1 fps and at 0.004 s with
// 1000 fps. The slow rates would show a step that is cut to some maximum length.
TEST_F(GameBinary, EveryHeadlessStepAdvancesGameAndRealTimeByOneOverFps) {
    // The ads test scene leaves the time scale at 1; the start-up frame and three more run.
    for (const int fps : {1, 2, 60, 1000}) {
        const GameRun run = play("frames 3\npref-set Probe 1\n",
                                 {"--fps", std::to_string(fps), "--scene", "Ads Test Scene"});
        ASSERT_EQ(run.status, 0) << fps << run.output;
        int probes = 0;
        std::istringstream lines(run.trace);
        // Reading a missing key through the non-const operator[] adds a null, which does not equal
        // the name, so records without a key are passed over.
        for (std::string line; std::getline(lines, line);)
            if (auto record = nlohmann::json::parse(line); record["key"] == "Probe") {
                ++probes;
                EXPECT_NEAR(record["time"].get<double>(), 4.0 / fps, 1e-9) << fps;
                EXPECT_NEAR(record["real"].get<double>(), 4.0 / fps, 1e-9) << fps;
            }
        // Without this count the test would pass when no probe record was written, since the
        // checks inside the loop would not run.
        EXPECT_EQ(probes, 1) << run.trace;
    }
}

// Equal traces would prove little if the monkey stayed on the menu, so the first trace must also
// show that the spa scene was reached.
TEST_F(GameBinary, AMonkeyRunPlaysTheGameAndTheSameSeedReplaysItExactly) {
    std::string traces[2];
    for (std::string& trace : traces) {
        // Both runs get a folder of their own, so the second does not start from data saved by the
        // first.
        TempDir dir;
        const GameRun run = runCommand(gameCommand(
            GLOW_BINARY,
            {"--headless", "--network", "offline", "--monkey", "400", "--seed", "5", "--data-dir",
             (dir / "data").string(), "--trace", (dir / "trace.jsonl").string()}));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("monkey: seed 5: 400 events, "));
        trace = readFile(dir / "trace.jsonl");
    }
    EXPECT_THAT(traces[0], HasSubstr(R"("kind":"scene","name":"2. Spa Scene")"));
    // The whole text is compared, so a single differing time, order or value between the two runs
    // fails the test.
    EXPECT_EQ(traces[0], traces[1]);

    // A script plays first.
    const GameRun scripted = play("say from the script\n", {"--monkey", "20", "--seed", "2"});
    EXPECT_EQ(scripted.status, 0) << scripted.output;
    EXPECT_THAT(scripted.output, HasSubstr("from the script\n"));
    EXPECT_THAT(scripted.output, HasSubstr("monkey: seed 2: 20 events, "));
}

// With neither a script nor a monkey, the time limit is what ends the run, and that counts as a
// normal end.
TEST_F(GameBinary, MaxSecondsEndsAHeadlessRunWithoutAScript) {
    EXPECT_EQ(runCommand(gameCommand(GLOW_BINARY, {"--headless", "--max-seconds", "2", "--data-dir",
                                                   (dir_ / "data").string(), "--trace",
                                                   (dir_ / "trace.jsonl").string()}))
                  .status,
              0);
    const std::string trace = readFile(dir_ / "trace.jsonl");
    EXPECT_THAT(trace, HasSubstr(R"("kind":"quit")"));
    // No --fps is given here. Frame 119 as the last of 2 seconds fits 60 steps a second counted
    // from 0, as 2 x 60 - 1 = 119.
    EXPECT_THAT(trace, HasSubstr(R"("frame":119,)"));
}

TEST_F(GameBinary, BrokenSceneDataAtStartExitsWithStatus3AndTheLoadersMessage) {
    // The scene file is overwritten in a copy of the game, because the assets beside the real
    // binary serve the other tests too.
    copyGameTo(dir_.path());
    // This is well-formed JSON with a component type the loader does not accept, so the failure
    // comes from checking the content. The message must lead to the exact place,
    // objects[0].components[0].
    writeFile(dir_ / "assets/scenes/main-menu.json",
              R"({"objects": [{"name": "Girl", "components": [{"type": "Mirror"}]}]})");
    const GameRun run =
        runCommand(gameCommand(dir_ / "glow-salon", {"--headless", "--max-seconds", "1",
                                                     "--data-dir", (dir_ / "data").string()}));
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_THAT(run.output, HasSubstr("main-menu.json: objects[0].components[0]"));
    EXPECT_THAT(run.output, HasSubstr("Mirror"));
}

TEST_F(GameBinary, AMissingOrBrokenFontStopsTheStartWithStatus3) {
    struct Case {
        // A null pointer leaves the file missing; the other rows put a file with this content in
        // its place.
        const char* content;  // null: the file is gone
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "missing asset file \"fonts/Comfortaa-Regular.ttf\""},
        {"", "broken font \"fonts/Comfortaa-Regular.ttf\""},
        {"OTTO garbage, not a font", "broken font \"fonts/Comfortaa-Regular.ttf\""},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damaged font out of the next.
        TempDir dir;
        copyGameTo(dir.path());
        const auto font = dir / "assets/fonts/Comfortaa-Regular.ttf";
        // Removing first serves both kinds of case: the null one ends here, and the others write a
        // new file instead of changing the copied one.
        std::filesystem::remove(font);
        if (c.content) writeFile(font, c.content);
        const GameRun run =
            runCommand(gameCommand(dir / "glow-salon", {"--headless", "--max-seconds", "1",
                                                        "--data-dir", (dir / "data").string()}));
        EXPECT_EQ(run.status, 3) << c.message << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace platform::test
