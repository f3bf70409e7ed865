/*
 * Pins the order in which components are notified, and the moment at which objects come and go
 * around scene loads, activation and destruction. A probe component writes a line to a log for
 * every notification it gets, and the tests run a counted number of frames and compare the log
 * with an exact sequence. The fixture owns the log and publishes its address through a global,
 * because the world builds the probes and hands them nothing.
 */
#include <gmock/gmock.h>

#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::ElementsAre;

// Valid only while a Lifecycle fixture exists: its constructor sets it, its destructor clears it,
// and the probes dereference it without a check.
EventLog* lifecycleEvents = nullptr;

// Reports every notification it gets, tagged with its object's name.
struct Probe : Component {
    void Awake() { lifecycleEvents->add(gameObject().name() + ".Awake"); }
    void OnEnable() { lifecycleEvents->add(gameObject().name() + ".OnEnable"); }
    void OnDisable() { lifecycleEvents->add(gameObject().name() + ".OnDisable"); }
    void Start() { lifecycleEvents->add(gameObject().name() + ".Start"); }
    void Update() { lifecycleEvents->add(gameObject().name() + ".Update"); }
    void OnDestroy() { lifecycleEvents->add(gameObject().name() + ".OnDestroy"); }
    void OnSceneLoaded(std::string_view scene) {
        lifecycleEvents->add(gameObject().name() + ".OnSceneLoaded(" + std::string(scene) + ")");
    }
};

class Lifecycle : public EngineTest {
  protected:
    Lifecycle() { lifecycleEvents = &log_; }
    ~Lifecycle() override { lifecycleEvents = nullptr; }

    // A scene made of probes with these root names.
    SceneEntry scene(std::string name, std::vector<std::string> roots) {
        // The lambda keeps its own copy of roots, since it runs when the scene is loaded, after
        // this call has returned. The empty list it returns means the scene was built without
        // problems.
        return {std::move(name), [roots](World& w) {
                    for (const auto& r : roots) w.createObject(r).addComponent<Probe>();
                    return std::vector<std::string>{};
                }};
    }

    EventLog log_;
};

TEST_F(Lifecycle, SceneLoadWakesEverythingThenNotifiesThenStartsBeforeFirstUpdate) {
    engine_.scenes().setBuildList({scene("Menu", {"A", "B"})});
    ASSERT_TRUE(engine_.scenes().loadNow("Menu").empty());
    frames(1);
    // Waking goes object by object (A.Awake, A.OnEnable, then B), while the later stages go stage
    // by stage: both probes hear of the scene before either starts, and both start before either
    // updates.
    EXPECT_THAT(log_.events, ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
                                         "A.OnSceneLoaded(Menu)", "B.OnSceneLoaded(Menu)",
                                         "A.Start", "B.Start", "A.Update", "B.Update"));
    EXPECT_EQ(engine_.scenes().activeSceneName(), "Menu");
}

TEST_F(Lifecycle, LoadKeepsOnlySurvivingObjectsAndHappensAtEndOfFrame) {
    engine_.scenes().setBuildList({scene("One", {"Music", "Girl"}), scene("Two", {"Spa"})});
    ASSERT_TRUE(engine_.scenes().loadNow("One").empty());
    // A plain pointer is enough for Music, which must survive at the same address. Girl will be
    // destroyed, so it is held by a Ref, which can still be tested afterwards.
    GameObject* music = world().find("Music");
    Ref<GameObject> girl = world().find("Girl");
    world().dontDestroyOnLoad(*music);
    // Uses up the Start calls, so that after the clear the log holds one plain Update of the old
    // scene and then what the load causes.
    frames(1);
    log_.events.clear();

    ASSERT_TRUE(engine_.scenes().load("Two"));
    EXPECT_EQ(engine_.scenes().activeSceneName(), "One");  // not before the frame ends
    frames(1);
    EXPECT_EQ(engine_.scenes().activeSceneName(), "Two");
    EXPECT_FALSE(girl);
    EXPECT_EQ(world().find("Music"), music);
    ASSERT_NE(world().find("Spa"), nullptr);
    // The frame that asked for the load still ran on the old scene; the new one wakes at its
    // end and the kept object hears of the load too.
    EXPECT_THAT(log_.events, ElementsAre("Music.Update", "Girl.Update", "Girl.OnDisable",
                                         "Girl.OnDestroy", "Spa.Awake", "Spa.OnEnable",
                                         "Music.OnSceneLoaded(Two)", "Spa.OnSceneLoaded(Two)"));
}

