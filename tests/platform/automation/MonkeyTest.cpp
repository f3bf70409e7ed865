/*
 * Lets the Monkey play a small salon scene in a real engine and checks its outcome, its event list
 * and its closing message. MonkeyPlay owns the engine, registers the components and supplies the
 * hooks through which frames are run and targets are found. Pad, Tool and Spot react to the
 * engine's input in their Update and raise counters on the Salon component, which tests read after
 * the run. Some tests add a pad whose operation logs, throws, aborts or sleeps, to see that the
 * run ends with its seed and event number.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/automation/Monkey.hpp"
#include "platform/scene/Binding.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tool's 960 and 540 are half of this size, so the two have to change together.
constexpr Vec2 designScreen{1920, 1080};

// Compares squared distances, which spares the root. The bound is strict: a point exactly r away
// is not near.
bool near(Vec2 a, Vec2 b, float r) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y < r * r;
}

// What the pads call: counts, and the ways a game can go wrong.
struct Salon : Component {
    int presses = 0, others = 0, quits = 0, scrubbed = 0;

    void Add() { ++presses; }
    void Other() { ++others; }
    void Quit() { ++quits; }
    void Grumble() { log().error("the soap melted"); }
    void Throw() { throw std::runtime_error("the tap broke"); }
    void Crash() { std::abort(); }
    // Sleeps in real time, far beyond the 0.3 s a frame is allowed in the death test.
    void Stall() { std::this_thread::sleep_for(std::chrono::seconds(2)); }

    // Scenes refer to operations by these names, and so do the operation weights in the settings;
    // renaming one means changing both.
    template <class S>
    static void describe(S& s) {
        s.field("presses", &Salon::presses);
        s.op("Add", &Salon::Add);
        s.op("Other", &Salon::Other);
        s.op("Quit", &Salon::Quit);
        s.op("Grumble", &Salon::Grumble);
        s.op("Throw", &Salon::Throw);
        s.op("Crash", &Salon::Crash);
        s.op("Stall", &Salon::Stall);
    }
};

// A round button: its binding runs when a press on it is released on it.
struct Pad : Component {
    Binding onClick;
    bool interactable = true;
    float radius = 50;
    // True from a press on this pad until the pointer is released.
    bool armed = false;

    // Measured on the screen, after the position is mapped, so radius is in pixels while the pad's
    // position is in world units.
    [[nodiscard]] bool under(Vec2 p) const {
        return near(p, standInScreen(transform().position()), radius);
    }
    // The press is handled before the release, so a tap that starts and ends within one frame
    // still counts. Whether the pad is interactable matters at the release. Any release disarms
    // it, so a press that slid off cannot fire on a later one.
    void Update() {
        const Input& in = engine().input();
        if (in.pointerPressed()) armed = under(in.pressPosition());
        if (!in.pointerReleased()) return;
        if (armed && interactable && under(in.pointerPosition())) onClick.invoke();
        armed = false;
    }

    template <class S>
    static void describe(S& s) {
        s.field("onClick", &Pad::onClick);
        s.field("interactable", &Pad::interactable);
        s.field("radius", &Pad::radius);
    }
};

// A world object a finger can take: it follows the held pointer from a press on it and goes
// back to its place on release.
struct Tool : Component {
    bool held = false;
    // Where the tool was at Start; presses are tested against this place, and an idle tool rests
    // on it.
    Vec3 home;

    void Start() { home = transform().position(); }
    void Update() {
        const Input& in = engine().input();
        if (in.pointerPressed() && near(in.pressPosition(), standInScreen(home), 40)) held = true;
        if (held && in.pointerHeld()) {
            const Vec2 p = in.pointerPosition();
            // Turns pixels back into world units, 100 to a unit from the screen centre: the
            // pointer at (1160, 740) puts the tool at (2, 2, 0).
            transform().setPosition({(p.x - 960) / 100, (p.y - 540) / 100, 0});
        }
        if (!in.pointerHeld()) {
            held = false;
            transform().setPosition(home);
        }
    }
};

// A spot on the face: counts the frames a tool spends over it.
struct Spot : Component {
    // Adds one per frame for each held tool within 30 pixels; a tool resting nearby does not
    // count. The scene must have an object named Salon with a Salon component, as the lookup is
    // used unchecked.
    void Update() {
        for (Tool* tool : world().findComponents<Tool>())
            if (tool->held && near(standInScreen(tool->transform().position()),
                                   standInScreen(transform().position()), 30))
                ++world().find("Salon")->getComponent<Salon>()->scrubbed;
    }
};

// Loads its scene again every few seconds, as the loading screen moves a player on.
struct Reloader : Component {
    float every = 4, since = 0;
    void Update() {
        // Unscaled time, so the time scale does not delay the reload. Nothing sets since back
        // here; the loaded scene brings its own Reloader, which counts from 0.
        since += time().unscaledDeltaTime();
        if (since >= every) scenes().load("Salon");
    }
};

// Builds the JSON of one pad whose click calls an operation on the Salon object. Name and
// operation are pasted in unescaped, so they must not contain quotes or backslashes.
std::string pad(const char* name, float x, float y, const char* operation, int radius = 50) {
    return std::string(R"({"name": ")") + name + R"(", "transform": {"localPosition": [)" +
           std::to_string(x) + ", " + std::to_string(y) +
           R"(]}, "components": [{"type": "Pad", "radius": )" + std::to_string(radius) +
           R"(, "onClick": {"target": "Salon", "component": "Salon", "operation": ")" + operation +
           R"("}}]})";
}

// A salon of two buttons, a big one in the corner that closes the app, a tool and two spots,
// plus `extra` objects.
std::string salonScene(const std::string& extra = "") {
    return R"({"objects": [{"name": "Salon", "components": [{"type": "Salon"}]}, )" +
           pad("Play", -4, -3, "Add") + ", " + pad("Again", 0, -3, "Add") + ", " +
           pad("Quit", -7, -4, "Quit", 300) + R"(,
      {"name": "Soap", "transform": {"localPosition": [6, 2]}, "components": [{"type": "Tool"}]},
      {"name": "Spot1", "transform": {"localPosition": [-2, 2]}, "components": [{"type": "Spot"}]},
      {"name": "Spot2", "transform": {"localPosition": [0, 3]}, "components": [{"type": "Spot"}]})" +
           extra + "]}";
}

// An engine with the salon loaded and the hooks the app would wire, on a throw-away folder.
class MonkeyPlay {
  public:
    explicit MonkeyPlay(const std::string& scene = salonScene())
        : engine_(quietConfig(dir_.path())) {
        // Scenes name components by type, so the types are registered before the load below.
        ComponentRegistry& r = engine_.registry();
        r.add<Salon>();
        r.add<Pad>();
        r.add<Tool>();
        r.add<Spot>();
        r.add<Reloader>();
        // The scene text is captured by value because the loader runs again on later loads, when
        // the constructor's argument is gone. Capturing this ties the engine to the object's
        // address, so a MonkeyPlay must stay where it was built.
        engine_.scenes().setBuildList(
            {{"Salon", [this, scene](World& w) {
                  return SceneLoader(engine_.registry()).loadText(w, scene, "salon.json");
              }}});
        EXPECT_THAT(engine_.scenes().loadNow("Salon"), ::testing::IsEmpty());
    }

    AutomationHooks hooks() {
        AutomationHooks h;
        // A fixed step, whatever the real time, so that a run can be repeated exactly.
        h.runFrame = [this] { engine_.runFrame(1.0 / 60); };
        h.worldToScreen = standInScreen;
        h.screenSize = [] { return designScreen; };
        // No value means the object is not a pad at all; false means a pad that is switched off.
        h.interactable = [](const GameObject& o) -> std::optional<bool> {
            if (auto* p = o.getComponent<Pad>()) return p->interactable;
            return std::nullopt;
        };
        h.colliderPoint = [](const GameObject& o) -> std::optional<Vec2> {
            if (o.getComponent<Tool>() || o.getComponent<Spot>())
                return standInScreen(o.transform().position());
            return std::nullopt;
        };
        // Where pads overlap, the first one found takes the point.
        h.uiTargetAt = [this](Vec2 p) -> GameObject* {
            for (Pad* pad : engine_.world().findComponents<Pad>())
                if (pad->under(p)) return &pad->gameObject();
            return nullptr;
        };
        h.setFocus = [this](bool focused) { engine_.clock().setSuspended(!focused); };
        h.closeAd = [] {};
        h.rewardAd = [] {};
        return h;
    }

    // The Monkey lives only for this call, so its events are kept in events_, replacing those of
    // an earlier run.
    MonkeyOutcome play(MonkeySettings settings) {
        Monkey monkey(engine_, hooks(), std::move(settings));
        MonkeyOutcome outcome = monkey.run();
        events_ = monkey.events();
        return outcome;
    }

    // Looked up on every call, because a scene load replaces the component; do not hold the
    // reference across one.
    [[nodiscard]] Salon& salon() { return *engine_.world().find("Salon")->getComponent<Salon>(); }
    [[nodiscard]] const std::vector<std::string>& events() const { return events_; }
    [[nodiscard]] const TraceRecorder& trace() { return engine_.trace(); }

  private:
    // Declared before engine_, which is built with this folder's path and must be destroyed before
    // the folder is.
    TempDir dir_;
    Engine engine_;
    std::vector<std::string> events_;
};

// Quit gets weight 0 so that the Monkey leaves it alone; tests append weights for other
// operations.
MonkeySettings settings(std::uint64_t seed, int events) {
    MonkeySettings s;
    s.seed = seed;
    s.events = events;
    s.operationWeights = {{"Quit", 0}};
    return s;
}

TEST(Monkey, TheSameSeedReplaysTheSameEventsAndTraceAndAnotherSeedDoesNot) {
    // Each run has its own engine and folder, so only the seed can differ. The pair holds copies,
    // since the engine and its trace end with the lambda.
    auto playOnce = [](std::uint64_t seed) {
        MonkeyPlay play;
        EXPECT_EQ(play.play(settings(seed, 300)).status, MonkeyOutcome::passed);
        return std::make_pair(play.events(), play.trace().records());
    };
    const auto first = playOnce(7);
    const auto again = playOnce(7);
    const auto other = playOnce(8);
    ASSERT_EQ(first.first.size(), 300u);
    EXPECT_EQ(first.first, again.first);
    EXPECT_EQ(first.second, again.second);
    EXPECT_NE(first.first, other.first);
}

TEST(Monkey, PlaysTheControlsAndDragsToolsOntoSpotsButNeverPressesAZeroWeightControl) {
    MonkeyPlay play;
    const MonkeyOutcome outcome = play.play(settings(3, 1000));
    EXPECT_EQ(outcome.status, MonkeyOutcome::passed) << outcome.message;
    EXPECT_THAT(outcome.message, StartsWith("monkey: seed 3: 1000 events, "));
    EXPECT_GT(play.salon().presses, 10);
    EXPECT_GT(play.salon().scrubbed, 100);
    // Quit takes a good part of the screen, where taps and drags anywhere also land.
    EXPECT_EQ(play.salon().quits, 0);
    std::string kinds;
    // Takes six characters after the event's number: "#12 tap Play" gives "tap Pl". That is enough
    // to tell the kinds apart without fixing the targets or coordinates.
    for (const std::string& e : play.events()) kinds += e.substr(e.find(' ') + 1, 6) + ",";
    for (const char* kind : {"tap Pl", "double", "slide ", "drag S", "back", "wait ", "ad clo",
                             "ad rew", "online", "focus "})
        EXPECT_THAT(kinds, HasSubstr(kind));
}

// With weight 4, Other should get about 4 of every 6 weighted picks; with 0.25, about 1 in 9. The
// bounds are looser than these shares, as picks are random and other events may land on a pad too.
TEST(Monkey, ControlsArePickedByTheWeightsOfTheOperationsTheyCall) {
    // Play and Again call Add (weight 1 each); Side calls Other.
    for (const double weight : {4.0, 0.25}) {
        MonkeyPlay play(salonScene(", " + pad("Side", 4, -3, "Other")));
        MonkeySettings s = settings(6, 1000);
        s.operationWeights.emplace_back("Other", weight);
        ASSERT_EQ(play.play(s).status, MonkeyOutcome::passed);
        const Salon& salon = play.salon();
        if (weight > 1)
            EXPECT_GT(salon.others, salon.presses) << weight;
        else
            EXPECT_LT(salon.others * 2, salon.presses) << weight;
    }
}

TEST(Monkey, AnUnexpectedErrorLogOrAnExceptionFailsTheRunAtItsEvent) {
    struct Case {
        const char* operation;
        std::vector<std::string> expectedErrors;
        const char* what;  // nothing: the run passes
    };
    const Case cases[] = {
        {"Grumble", {}, "unexpected error log \"the soap melted\""},
        {"Throw", {}, "fatal error: the tap broke"},
        {"Grumble", {"the soap melted"}, nullptr},
    };
    for (const Case& c : cases) {
        MonkeyPlay play(salonScene(", " + pad("Oops", -6, 3, c.operation)));
        MonkeySettings s = settings(5, 300);
        s.expectedErrors = c.expectedErrors;
        const MonkeyOutcome outcome = play.play(s);
        if (!c.what) {
            EXPECT_EQ(outcome.status, MonkeyOutcome::passed) << outcome.message;
            continue;
        }
        ASSERT_EQ(outcome.status, MonkeyOutcome::failed) << c.operation;
        const auto& events = play.events();
        // The run stops at the event that failed, so the number of events recorded is also the
        // event number in the message.
        ASSERT_LT(events.size(), 300u);
        EXPECT_THAT(outcome.message,
                    StartsWith("monkey: seed 5, event " + std::to_string(events.size()) +
                               " of 300: " + c.what + "; last events: "));
        // The event that did it ends the line.
        EXPECT_THAT(outcome.message, ::testing::EndsWith(events.back()));
    }
}

TEST(Monkey, AStretchWithoutASceneChangeIsAHangButSceneChangesKeepItGoing) {
    MonkeySettings s = settings(9, 2000);
    // The first scene never reloads, so it must run into this limit. The second reloads every 4 s,
    // well inside it, which also shows that loading the same scene again counts as a change.
    s.sceneHangSeconds = 20;
    MonkeyPlay stuck;
    const MonkeyOutcome hung = stuck.play(s);
    ASSERT_EQ(hung.status, MonkeyOutcome::failed);
    EXPECT_THAT(hung.message, HasSubstr(": hang: no scene change for 20.0 s while playing (still "
                                        "in \"Salon\"); last events: "));

    MonkeyPlay moving(salonScene(R"(, {"name": "Loading", "components": [{"type": "Reloader"}]})"));
    s.events = 300;
    const MonkeyOutcome outcome = moving.play(s);
    EXPECT_EQ(outcome.status, MonkeyOutcome::passed) << outcome.message;
}

TEST(MonkeyDeathTest, ACrashOrAFrameThatNeverEndsExitsWithStatus4AndTheLine) {
    // Starts the test program afresh for the child instead of only forking it, which is the
    // sounder choice when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* operation;
        const char* what;
    };
    // These texts become part of a regular expression, hence the escaped brackets.
    const Case cases[] = {
        {"Crash", "crash \\(SIGABRT\\)"},
        {"Stall", "hang: a frame did not finish within 0.3 s"},
    };
    for (const Case& c : cases) {
        // The engine is built inside the statement, so it exists in the child process and the
        // abort cannot take the test run down. The event number is left open; the pattern fixes
        // the seed, the cause and a list such as "#41 ... | #42 ..." that ends the line.
        EXPECT_EXIT(
            {
                MonkeyPlay play(salonScene(", " + pad("Oops", -6, 3, c.operation)));
                MonkeySettings s = settings(4, 300);
                s.frameHangSeconds = 0.3;
                (void)play.play(s);
            },
            ::testing::ExitedWithCode(4),
            std::string("monkey: seed 4, event [0-9]+ of 300: ") + c.what +
                "; last events: (#[0-9]+ [^|]* \\| )*#[0-9]+ [^|]*\n")
            << c.operation;
    }
}

}  // namespace
}  // namespace platform::test
