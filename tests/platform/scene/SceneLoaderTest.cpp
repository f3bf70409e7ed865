/*
 * Checks how scene text and build lists turn into live objects, and that bad input gives a precise
 * message and leaves nothing built. Small components stand in for game code: between them they
 * carry references, lists, a binding, an asset, field rules and a validate function. The fixture's
 * load helper feeds text straight to the loader, while write puts real files in a folder for the
 * tests that go through a build list. Most tests are tables of inputs with the message wanted, and
 * those whose scenes can succeed clear the world between cases, because a load adds to what is
 * already there.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "platform/scene/Binding.hpp"
#include "platform/scene/SceneLoader.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {
// A sound clip as an asset field sees it: only the clips listed here exist.
struct Clip {
    std::string path;
};
}  // namespace
}  // namespace platform::test

namespace platform {
// Teaches the field system to load and print a Clip. A specialisation has to sit in the template's
// own namespace, which is why platform::test is closed above and opened again below, and it has to
// come before Tray::describe uses a Clip field.
template <>
struct FieldTraits<test::Clip> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static std::string text(const test::Clip& c) { return c.path.empty() ? "none" : c.path; }
    // Writes to out only after both checks have passed, so a refused value leaves the field as it
    // was. Each refusal reports one error and returns false.
    static bool load(test::Clip& out, const Json& json, FieldContext& ctx) {
        if (!json.is_string()) {
            ctx.error("expected a clip path");
            return false;
        }
        const auto path = json.get<std::string>();
        // The single clip that counts as existing; another path, such as "sounds/pop.json", is
        // reported as a missing asset.
        if (path != "sounds/click.json") {
            ctx.error("missing asset \"" + path + "\"");
            return false;
        }
        out.path = path;
        return true;
    }
};
}  // namespace platform

namespace platform::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The fixture registers this type, so scenes in any of these tests can use it.
struct Tray : Component {
    int count = 0;
    float speed = 0.5f;
    Ref<GameObject> girl;
    Ref<Tray> twin;
    std::vector<Ref<GameObject>> items;
    std::vector<int> prices;
    Binding onPick;
    Clip clickSound;
    // Described with staticField, so the registry knows the name but a scene that sets it is
    // refused with a message of its own.
    static inline int opened = 0;
    // This counter and picked are not described, so a scene cannot set them. They record how often
    // the engine woke the component and what a binding passed to Pick.
    int awakeCount = 0;
    int picked = -1;

    void Awake() { ++awakeCount; }
    void Pick(int index) { picked = index; }
    void Open() {}
    // Every item has a price.
    void validate(FieldContext& ctx) const {
        // Compares lengths only. Two empty lists pass, so a Tray that names neither is valid; one
        // item and no prices gives "(1 items, 0 prices)".
        if (prices.size() != items.size())
            ctx.error("items and prices must be as long as each other (" +
                      std::to_string(items.size()) + " items, " + std::to_string(prices.size()) +
                      " prices)");
    }

    template <class S>
    static void describe(S& s) {
        s.field("count", &Tray::count);
        s.field("speed", &Tray::speed);
        s.field("girl", &Tray::girl);
        s.field("twin", &Tray::twin);
        s.field("items", &Tray::items);
        s.field("prices", &Tray::prices);
        s.field("onPick", &Tray::onPick);
        s.field("clickSound", &Tray::clickSound);
        s.op("Pick", &Tray::Pick);
        s.op("Open", &Tray::Open);
        s.staticField("opened", &Tray::opened);
    }
};

// A component whose fields carry the loader's rules.
struct Shelf : Component {
    Ref<GameObject> girl;
    std::vector<Ref<GameObject>> items;
    // The defaults here and for speed already meet their rules (two entries, greater than 0), so a
    // scene may leave both out and still load.
    std::vector<int> sizes{1, 2};
    float speed = 1;
    bool busy = false;

    template <class S>
    static void describe(S& s) {
        // Two rules in one: the reference must be set, and the object it names must hold a Tray.
        // The text "a Tray" is what the message says is needed.
        s.field("girl", &Shelf::girl, platform::required.with<Tray>("a Tray"));
        s.field("items", &Shelf::items, platform::required);
        s.field("sizes", &Shelf::sizes, platform::atLeast(2));
        s.field("speed", &Shelf::speed, platform::above(0));
        // Marks a field that the running game owns. It is described like the others, but a scene
        // that gives it a value is refused.
        s.field("busy", &Shelf::busy, platform::state);
    }
};

// Makes copies of a template at run time, as the spa's hose does.
struct Spawner : Component {
    Ref<GameObject> original;
    template <class S>
    static void describe(S& s) {
        // Tells the loader that this reference is copied while the game runs. The check for
        // templates that copy themselves follows references marked this way.
        s.field("original", &Spawner::original, FieldRules{}.copiedAtRunTime());
    }
};

// Named like the real one, as the loader looks for that name, but in its own namespace so the
// batched test build never mistakes it for the real one.
namespace loader_rect {
struct RectTransform : Component {
    Vec2 sizeDelta;
    template <class S>
    static void describe(S& s) {
        s.field("sizeDelta", &RectTransform::sizeDelta);
    }
};
}  // namespace loader_rect

class SceneFiles : public EngineTest {
  protected:
    // Shelf, Spawner and RectTransform are added by the tests that need them. The broken-file case
    // for a rect without its type relies on RectTransform being absent here.
    SceneFiles() { engine_.registry().add<Tray>(); }

    std::vector<std::string> load(std::string_view text) {
        // Reads no file: "spa.json" is just the name put in front of messages. Objects go into the
        // fixture's world beside those already in it.
        return SceneLoader(engine_.registry()).loadText(world(), text, "spa.json");
    }
    void write(const std::string& name, std::string_view text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // loader reads it. An existing file of that name is replaced.
        std::ofstream(dir_ / name) << text;
    }
};

// Written so that references point forwards: the Tray names "Spa/Other" and "Girl/Face" before
// either is declared, which works only if objects are made before references are resolved. "Other"
// is inactive and its Tray disabled, yet both must still be found.
constexpr std::string_view goodScene = R"({
  "objects": [
    {"name": "Spa", "children": [
      {"name": "Tray", "tag": "dirt",
       "transform": {"localPosition": [1, 2], "localEulerAngles": [0, 0, 90], "localScale": [2, 2, 1]},
       "components": [{"type": "Tray", "count": 3, "girl": "Girl/Face", "twin": "Spa/Other",
                       "items": ["Girl", "Girl/Face"], "prices": [5, 7],
                       "onPick": {"target": "Spa/Other", "component": "Tray", "operation": "Pick", "argument": 4},
                       "clickSound": "sounds/click.json"}]},
      {"name": "Other", "active": false, "components": [{"type": "Tray", "enabled": false}]}
    ]},
    {"name": "Girl", "children": [{"name": "Face"}]}
  ],
  "templates": [
    {"name": "Foam", "tag": "dirt", "components": [{"type": "Tray", "girl": "Foam/Bubble"}],
     "children": [{"name": "Bubble"}]}
  ]
})";

TEST_F(SceneFiles, BuildsObjectsFieldsReferencesBindingsAndTemplates) {
    ASSERT_THAT(load(goodScene), IsEmpty());

    GameObject* tray = world().findPath("Spa/Tray");
    GameObject* other = world().findPath("Spa/Other");
    ASSERT_TRUE(tray && other);
    EXPECT_EQ(tray->tag(), "dirt");
    // The scene gives two entries, [1, 2], so z stays at 0.
    EXPECT_EQ(tray->transform().localPosition(), Vec3(1, 2, 0));
    EXPECT_EQ(tray->transform().localEulerAngles(), Vec3(0, 0, 90));
    EXPECT_EQ(tray->transform().localScale(), Vec3(2, 2, 1));
    EXPECT_FALSE(other->activeSelf());

    Tray& t = *tray->getComponent<Tray>();
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.girl.get(), world().findPath("Girl/Face"));  // declared after the reference
    // The JSON names an object, "Spa/Other", and the field's type picks the component: a Ref<Tray>
    // receives that object's Tray.
    EXPECT_EQ(t.twin.get(), other->getComponent<Tray>());
    EXPECT_THAT(t.items, ElementsAre(Ref<GameObject>(world().find("Girl")),
                                     Ref<GameObject>(world().findPath("Girl/Face"))));
    EXPECT_EQ(t.clickSound.path, "sounds/click.json");
    EXPECT_EQ(t.awakeCount, 1);  // woken once, after its fields were in place
    EXPECT_FALSE(other->getComponent<Tray>()->enabled());
    // The target sits on an inactive object and is itself disabled. Invoking the binding still
    // reaches it and passes the stored argument, 4.
    ASSERT_TRUE(t.onPick.invoke());
    EXPECT_EQ(other->getComponent<Tray>()->picked, 4);

    // Templates are dormant until copied; a copy's inner reference points into the copy.
    EXPECT_EQ(world().find("Foam"), nullptr);
    // Spa and Girl. The Foam template is not counted as a root, just as find does not see it.
    ASSERT_EQ(world().roots().size(), 2u);
}

TEST_F(SceneFiles, TemplatesAreCreatedDormantAndCopyWithTheirReferences) {
    const char* scene =
        R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "girl": "Foam"}]}],
                            "templates": [{"name": "Foam", "components": [{"type": "Tray", "girl": "Foam/Bubble"}],
                                           "children": [{"name": "Bubble"}]}]})";
    ASSERT_THAT(load(scene), IsEmpty());
    // find does not return templates, so the test reaches Foam through the field of a scene object
    // that refers to it.
    GameObject* foam = world().find("Spa")->getComponent<Tray>()->girl.get();
    ASSERT_NE(foam, nullptr);
    EXPECT_FALSE(foam->isLive());
    EXPECT_EQ(foam->getComponent<Tray>()->awakeCount, 0);

    GameObject& copy = world().instantiate(*foam);
    // In the template, girl points at the template's own Bubble. The copy must point at its own
    // child instead, or copies would share and change one object.
    EXPECT_EQ(copy.getComponent<Tray>()->girl.get(), copy.child(0));
    // The template's counter was 0, so 1 means the copy was woken by instantiate itself, with no
    // frame run in between.
    EXPECT_EQ(copy.getComponent<Tray>()->awakeCount, 1);
}

TEST_F(SceneFiles, BrokenFilesEachGiveTheirOwnMessage) {
    struct Case {
        const char* what;
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"malformed JSON", "{\n  \"objects\": [\n    {\"name\": \"Spa\",}\n  ]\n}",
         "spa.json:3:20: malformed JSON: syntax error"},
        {"number too large",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "speed": 1e999}]}]})",
         "spa.json: malformed JSON: number overflow parsing '1e999'"},
        {"not an object", "[1, 2]", "spa.json: expected an object with \"objects\""},
        {"unknown section", R"({"object": []})", "spa.json: object: unknown entry"},
        {"objects not a list", R"({"objects": {}})", "spa.json: objects: expected a list"},
        {"object not an object", R"({"objects": [3]})", "spa.json: objects[0]: expected an object"},
        {"no name", R"({"objects": [{"tag": "dirt"}]})",
         "spa.json: objects[0].name: missing; every object needs a name"},
        {"name with a slash", R"({"objects": [{"name": "Spa/Tray"}]})",
         "spa.json: objects[0].name: a name cannot contain '/'"},
        {"unknown object entry", R"({"objects": [{"name": "Spa", "colour": 1}]})",
         "spa.json: objects[0].colour: unknown entry"},
        {"bad active flag", R"({"objects": [{"name": "Spa", "active": 1}]})",
         "spa.json: objects[0].active: expected true or false"},
        {"unknown component type",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Soap"}]}]})",
         "spa.json: objects[0].components[0].type: unknown component type \"Soap\""},
        {"component without a type",
         R"({"objects": [{"name": "Spa", "components": [{"count": 1}]}]})",
         "spa.json: objects[0].components[0].type: missing"},
        {"transform as a component",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Transform"}]}]})",
         "objects[0].components[0].type: the Transform is written as the object's \"transform\""},
        {"unknown field",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "cnt": 1}]}]})",
         "spa.json: objects[0].components[0].cnt: Tray has no field \"cnt\""},
        {"static field",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "opened": 1}]}]})",
         "objects[0].components[0].opened: Tray.opened is a static field"},
        {"wrong value type",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "count": "three"}]}]})",
         "spa.json: objects[0].components[0].count: expected a whole number"},
        {"wrong transform value",
         R"({"objects": [{"name": "Spa", "transform": {"localScale": "big"}}]})",
         "spa.json: objects[0].transform.localScale: expected a vector"},
        {"scale beyond a float",
         R"({"objects": [{"name": "Spa", "transform": {"localScale": [1e39, 1, 1]}}]})",
         "spa.json: objects[0].transform.localScale: entry 0: number out of range"},
        {"position beyond a float",
         R"({"objects": [{"name": "Spa", "transform": {"localPosition": {"y": -1e300}}}]})",
         "spa.json: objects[0].transform.localPosition: entry \"y\": number out of range"},
        {"unknown transform entry",
         R"({"objects": [{"name": "Spa", "transform": {"position": [1, 2]}}]})",
         "spa.json: objects[0].transform.position: Transform has no field \"position\""},
        {"dangling reference",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "girl": "Girl/Eye"}]}]})",
         "spa.json: objects[0].components[0].girl: no object at path \"Girl/Eye\""},
        {"dangling list entry",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "items": ["Spa", "Nope"], "prices": [1, 2]}]}]})",
         "spa.json: objects[0].components[0].items[1]: no object at path \"Nope\""},
        {"reference to a missing component",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "twin": "Girl"}]}, {"name": "Girl"}]})",
         "objects[0].components[0].twin: object \"Girl\" has no Tray"},
        {"missing asset",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "clickSound": "sounds/pop.json"}]}]})",
         "spa.json: objects[0].components[0].clickSound: missing asset \"sounds/pop.json\""},
        {"unknown operation",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "onPick": {"target": "Spa", "component": "Tray", "operation": "Close"}}]}]})",
         "objects[0].components[0].onPick.operation: Tray has no operation \"Close\""},
        {"binding without its argument",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "onPick": {"target": "Spa", "component": "Tray", "operation": "Pick"}}]}]})",
         "objects[0].components[0].onPick: Tray.Pick needs an integer \"argument\""},
        {"component's own limits",
         R"({"objects": [{"name": "Spa", "components": [{"type": "Tray", "items": ["Spa"]}]}]})",
         "spa.json: objects[0].components[0]: items and prices must be as long as each other"},
        {"rect without a RectTransform type", R"({"objects": [{"name": "Spa", "rect": {}}]})",
         "spa.json: objects[0].rect: a rect needs the RectTransform component type"},
        {"children not a list", R"({"objects": [{"name": "Spa", "children": {"name": "Tray"}}]})",
         "spa.json: objects[0].children: expected a list of objects"},
        {"bad child", R"({"objects": [{"name": "Spa", "children": [{"name": 4}]}]})",
         "spa.json: objects[0].children[0].name: expected a text"},
        {"bad template", R"({"templates": [{"name": "Foam", "components": [{"type": "Bubble"}]}]})",
         "spa.json: templates[0].components[0].type: unknown component type \"Bubble\""},
    };
    for (const Case& c : cases) {
        const auto problems = load(c.json);
        // ElementsAre with one matcher also fixes the count: a second message caused by the first
        // mistake would fail the case.
        EXPECT_THAT(problems, ElementsAre(HasSubstr(c.message))) << c.what;
        // Also what lets the cases share a world without clearing it: a refused file leaves
        // nothing behind for the next one to find.
        EXPECT_THAT(world().roots(), IsEmpty()) << c.what << ": a broken scene is not built";
    }
}

// Each rule given beside a field in `describe`, broken alone: one message naming the field.
TEST_F(SceneFiles, FieldRulesAreCheckedWithTheFieldsName) {
    engine_.registry().add<Shelf>();
    // The two required fields with valid values. Cases that break another rule add to this text,
    // so the missing fields do not raise messages of their own.
    const std::string good = R"("girl": "Tray", "items": ["Tray"])";
    // Spa, which holds the Shelf, is the second object, hence "objects[1]" in the messages. The
    // first object exists so that "Tray" names something with a Tray on it.
    const auto scene = [](const std::string& fields) {
        return R"({"objects": [{"name": "Tray", "components": [{"type": "Tray"}]},
                               {"name": "Spa", "components": [{"type": "Shelf", )" +
               fields + "}]}]}";
    };
    // Shows that the good fields pass by themselves, so a message in the table below comes from
    // the part that was changed.
    EXPECT_THAT(load(scene(good)), IsEmpty());
    // This load succeeded and left a "Tray" and a "Spa" behind; paths in the next scene could
    // otherwise meet the old objects.
    world().clear();
    // "sizes": [3] replaces the default two entries instead of adding to them, which leaves one
    // where two are needed. A speed of 0 fails because the bound itself is not allowed.
    const struct {
        std::string fields;
        const char* message;
    } cases[] = {
        {R"("items": ["Tray"])", "objects[1].components[0].girl: must be set"},
        {R"("girl": "Spa", "items": ["Tray"])",
         "objects[1].components[0].girl: needs a Tray on \"Spa\""},
        {R"("girl": "Tray", "items": [])", "objects[1].components[0].items: must not be empty"},
        {good + R"(, "sizes": [3])", "objects[1].components[0].sizes: needs at least 2 entries"},
        {good + R"(, "speed": 0)", "objects[1].components[0].speed: must be greater than 0"},
        {good + R"(, "busy": true)",
         "objects[1].components[0].busy: Shelf.busy is run-time state; scenes cannot set it"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(load(scene(c.fields)), ElementsAre(HasSubstr(c.message))) << c.fields;
        world().clear();
    }
}

// A template that copies itself, directly or through another, is refused: its first copy would
// copy it again without end. Copying a template from outside, or one that copies another, is
// fine.
TEST_F(SceneFiles, TemplatesThatCopyThemselvesAreRefused) {
    engine_.registry().add<Spawner>();
    // In the two-template case, copying B brings a Spawner that copies A, and A holds the first
    // Spawner again, so the chain never ends. In "from a child" the Spawner is below the
    // template's root, so the search has to cover children too. A chain from A to a plain B stops
    // after one step and loads.
    const struct {
        const char* what;
        const char* json;
        const char* message;  // none: the file loads
    } cases[] = {
        {"itself",
         R"({"templates": [{"name": "Hose", "components": [{"type": "Spawner", "original": "Hose"}]}]})",
         "templates[0].components[0].original: copying \"Hose\" copies this Spawner again"},
        {"from a child",
         R"({"templates": [{"name": "Hose", "children": [{"name": "End", "components": [{"type": "Spawner", "original": "Hose"}]}]}]})",
         "templates[0].children[0].components[0].original: copying \"Hose\""},
        {"through another",
         R"({"templates": [{"name": "A", "components": [{"type": "Spawner", "original": "B"}]},
                           {"name": "B", "components": [{"type": "Spawner", "original": "A"}]}]})",
         "templates[0].components[0].original: copying \"B\" copies this Spawner again"},
        {"from the scene",
         R"({"objects": [{"name": "Shower", "components": [{"type": "Spawner", "original": "Hose"}]}],
                               "templates": [{"name": "Hose"}]})",
         nullptr},
        {"a chain",
         R"({"templates": [{"name": "A", "components": [{"type": "Spawner", "original": "B"}]}, {"name": "B"}]})",
         nullptr},
    };
    for (const auto& c : cases) {
        const auto problems = load(c.json);
        // Contains accepts further messages beside the one looked for, since in the two-template
        // case both A and B lie on the loop.
        if (c.message)
            EXPECT_THAT(problems, Contains(HasSubstr(c.message))) << c.what;
        else
            EXPECT_THAT(problems, IsEmpty()) << c.what;
        // The last two cases load, so their objects have to go before another case runs.
        world().clear();
    }
}

TEST_F(SceneFiles, EveryProblemOfAFileIsReported) {
    const auto problems = load(R"({"objects": [
        {"name": "Spa", "components": [{"type": "Tray", "count": 1.5, "girl": "Nobody"},
                                       {"type": "Soap"}]},
        {"name": "Girl", "wings": true}]})");
    // The order shows two passes. Structure comes first over the whole file (unknown type, unknown
    // entry), then field values and references, which is why the problems of the first object's
    // first component come last. An error in the first pass does not stop the second.
    EXPECT_THAT(problems, ElementsAre(HasSubstr("objects[0].components[1].type: unknown"),
                                      HasSubstr("objects[1].wings: unknown entry"),
                                      HasSubstr("objects[0].components[0].count: expected a whole"),
                                      HasSubstr("objects[0].components[0].girl: no object at")));
}

TEST_F(SceneFiles, DeepNestingIsRefusedNotWalked) {
    std::string scene = R"({"objects": [)";
    // Opens 200 nested objects, well past the limit of 64. The next loop writes one "]}" for each
    // of them, so the text is valid JSON and is refused for its depth alone.
    for (int i = 0; i < 200; ++i) scene += R"({"name": "n", "children": [)";
    for (int i = 0; i < 200; ++i) scene += "]}";
    scene += "]}";
    EXPECT_THAT(load(scene), ElementsAre(HasSubstr("objects nest deeper than 64 levels")));
}

TEST_F(SceneFiles, RectIsTheFieldsOfARegisteredRectTransform) {
    // Must come before the load: without the type registered, a "rect" entry is an error, as the
    // table of broken files shows.
    engine_.registry().add<loader_rect::RectTransform>();
    ASSERT_THAT(load(R"({"objects": [{"name": "Canvas", "children": [
                          {"name": "Play", "rect": {"sizeDelta": [300, 120]}}]}]})"),
                IsEmpty());
    auto* rect = world().findPath("Canvas/Play")->getComponent<loader_rect::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(rect->sizeDelta, (Vec2{300, 120}));
    // The entries of "rect" go through the type's described fields, so a wrong name gives the
    // usual unknown-field message, with "rect" in the path in place of a component number.
    EXPECT_THAT(
        load(R"({"objects": [{"name": "Play", "rect": {"size": [1, 2]}}]})"),
        ElementsAre(HasSubstr("objects[0].rect.size: RectTransform has no field \"size\"")));
}

TEST_F(SceneFiles, AFailingSceneNeverHalfRunsAndTheCurrentOneGoesOn) {
    write("spa.json", goodScene);
    write("broken.json",
          R"({"objects": [{"name": "Broken", "components": [{"type": "Tray", "count": "x"}]}]})");
    write("build.json", R"({"scenes": [{"name": "Spa", "file": "spa.json"},
                                       {"name": "Broken", "file": "broken.json"}]})");
    // broken.json holds a bad value, yet the list loads without problems: the contents of a scene
    // are checked when that scene is loaded, not when it is listed.
    BuildList list = loadBuildList(dir_.path(), engine_.registry());
    ASSERT_THAT(list.problems, IsEmpty());
    ASSERT_THAT(list.scenes, SizeIs(2));
    EXPECT_EQ(list.scenes[0].name, "Spa");
    // Moves the scenes out, so the checks on list have to come before this line.
    engine_.scenes().setBuildList(std::move(list.scenes));

    ASSERT_THAT(engine_.scenes().loadNow("Spa"), IsEmpty());
    EXPECT_EQ(engine_.scenes().activeSceneName(), "Spa");
    // loadNow hands the problems straight back, so no frame or failure handler is needed to see
    // them. The message starts with the scene's own file name, not that of the build list.
    const auto problems = engine_.scenes().loadNow("Broken");
    EXPECT_THAT(problems, ElementsAre(HasSubstr("broken.json: objects[0].components[0].count")));
    EXPECT_EQ(engine_.scenes().activeSceneName(), "Spa");
    // The old scene's objects are still in the world, so the new scene must have been found broken
    // before anything of the old one was destroyed.
    EXPECT_NE(world().findPath("Spa/Tray"), nullptr);
    EXPECT_EQ(world().find("Broken"), nullptr);
}

TEST_F(SceneFiles, BrokenBuildListsAreErrors) {
    // A valid, empty scene, so that entries naming spa.json are not refused for a missing file and
    // the case fails for the reason it is meant to.
    write("spa.json", R"({"objects": []})");
    struct Case {
        const char* what;
        const char* json;
        const char* message;
    };
    // The malformed text is 12 characters long, so the parser reports its end as column 13. The
    // file cases differ: "spaa.json" is an allowed path with nothing there, while "../spa.json"
    // and an absolute path are refused for their form.
    const Case cases[] = {
        {"malformed", "{\"scenes\": [", "build.json:1:13: malformed JSON"},
        {"no scenes entry", "{}", "build.json: expected an object {\"scenes\""},
        {"empty list", R"({"scenes": []})", "build.json: scenes: expected a list of at least one"},
        {"unknown entry", R"({"scenes": [{"name": "Spa", "file": "spa.json"}], "first": 0})",
         "build.json: first: unknown entry"},
        {"scene without a name", R"({"scenes": [{"file": "spa.json"}]})",
         "build.json: scenes[0].name: expected the scene's name"},
        {"scene listed twice",
         R"({"scenes": [{"name": "Spa", "file": "spa.json"}, {"name": "Spa", "file": "spa.json"}]})",
         "build.json: scenes[1].name: scene \"Spa\" is listed twice"},
        {"missing file", R"({"scenes": [{"name": "Spa", "file": "spaa.json"}]})",
         "build.json: scenes[0].file: no scene file"},
        {"file outside the folder", R"({"scenes": [{"name": "Spa", "file": "../spa.json"}]})",
         "build.json: scenes[0].file: \"../spa.json\" must be a path inside the scenes folder"},
        {"absolute file", R"({"scenes": [{"name": "Spa", "file": "/etc/passwd"}]})",
         "must be a path inside the scenes folder"},
    };
    for (const Case& c : cases) {
        // Replaces the list of the case before, so each round reads one build.json.
        write("build.json", c.json);
        const BuildList list = loadBuildList(dir_.path(), engine_.registry());
        EXPECT_THAT(list.problems, ElementsAre(HasSubstr(c.message))) << c.what;
        // One bad entry empties the whole result: in the case of the scene listed twice the first
        // entry is good, but it is not returned either.
        EXPECT_THAT(list.scenes, IsEmpty()) << c.what;
    }
    // An absent file must come back as a problem in the list, like a broken one, and not as an
    // exception.
    std::filesystem::remove(dir_ / "build.json");
    EXPECT_THAT(loadBuildList(dir_.path(), engine_.registry()).problems,
                ElementsAre(HasSubstr("build.json: cannot read the build list")));
}

}  // namespace
}  // namespace platform::test