TEST_F(Lifecycle, FailedLoadLeavesCurrentSceneRunningAndReportsProblems) {
    std::vector<std::string> reported;
    // Broken makes an object before it returns its problem, so the test covers a scene that fails
    // half built, not just one that fails at once.
    engine_.scenes().setBuildList(
        {scene("One", {"Girl"}), {"Broken", [](World& w) {
                                      w.createObject("Half").addComponent<Probe>();
                                      return std::vector<std::string>{"Broken.json: bad"};
                                  }}});
    engine_.scenes().setLoadFailedHandler(
        [&](const std::string&, const std::vector<std::string>& problems) { reported = problems; });
    ASSERT_TRUE(engine_.scenes().loadNow("One").empty());
    ASSERT_TRUE(engine_.scenes().load("Broken"));
    frames(1);
    EXPECT_EQ(engine_.scenes().activeSceneName(), "One");
    EXPECT_NE(world().find("Girl"), nullptr);
    EXPECT_EQ(world().find("Half"), nullptr);
    EXPECT_THAT(reported, ElementsAre("Broken.json: bad"));
    // Nothing of the broken scene ever ran.
    for (const auto& e : log_.events) EXPECT_EQ(e.rfind("Half.", 0), std::string::npos) << e;
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationAndStartsOnce) {
    GameObject& popup = world().createObject("PopUp");
    // Has to come before addComponent, or the probe would join an active object and the log would
    // not stay empty over the next frame.
    popup.setActive(false);
    popup.addComponent<Probe>();
    frames(1);
    EXPECT_TRUE(log_.events.empty());

    popup.setActive(true);
    frames(1);
    // Off and on again with no frame between still gives an OnDisable and OnEnable pair, but no
    // second Awake or Start.
    popup.setActive(false);
    popup.setActive(true);
    frames(1);
    EXPECT_THAT(log_.events,
                ElementsAre("PopUp.Awake", "PopUp.OnEnable", "PopUp.Start", "PopUp.Update",
                            "PopUp.OnDisable", "PopUp.OnEnable", "PopUp.Update"));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndStopsTheirUpdates) {
    GameObject& panel = world().createObject("Panel");
    world().createObject("Button", &panel).addComponent<Probe>();
    frames(1);
    panel.setActive(false);
    frames(2);
    EXPECT_THAT(log_.events, ElementsAre("Button.Awake", "Button.OnEnable", "Button.Start",
                                         "Button.Update", "Button.OnDisable"));
    // The child's own flag stays true and just its effective state follows the parent, so the two
    // queries differ here.
    EXPECT_FALSE(world().find("Button")->activeInHierarchy());
    EXPECT_TRUE(world().find("Button")->activeSelf());
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndRefsGoEmpty) {
    GameObject& soap = world().createObject("Soap");
    GameObject& foam = world().createObject("Foam", &soap);
    soap.addComponent<Probe>();
    Ref<GameObject> soapRef = soap;
    Ref<Probe> probeRef = soap.getComponent<Probe>();
    Ref<GameObject> foamRef = foam;
    frames(1);

    world().destroy(soap);
    EXPECT_TRUE(soapRef);  // still there for the rest of this frame
    frames(1);
    EXPECT_FALSE(soapRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(foamRef);
    EXPECT_EQ(soapRef.get(), nullptr);
    // A new object in the freed slot is not mistaken for the old one.
    GameObject& next = world().createObject("Next");
    EXPECT_FALSE(soapRef);
    EXPECT_FALSE(soapRef == Ref<GameObject>(next));
    EXPECT_EQ(world().find("Soap"), nullptr);
}

TEST_F(Lifecycle, ComponentsCreatedDuringUpdateStartNextFrameBeforeTheirUpdate) {
    struct Spawner : Component {
        // Without this guard the second frame would spawn another Child and add lines the expected
        // log does not have.
        bool spawned = false;
        void Update() {
            if (spawned) return;
            spawned = true;
            lifecycleEvents->add("spawn");
            gameObject().world().createObject("Child").addComponent<Probe>();
        }
    };
    world().createObject("Spawner").addComponent<Spawner>();
    // Two frames pass but Child.Update appears once: the child sat out the frame that made it and
    // ran in the next.
    frames(2);
    EXPECT_THAT(log_.events, ElementsAre("spawn", "Child.Awake", "Child.OnEnable", "Child.Start",
                                         "Child.Update"));
}

}  // namespace
}  // namespace platform::test
