/*
 * Runs small text scripts against a real engine and checks what they did to the world and what
 * they reported. The fixture loads a scene from JSON text, and run() parses a script, gives it to
 * a ScriptDriver with hooks() and returns its status: 0 passed, 1 failed while running, 2
 * malformed. Taps go through the engine's input to TapButton, whose binding calls Counter, while
 * PointerLog records the pointer per frame. The engine, world, framesRun and out are shared by the
 * runs of one test, so a later run starts from what an earlier one left.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "platform/automation/ScriptDriver.hpp"
#include "platform/scene/Binding.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Target of the scene's bindings and of the field conditions. The names given in describe() are
// the ones the scene text and the scripts use.
struct Counter : Component {
    int count = 0;
    Ref<GameObject> favourite;
    std::vector<Ref<GameObject>> shelf;

    void Add() {
        ++count;
        log().info("added");
    }
    void Set(int value) { count = value; }

    template <class S>
    static void describe(S& s) {
        s.field("count", &Counter::count);
        s.field("favourite", &Counter::favourite);
        s.field("shelf", &Counter::shelf);
        s.op("Add", &Counter::Add);
        s.op("Set", &Counter::Set);
    }
};

// A button that fires its binding when the pointer is released over it (within 50 px).
struct TapButton : Component {
    Binding onClick;
    // Update() fires onClick alone; this list is here for the bound: selector, which looks inside
    // lists of bindings too and finds Reset as bound:Add#1.
    std::vector<Binding> alsoOnClick;
    bool interactable = true;
    std::string label;

    void Update() {
        Input& input = engine().input();
        // standInScreen is also the worldToScreen hook, so the script aims at the same point this
        // button measures from. Squared lengths save a root: 30 by 39 px off gives 2421, under
        // 2500, and fires; 30 by 40 gives exactly 2500 and does not.
        const Vec2 d = input.pointerPosition() - standInScreen(transform().position());
        if (interactable && input.pointerReleased() && d.x * d.x + d.y * d.y < 50 * 50)
            onClick.invoke();
    }

    template <class S>
    static void describe(S& s) {
        s.field("onClick", &TapButton::onClick);
        s.field("alsoOnClick", &TapButton::alsoOnClick);
        s.field("interactable", &TapButton::interactable);
        s.field("label", &TapButton::label);
    }
};

// Slides its object into place at start-up, as the menu's buttons come in.
struct SlidesInAtStart : Component {
    // Start() has not run yet when the test adds the component, so a tap aimed before the first
    // frame would go to the old place, (0, -4).
    void Start() { transform().setLocalPosition({-4, 3, 0}); }
};

// What the pointer and back key did, frame by frame.
struct PointerLog : Component {
    // Both lists grow by one entry per Update(), so the same index in each means the same frame,
    // and index 0 is the first frame run after the scene was loaded.
    std::vector<Vec2> positions;
    std::vector<bool> held;
    int backPresses = 0;
    void Update() {
        Input& input = engine().input();
        positions.push_back(input.pointerPosition());
        held.push_back(input.pointerHeld());
        if (input.backKeyPressed()) ++backPresses;
    }
};

// The child order matters to the index selectors: under Salon, Girl is 0, Soap 1, Play 2 and Reset
// 3. Girl and Soap share a tag so that tag:dirt#1 has a second match. Salon has no transform, so
// the positions of its children are also their world positions.
constexpr std::string_view sceneText = R"({"objects": [
  {"name": "Counter", "components": [{"type": "Counter", "favourite": "Salon/Girl",
                                      "shelf": ["Salon/Soap", "Salon/Girl"]},
                                     {"type": "PointerLog"}]},
  {"name": "Salon", "children": [
    {"name": "Girl", "tag": "dirt", "transform": {"localPosition": [2, 1]},
     "children": [{"name": "Face"}, {"name": "Eyes", "active": false}]},
    {"name": "Soap", "tag": "dirt", "transform": {"localPosition": [-3, -2]}},
    {"name": "Play", "transform": {"localPosition": [0, -4]},
     "components": [{"type": "TapButton", "label": "Play!",
                     "onClick": {"target": "Counter", "component": "Counter", "operation": "Add"}}]},
    {"name": "Reset", "transform": {"localPosition": [4, -4]},
     "components": [{"type": "TapButton", "interactable": false,
                     "onClick": {"target": "Counter", "component": "Counter", "operation": "Set", "argument": 0},
                     "alsoOnClick": [{"target": "Counter", "component": "Counter", "operation": "Add"}]}]}
  ]}
]})";

class Scripts : public EngineTest {
  protected:
    Scripts() {
        engine_.registry().add<Counter>();
        engine_.registry().add<TapButton>();
        engine_.registry().add<PointerLog>();
        engine_.scenes().setBuildList(
            {{"Salon", [this](World& w) {
                  return SceneLoader(engine_.registry()).loadText(w, sceneText, "salon.json");
              }}});
        EXPECT_THAT(engine_.scenes().loadNow("Salon"), ::testing::IsEmpty());
    }

    // The hooks for screenshots, ads and focus are left unset, which
    // MissingHooksAreNamedNotIgnored relies on.
    AutomationHooks hooks() {
        AutomationHooks h;
        h.runFrame = [this] {
            engine_.runFrame(frameTime);
            ++framesRun;
        };
        h.worldToScreen = standInScreen;
        // An object without a button gives no answer rather than false; the driver counts that as
        // not interactable, as name:Girl shows in ConditionsThatHold.
        h.interactable = [](const GameObject& o) -> std::optional<bool> {
            if (auto* b = o.getComponent<TapButton>()) return b->interactable;
            return std::nullopt;
        };
        // Every object "shows" its name, so text conditions tell which object a selector found;
        // a button shows its label.
        h.text = [](const GameObject& o) -> std::optional<std::string> {
            if (auto* b = o.getComponent<TapButton>()) return b->label;
            return o.name();
        };
        return h;
    }

    // Makes a new driver for each call on the same engine. Trace conditions still see records made
    // before the driver existed, such as the scene load in the constructor.
    ScriptOutcome run(std::string_view text) {
        ScriptParse parsed = parseScript(text, "t.script");
        // A parse error takes the place of a run: the message is the parser's, and no driver is
        // made, so no frame can run.
        if (!parsed.script) return {ScriptOutcome::malformed, parsed.error};
        ScriptDriver driver(engine_, std::move(*parsed.script), hooks(), out);
        return driver.run();
    }

    Counter& counter() { return *world().find("Counter")->getComponent<Counter>(); }
    PointerLog& pointer() { return *world().find("Counter")->getComponent<PointerLog>(); }

    int framesRun = 0;
    std::ostringstream out;
};

TEST_F(Scripts, TapOnABoundButtonCallsItsOperationThroughInput) {
    const auto outcome =
        run("tap bound:Add          # the Play button\n"
            "expect field Counter.count 1\n"
            "tap name:Play\n"
            "expect field Counter.count 2\n"
            "tap name:Reset         # not interactable: nothing happens\n"
            "expect field Counter.count 2\n");
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    // A tap takes two frames, also on a button that does nothing, and expect takes none: 3 taps
    // make 6.
    EXPECT_EQ(framesRun, 6);
    // Pressed at the button's point in one frame, released in the next.
    ASSERT_GE(pointer().held.size(), 2u);
    EXPECT_TRUE(pointer().held[0]);
    EXPECT_FALSE(pointer().held[1]);
    EXPECT_EQ(pointer().positions[0], standInScreen({0, -4, 0}));
}

TEST_F(Scripts, UntilFailsAfterItsTimeoutWithTheLineAndWhatWasSeen) {
    // The last number is the timeout in seconds: the count has to become 5 within 2 s.
    const auto outcome = run("frames 1\nuntil field Counter.count 5 2\nsay never\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message,
              "t.script:2: until field Counter.count 5 did not hold within 2 s; seen: "
              "Counter.count is 0");
    EXPECT_EQ(framesRun, 1 + 120);  // two seconds at 60 frames per second
    EXPECT_EQ(out.str(), "");
}

TEST_F(Scripts, UntilStopsAsSoonAsItsConditionHolds) {
    // The 1 is the timeout, which runs out because Eyes is inactive in the scene. The world is
    // kept for the second run.
    const auto outcome = run("until active name:Eyes 1\n");
    EXPECT_EQ(outcome.status, 1);
    world().findPath("Salon/Girl/Eyes")->setActive(true);
    framesRun = 0;
    EXPECT_EQ(run("until active name:Eyes\n").status, 0);
    EXPECT_EQ(framesRun, 1);  // checked after each frame
}

TEST_F(Scripts, ConditionsThatHold) {
    engine_.prefs().setInt("Consent", 1);
    // Besides the plain cases, these fix how values are compared: numbers with a tolerance
    // (0.00005 passes for 0), an object reference by its object's name, a list by its length, and
    // an unset preference as none. An object that is not found counts as not active.
    const char* conditions[] = {
        "scene Salon",
        "not scene Spa",
        "active name:Girl",
        "not active name:Eyes",
        "not active name:Nobody",
        "interactable name:Play",
        "not interactable name:Reset",
        "not interactable name:Girl",
        "text name:Play Play!",
        "text name:Girl \"Girl\"",
        "pref Consent 1",
        "pref Missing none",
        "not pref Consent 2",
        "field Counter.count 0",
        "field Counter.count 0.00005",
        "field Counter.favourite Girl",
        "field Counter.shelf 2",
        "field TapButton.label \"Play!\"",
        "field TapButton.interactable true",
        "timescale 1",
        "trace scene name=Salon",
        "trace pref key=Consent value=1",
        "not trace scene name=Spa",
    };
    for (const char* c : conditions) {
        const auto outcome = run(std::string("expect ") + c);
        EXPECT_EQ(outcome.status, 0) << c << ": " << outcome.message;
    }
}

TEST_F(Scripts, FailedExpectationsNameTheLineTheConditionAndWhatWasSeen) {
    engine_.prefs().setInt("Consent", 0);
    struct Case {
        const char* condition;
        const char* seen;
    };
    // A negated condition gives the same seen text as the plain one. A wrong component or field
    // name fails the expectation and is not a parse error.
    const Case cases[] = {
        {"scene Spa", "the active scene is \"Salon\""},
        {"not scene Salon", "the active scene is \"Salon\""},
        {"active name:Eyes", "\"Eyes\" is inactive"},
        {"active name:Nobody", "no object found for name:Nobody"},
        {"interactable name:Reset", "\"Reset\" is not interactable"},
        {"text name:Play Stop", "\"Play\" shows \"Play!\""},
        {"pref Consent 1", "\"Consent\" is 0"},
        {"pref Missing 1", "\"Missing\" is not set"},
        {"field Counter.count 3", "Counter.count is 0"},
        {"field Counter.nope 3", "Counter has no field \"nope\""},
        {"field Soap.count 3", "unknown component type \"Soap\""},
        {"timescale 0", "the time scale is 1"},
        {"trace scene name=Spa", "the last scene record is {\"frame\":0"},
        {"trace url", "no url record since the start"},
    };
    for (const Case& c : cases) {
        const auto outcome = run(std::string("say hi\nexpect ") + c.condition);
        EXPECT_EQ(outcome.status, 1) << c.condition;
        EXPECT_THAT(outcome.message, HasSubstr(std::string("t.script:2: expect ") + c.condition +
                                               " failed; seen: " + c.seen));
    }
}

TEST_F(Scripts, SelectorsFindTheirObjects) {
    struct Case {
        const char* selector;
        const char* found;
    };
    // The found text is what the text hook gives, so Play appears by its label. A number after #
    // picks among several matches, from 0, and a number after / picks a child: path:Salon/0/1 goes
    // from Salon to Girl (0) to Eyes (1), though Eyes is inactive.
    const Case cases[] = {
        {"name:Girl", "Girl"},
        {"path:Salon/Girl/Face", "Face"},
        {"tag:dirt", "Girl"},
        {"tag:dirt#1", "Soap"},
        {"field:Counter.favourite", "Girl"},
        {"field:Counter.shelf[0]", "Soap"},
        {"bound:Add", "Play!"},
        {"bound:Add#1", ""},  // Reset: its list of bindings also calls Add
        {"bound:Set", ""},
        {"name:Salon/1", "Soap"},
        {"path:Salon/0/1", "Eyes"},
        {"tag:dirt#0/0", "Face"},
    };
    for (const Case& c : cases) {
        const auto outcome = run(std::string("expect text ") + c.selector + " \"" + c.found + "\"");
        EXPECT_EQ(outcome.status, 0) << c.selector << ": " << outcome.message;
    }
    // An index past the last match, or a name that does not exist: two objects are tagged dirt,
    // two buttons call Add and the shelf holds two. A condition takes a missing object as not
    // active, so these runs pass.
    const char* nothing[] = {"tag:dirt#2", "bound:Add#2", "bound:Nope", "field:Counter.shelf[5]",
                             "path:Salon/Nobody"};
    for (const char* s : nothing) {
        const auto outcome = run(std::string("expect not active ") + s);
        EXPECT_EQ(outcome.status, 0) << s << ": " << outcome.message;
    }
    EXPECT_EQ(run("tap name:Salon/7").message,
              "t.script:1: tap name:Salon/7: name:Salon/7: \"Salon\" has no child 7 (it has 4)");
    EXPECT_EQ(run("frames 1\ntap name:Nobody").message,
              "t.script:2: tap name:Nobody: no object found for name:Nobody");
}

TEST_F(Scripts, LeadingSettingsTakeEffectBeforeTheFirstFrame) {
    ScriptParse parsed = parseScript(
        "pref-set Consent 1\nonline false\nsay \"hello there\"\nexpect pref Consent 1\nframes 2\n",
        "t.script");
    ASSERT_TRUE(parsed.script) << parsed.error;
    ScriptDriver driver(engine_, std::move(*parsed.script), hooks(), out);
    // runSetup() carries out the leading settings and the say without running a frame; the frames
    // wait for run() on the same driver.
    EXPECT_EQ(driver.runSetup().status, 0);
    EXPECT_EQ(framesRun, 0);
    EXPECT_EQ(engine_.prefs().getInt("Consent"), 1);
    EXPECT_FALSE(engine_.device().isInternetReachable());
    EXPECT_EQ(out.str(), "hello there\n");
    EXPECT_EQ(driver.run().status, 0);
    // The extra frame comes only after runSetup(): scripts started by run() alone have none, as
    // the 6 frames of three taps show.
    EXPECT_EQ(framesRun, 1 + 2);  // the scene's start-up frame, then the script's
}

TEST_F(Scripts, AfterTheSetupTheFirstTapLandsWhereTheScenesStartUpPutThings) {
    engine_.registry().add<SlidesInAtStart>();
    world().find("Play")->addComponent<SlidesInAtStart>();
    ScriptParse parsed = parseScript("tap name:Play\nexpect field Counter.count 1\n", "t.script");
    ScriptDriver driver(engine_, std::move(*parsed.script), hooks(), out);
    EXPECT_EQ(driver.runSetup().status, 0);
    EXPECT_EQ(framesRun, 0);
    const auto outcome = driver.run();
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    EXPECT_EQ(framesRun, 1 + 2);
    // Index 0 is the start-up frame, so index 1 is the press, at the place Start() moved the
    // button to.
    EXPECT_EQ(pointer().positions[1], standInScreen({-4, 3, 0}));
}

TEST_F(Scripts, TraceConditionsLookOnlyAfterTheMark) {
    // The records of the first tap and of pref-set lie before the mark and are then out of sight.
    // The second tap logs again after it, so the last line holds.
    const auto outcome =
        run("pref-set Consent 1\n"
            "tap bound:Add\n"
            "expect trace log level=info text=added\n"
            "mark\n"
            "expect not trace log text=added\n"
            "expect not trace pref key=Consent\n"
            "tap bound:Add\n"
            "expect trace log \"text=added\"\n");
    EXPECT_EQ(outcome.status, 0) << outcome.message;
}

TEST_F(Scripts, WhileRepeatsItsBlockAndFailsAfterItsRounds) {
    // The 10 is the limit on rounds. Round 1 taps the count from 0 to 1, and the inner block,
    // which holds at 1, taps it to 2. Round 2 taps it to 3, the inner block is passed over, and
    // the outer condition ends the loop: 3 taps, 6 frames.
    EXPECT_EQ(run("while not field Counter.count 3 10\n"
                  "  tap bound:Add\n"
                  "  while field Counter.count 1\n"
                  "    tap bound:Add\n"
                  "  end\n"
                  "end\n"
                  "expect field Counter.count 3\n")
                  .status,
              0);
    EXPECT_EQ(framesRun, 6);
    // The count is still 3 from the run above, as nothing resets the world. The loop body cannot
    // change it, so all 4 rounds are used up.
    const auto outcome = run("while not field Counter.count 99 4\n  frames 1\nend\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message,
              "t.script:1: while not field Counter.count 99 still held after 4 rounds; seen: "
              "Counter.count is 3");
    const auto inner = run("while scene Salon 3\n  expect field Counter.count 4\nend\n");
    EXPECT_EQ(inner.message,
              "t.script:2: expect field Counter.count 4 failed; seen: Counter.count is 3");
}

TEST_F(Scripts, DragMovesThePointerByTheVectorFromAlignToTarget) {
    const Vec2 soap = standInScreen({-3, -2, 0}), girl = standInScreen({2, 1, 0});
    ASSERT_EQ(run("drag name:Soap name:Girl 4").status, 0);
    const auto& p = pointer().positions;
    // One frame presses at Soap and four move, so step 2 of 4 is halfway. The pointer stays held,
    // because drag does not release.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0], soap);
    EXPECT_EQ(p[2], soap + (girl - soap) * 0.5f);
    EXPECT_EQ(p[4], girl);
    EXPECT_THAT(pointer().held, ElementsAre(true, true, true, true, true));

    // With an align object the pointer moves by align -> target, from where it is.
    ASSERT_EQ(run("move name:Face 2 name:Girl\nmove-at 100 50 2\nrelease").status, 0);
    EXPECT_EQ(p[6], girl);  // Face sits on Girl: no movement
    // The first move made entries 5 and 6, move-at made 7 and 8, and p sees them because it refers
    // to the live log.
    EXPECT_EQ(p[8], (Vec2{100, 50}));
    EXPECT_FALSE(pointer().held.back());

    ASSERT_EQ(run("press-at 500 500\nscrub 4 3\nkey back").status, 0);
    // The last entry belongs to key back, so the four before it are the scrub. Around the press at
    // (500, 500) they go 3 to either side in x and half of that, 1.5, in y, first above 500 and
    // then below.
    const std::vector<Vec2> scrub(p.end() - 5, p.end() - 1);
    EXPECT_THAT(scrub, ElementsAre(Vec2{503, 501.5f}, Vec2{497, 501.5f}, Vec2{503, 498.5f},
                                   Vec2{497, 498.5f}));
    EXPECT_EQ(pointer().backPresses, 1);
}

// Screenshots are written while the script goes on: the run waits for them at its end, and
// one that could not be written fails the run on its own line, even past a later failure.
TEST_F(Scripts, AScreenshotThatCannotBeWrittenFailsTheRunOnItsLine) {
    struct Case {
        const char* script;
        const char* unwritable;  // the file the writer reports, or none
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"screenshot a.png\nframes 1\nscreenshot b.png", nullptr, 0, ""},
        {"screenshot a.png\nframes 1\nscreenshot b.png", "b.png", 1,
         "t.script:3: screenshot b.png: cannot write \"b.png\""},
        {"screenshot a.png\nexpect scene Nowhere", "a.png", 1,
         "t.script:1: screenshot a.png: cannot write \"a.png\""},
        {"frames 1\nexpect scene Nowhere", "a.png", 1, "t.script:2: expect scene Nowhere failed"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> taken;
        int waits = 0;
        AutomationHooks h = hooks();
        h.screenshot = [&](const std::filesystem::path& file, std::string&) {
            taken.push_back(file.string());
            return true;
        };
        h.finishScreenshots = [&](std::filesystem::path& file, std::string& error) {
            ++waits;
            if (!c.unwritable) return true;
            file = c.unwritable;
            error = "cannot write \"" + file.string() + "\"";
            return false;
        };
        ScriptParse parsed = parseScript(c.script, "t.script");
        ScriptDriver driver(engine_, std::move(*parsed.script), h, out);
        const ScriptOutcome outcome = driver.run();
        EXPECT_EQ(outcome.status, c.status) << c.script;
        EXPECT_EQ(outcome.message.substr(0, std::string(c.message).size()), c.message);
        // The wait is made once at the end, however many screenshots were taken, and not at all
        // when there were none.
        EXPECT_EQ(waits, taken.empty() ? 0 : 1) << c.script;
    }
}

TEST_F(Scripts, MissingHooksAreNamedNotIgnored) {
    ScriptParse parsed = parseScript("ads no-fill", "t.script");
    ScriptDriver driver(engine_, std::move(*parsed.script), hooks(), out);
    EXPECT_EQ(driver.run().message, "t.script:1: ads no-fill: no ad network is wired in");
    EXPECT_EQ(run("screenshot shot.png").message,
              "t.script:1: screenshot shot.png: screenshots are not wired in");
    EXPECT_EQ(run("focus lost").message, "t.script:1: focus lost: focus changes are not wired in");
    // No ad network means no ad is shown, so there is nothing to close.
    EXPECT_EQ(run("ad close\nad reward").status, 0);
}

TEST_F(Scripts, MalformedScriptsGiveStatus2WithTheLineAndWhy) {
    struct Case {
        // A std::string with a length, not a const char*, so that the script with the NUL byte is
        // not cut at it.
        std::string script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\ntapp name:Play", "t.script:2: unknown command \"tapp\""},
        {"wait -1", "t.script:1: the seconds cannot be negative"},
        {"wait soon", "t.script:1: the seconds must be a number, not \"soon\""},
        {"frames 2 3", "t.script:1: unexpected \"3\""},
        {"\n\nuntil", "t.script:3: missing a condition"},
        {"until scene", "t.script:1: missing the scene name"},
        {"expect shiny name:Girl", "t.script:1: unknown condition \"shiny\""},
        {"expect pref Consent yes", "t.script:1: a preference value must be a whole number"},
        {"tap Play", "t.script:1: \"Play\" is not a selector"},
        {"tap tag:dirt#x", "t.script:1: \"tag:dirt#x\": the index must be a number"},
        {"tap field:Counter", "t.script:1: \"field:Counter\": expected field:Component.field"},
        {"tap name:", "t.script:1: \"name:\" names nothing"},
        {"say \"unclosed", "t.script:1: a quoted word is not closed"},
        {"key home", "t.script:1: the only key is \"back\""},
        {"focus away", "t.script:1: focus takes lost or back"},
        {"online maybe", "t.script:1: online takes true or false"},
        {"ads sometimes", "t.script:1: ads takes fill, no-fill or fail-show"},
        {"move name:Girl 0", "t.script:1: the frame count must be at least 1"},
        {"end", "t.script:1: \"end\" without a \"while\""},
        {"frames 1\nwhile scene Salon\nframes 1\n", "t.script:2: this \"while\" has no \"end\""},
        // A NUL used to cut the message at the byte; the rest of the line never showed.
        {std::string("frames 1\nsay a\0b\n", 16),
         "t.script:2: a NUL byte at column 6; a script is text"},
        {"pref-set \"\" 1", "t.script:1: the preference key is empty"},
        {"expect pref \"\" none", "t.script:1: the preference key is empty"},
        // The mark is skipped only where an editor puts it, at the start of the file.
        {"frames 1\n\xEF\xBB\xBFwait 1", "t.script:2: unknown command \"\xEF\xBB\xBFwait\""},
    };
    for (const Case& c : cases) {
        const auto outcome = run(c.script);
        EXPECT_EQ(outcome.status, 2) << c.script;
        EXPECT_THAT(outcome.message, HasSubstr(c.message)) << c.script;
    }
    EXPECT_EQ(framesRun, 0);  // nothing of a malformed script runs
    EXPECT_EQ(loadScript(dir_ / "none.script").error,
              (dir_ / "none.script").string() + ": cannot read the script");
}

TEST_F(Scripts, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The CR of each line ending is dropped too; otherwise it would stick to hello in the output
    // and to the 1 of frames.
    ASSERT_EQ(run("\xEF\xBB\xBFsay hello\r\nframes 1\r\n").status, 0);
    EXPECT_EQ(out.str(), "hello\n");
    EXPECT_EQ(framesRun, 1);
}

// A word of megabytes (a generated script gone wrong) is shown by its start and its length, in
// parse errors and in failures alike; words up to the limit are shown whole.
TEST_F(Scripts, LongWordsAreCutInMessages) {
    const std::string huge(10'000'000, 'x');
    const std::string shown = std::string(60, 'x') + "... (10000000 bytes)";
    const std::string name = "name:" + huge;
    const std::string cutName = "name:" + std::string(55, 'x') + "... (10000005 bytes)";
    struct Case {
        std::string script;
        int status;
        std::string message;
    };
    // The limit is 60 bytes. In the two-byte case the length given is that of the whole word, 59 +
    // 2 + 1 = 62, although only 59 bytes are shown.
    const Case cases[] = {
        {huge, 2, "t.script:1: unknown command \"" + shown + "\""},
        {"frames 1 " + huge, 2, "t.script:1: unexpected \"" + shown + "\""},
        {"wait " + huge, 2, "t.script:1: the seconds must be a number, not \"" + shown + "\""},
        {"tap " + name, 1, "t.script:1: tap " + cutName + ": no object found for " + cutName},
        {"expect text name:Play \"" + huge + "\"", 1,
         "t.script:1: expect text name:Play " + shown + " failed; seen: \"Play\" shows \"Play!\""},
        {"expect pref " + huge + " 1", 1,
         "t.script:1: expect pref " + shown + " 1 failed; seen: \"" + shown + "\" is not set"},
        {"expect field Counter." + huge + " 1", 1, "seen: Counter has no field \"" + shown + "\""},
        {"expect trace " + huge, 1, "seen: no " + shown + " record since the start"},
        // 60 bytes of a two-byte letter end inside one: the cut goes back to its start.
        {"wait " + std::string(59, 'x') + "\xC3\xA9z", 2,
         "not \"" + std::string(59, 'x') + "... (62 bytes)\""},
        {"wait " + std::string(60, 'y'), 2, "not \"" + std::string(60, 'y') + "\""},
    };
    for (const Case& c : cases) {
        const auto outcome = run(c.script);
        EXPECT_EQ(outcome.status, c.status) << c.message;
        // Cut before printing, so a failure here does not print megabytes either.
        EXPECT_THAT(outcome.message.substr(0, 400), HasSubstr(c.message));
        EXPECT_LT(outcome.message.size(), 400u) << c.message;
    }
}

TEST_F(Scripts, QuotedWordsAndCommentsSplitAsWritten) {
    // A # inside a word starts no comment, so tag:dirt#1 stays whole. The outer quotes go, the
    // escaped ones stay, and the words are joined by one space.
    ASSERT_EQ(run("say \"a \\\"quoted\\\" word\" and # a comment\nsay tag:dirt#1").status, 0);
    EXPECT_EQ(out.str(), "a \"quoted\" word and\ntag:dirt#1\n");
}

TEST_F(Scripts, CommandsNeedingFramesFailOnceTheGameHasQuit) {
    // expect needs no frame, so it still works after the quit and finds its record; frames is the
    // first command to fail.
    engine_.device().quit();
    const auto outcome = run("expect trace quit\nframes 1");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.message, "t.script:2: frames 1: the game has quit, no more frames run");
}

}  // namespace
}  // namespace platform::test
