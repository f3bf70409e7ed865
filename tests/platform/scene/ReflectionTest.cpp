/*
 * Checks that a component type described once can be listed, loaded from JSON, read back as text,
 * and set or called by name. Panel has fields of many kinds, and its describe function hands them
 * to the type's description. The fixture puts one Panel in a small world, and its load helper
 * sends a JSON text through a single field and returns the errors, so that good and bad values run
 * through the same path. The later tests go through the registry instead, with names such as
 * "Panel.count".
 */
#include <gmock/gmock.h>

#include "platform/scene/Binding.hpp"
#include "support/TestEngine.hpp"

namespace platform::test {
namespace {

using ::testing::HasSubstr;

enum class Variant { Sprite, Bar, Slider };

// Adding or removing a field in describe changes the count of 14 that the listing test expects. An
// enum, a vector, three sorts of reference, two sorts of list and a binding are here so that their
// conversions get exercised.
struct Panel : Component {
    bool isOpen = false;
    int count = 0;
    float speed = 0.5f;
    std::string link;
    Vec2 offset;
    Vec3 target;
    Color tint;
    Variant variant = Variant::Sprite;
    Ref<GameObject> girl;
    Ref<Transform> pivot;
    Ref<Panel> second;
    std::vector<Ref<GameObject>> buttons;
    std::vector<int> hidden;
    Binding onClose;
    // Static, so its value outlives the fixture; a test that changes it has to put it back to 0.
    static inline int sceneCounter = 0;
    // Left out of describe, so it can be changed only through Pick. It starts at -1 to tell "never
    // called" from a call with 0.
    int lastArg = -1;

    void Open() { isOpen = true; }
    void Pick(int index) { lastArg = index; }
    void validate(FieldContext& ctx) const {
        if (hidden.size() > buttons.size()) ctx.error("more hidden entries than buttons");
    }

    // S is whatever visitor walks the description, so the fields and operations are listed here
    // once and the names given are the ones that JSON and lookups must use.
    template <class S>
    static void describe(S& s) {
        s.field("isOpen", &Panel::isOpen);
        s.field("count", &Panel::count);
        s.field("speed", &Panel::speed);
        s.field("link", &Panel::link);
        s.field("offset", &Panel::offset);
        s.field("target", &Panel::target);
        s.field("tint", &Panel::tint);
        s.field("variant", &Panel::variant);
        s.field("girl", &Panel::girl);
        s.field("pivot", &Panel::pivot);
        s.field("second", &Panel::second);
        s.field("buttons", &Panel::buttons);
        s.field("hidden", &Panel::hidden);
        s.field("onClose", &Panel::onClose);
        s.op("Open", &Panel::Open);
        s.op("Pick", &Panel::Pick);
        s.staticField("sceneCounter", &Panel::sceneCounter);
    }
};

// Resolves references among the test's own objects, as a scene loader would.
struct Context : FieldContext {
    World& world;
    ComponentRegistry& registry;
    Context(World& w, ComponentRegistry& r) : world(w), registry(r) {}
    GameObject* resolveObject(std::string_view path) override { return world.findPath(path); }
    const ComponentType* findType(std::string_view name) const override {
        return registry.find(name);
    }
};

class Reflection : public EngineTest {
  protected:
    Reflection() {
        engine_.registry().add<Panel>();
        world().createObject("Girl");
        // The inner createObject makes the parent first, so this object is found at the path
        // "Menu/Ok" and not as a root.
        world().createObject("Ok", &world().createObject("Menu"));
    }

    // Loads one field from JSON text; the errors it gave.
    std::vector<std::string> load(const char* field, const char* json) {
        // A new context for each call keeps the errors of one case out of the next.
        Context ctx(world(), engine_.registry());
        // Puts this path in front of errors reported while it is alive, which gives texts such as
        // "components[0].count: ...". It needs a name: a temporary would end before the load on
        // the next line.
        FieldContext::Scope scope(ctx, std::string("components[0].") + field);
        ComponentType::of<Panel>().field(field)->load(&panel, Json::parse(json), ctx);
        return ctx.errors();
    }

    // Initialised after EngineTest but before the constructor body, so the Panel object already
    // exists when its type is registered and the other objects are made.
    Panel& panel = world().createObject("Panel").addComponent<Panel>();
};

TEST_F(Reflection, DescribeListsFieldsOperationsAndStaticsByName) {
    const ComponentType& type = ComponentType::of<Panel>();
    EXPECT_EQ(type.name(), "Panel");
    // Compares addresses: the registry hands out the same description object as ComponentType::of,
    // not a copy.
    EXPECT_EQ(engine_.registry().find("Panel"), &type);
    EXPECT_EQ(type.fields().size(), 14u);
    EXPECT_EQ(type.field("buttons")->kind, FieldKind::List);
    EXPECT_EQ(type.field("buttons")->elementKind, FieldKind::Reference);
    // An enum counts as a whole number, so JSON gives it by value: 2 stands for Slider.
    EXPECT_EQ(type.field("variant")->kind, FieldKind::Int);
    EXPECT_TRUE(type.op("Pick")->takesInt);
    EXPECT_FALSE(type.op("Open")->takesInt);
    EXPECT_NE(type.staticField("sceneCounter"), nullptr);
    EXPECT_EQ(type.field("nope"), nullptr);
    // Notifications are found only where they exist.
    EXPECT_EQ(type.hooks().update, nullptr);
    EXPECT_NE(ComponentType::of<Transform>().field("localPosition"), nullptr);
}

TEST_F(Reflection, FieldsLoadFromJsonAndReadBackAsText) {
    struct Case {
        const char *field, *json, *text;
    };
    // The cases share one panel and run in order. The first target case leaves (1, 2, 0), and
    // {"y": 4} then changes y alone to give (1, 4, 0), so swapping them would fail. In "#FF000080"
    // the last pair is alpha: 0x80 is 128, and 128 / 255 is 0.5019608; a colour of three entries
    // gets alpha 1. A list reads back as its length, a reference as the name of its object.
    const Case cases[] = {
        {"isOpen", "true", "true"},
        {"count", "3", "3"},
        {"speed", "0.25", "0.25"},
        {"speed", "2", "2"},
        {"link", "\"market://details?id=x\"", "market://details?id=x"},
        {"offset", "[1, 2]", "(1, 2)"},
        {"target", "[1, 2]", "(1, 2, 0)"},
        {"target", "{\"y\": 4}", "(1, 4, 0)"},  // entries left out keep their value
        {"tint", "\"#FF000080\"", "(1, 0, 0, 0.5019608)"},
        {"tint", "[0, 1, 0]", "(0, 1, 0, 1)"},
        {"variant", "2", "2"},
        {"girl", "\"Girl\"", "Girl"},
        {"girl", "null", "none"},
        {"pivot", "\"Menu/Ok\"", "Ok"},
        {"second", "\"Panel#0\"", "Panel"},
        {"buttons", "[\"Girl\", \"Menu/Ok\"]", "2"},
        {"onClose",
         R"({"target": "Panel", "component": "Panel", "operation": "Pick", "argument": 2})",
         "Panel.Panel.Pick(2)"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(load(c.field, c.json), ::testing::IsEmpty()) << c.field << " " << c.json;
        EXPECT_EQ(ComponentType::of<Panel>().field(c.field)->read(&panel).text, c.text)
            << c.field << " " << c.json;
    }
    EXPECT_EQ(panel.variant, Variant::Slider);
}

TEST_F(Reflection, BadValuesAreRejectedWithPathAndReasonAndLeaveTheFieldAlone) {
    struct Case {
        const char *field, *json, *message;
    };
    // Component numbers in paths count from 0 but the message counts from 1, so "Panel#1" asks for
    // a second Panel and is told there is "no 2". 9999999999 does not fit a 32-bit int, and -4e38
    // fits a double but not a float.
    const Case cases[] = {
        {"isOpen", "1", "components[0].isOpen: expected true or false"},
        {"count", "1.5", "components[0].count: expected a whole number"},
        {"count", "9999999999", "out of range"},
        {"speed", "\"fast\"", "expected a number"},
        {"speed", "-4e38", "components[0].speed: number out of range (at most 3.4e38 either way)"},
        {"offset", "[1, 2, 3]", "expected a 2D vector"},
        {"target", "{\"w\": 1}", "bad entry \"w\""},
        {"tint", "\"red\"", "expected a colour"},
        {"girl", "\"Boy\"", "components[0].girl: no object at path \"Boy\""},
        {"pivot", "7", "expected a path"},
        {"second", "\"Panel#1\"", "object \"Panel\" has no 2 of Panel"},
        {"second", "\"Panel#x\"", "bad component number in \"Panel#x\""},
        {"buttons", "[\"Girl\", \"Nobody\"]", "components[0].buttons[1]: no object at path"},
        {"onClose", R"({"target": "Girl", "component": "Panel", "operation": "Open"})",
         "target \"Girl\" has no Panel"},
        {"onClose", R"({"target": "Panel", "component": "Panel", "operation": "Close"})",
         "components[0].onClose.operation: Panel has no operation \"Close\""},
        {"onClose", R"({"target": "Panel", "component": "Panel", "operation": "Pick"})",
         "needs an integer \"argument\""},
        {"onClose",
         R"({"target": "Panel", "component": "Panel", "operation": "Open", "argument": 1})",
         "takes no argument"},
        {"onClose", R"({"target": "Panel", "component": "Sprite", "operation": "Open"})",
         "unknown component type \"Sprite\""},
    };
    for (const Case& c : cases) {
        const auto errors = load(c.field, c.json);
        // Exactly one error per bad value, so a failure deep inside a list or binding must not be
        // reported again by the levels above it.
        ASSERT_EQ(errors.size(), 1u) << c.field << " " << c.json;
        EXPECT_THAT(errors[0], HasSubstr(c.message)) << c.json;
    }
    EXPECT_FALSE(panel.isOpen);
    // One case gave a good first entry, "Girl", and a bad second one; the list stays empty rather
    // than keeping the half that resolved.
    EXPECT_TRUE(panel.buttons.empty());
}

TEST_F(Reflection, LookUpsByNameSetCallAndReadForTheDriver) {
    std::string error;
    ComponentRegistry& r = engine_.registry();
    // Values arrive as plain text here, so a string field takes hello world without JSON quotes. A
    // static field is set through the same call as an ordinary one.
    ASSERT_TRUE(r.setField(world(), "Panel.count", "4", error)) << error;
    ASSERT_TRUE(r.setField(world(), "Panel.link", "hello world", error)) << error;
    ASSERT_TRUE(r.setField(world(), "Panel.sceneCounter", "2", error)) << error;
    ASSERT_TRUE(r.callOperation(world(), "Panel.Pick", 3, error)) << error;
    EXPECT_EQ(panel.count, 4);
    EXPECT_EQ(panel.link, "hello world");
    EXPECT_EQ(Panel::sceneCounter, 2);
    EXPECT_EQ(panel.lastArg, 3);

    const auto found = r.lookupField(world(), "Panel.speed", error);
    ASSERT_NE(found.field, nullptr);
    EXPECT_NEAR(*found.field->read(found.owner).number, 0.5, 1e-6);

    EXPECT_FALSE(r.setField(world(), "Panel.count", "many", error));
    EXPECT_THAT(error, HasSubstr("expected a whole number"));
    EXPECT_EQ(r.lookupField(world(), "Panel.nope", error).field, nullptr);
    EXPECT_THAT(error, HasSubstr("Panel has no field \"nope\""));
    EXPECT_EQ(r.lookupField(world(), "Mirror.size", error).field, nullptr);
    EXPECT_THAT(error, HasSubstr("unknown component type \"Mirror\""));
    // The name has no dot, so it cannot be split into a type and an operation and fails before any
    // lookup.
    EXPECT_FALSE(r.callOperation(world(), "count", 0, error));
    EXPECT_THAT(error, HasSubstr("not of the form"));
    Panel::sceneCounter = 0;
}

TEST_F(Reflection, BindingCallsItsOperationAndSurvivesItsTargetGoing) {
    ASSERT_THAT(
        load("onClose",
             R"({"target": "Panel", "component": "Panel", "operation": "Pick", "argument": 5})"),
        ::testing::IsEmpty());
    EXPECT_TRUE(panel.onClose.invoke());
    EXPECT_EQ(panel.lastArg, 5);

    Binding toGirl{world().find("Girl"), "Panel", "Open", {}};
    world().destroy(*world().find("Girl"));
    // destroy takes effect at the end of a frame, so one has to pass before the binding's target
    // is gone.
    frames(1);
    EXPECT_FALSE(toGirl.invoke());
}

TEST_F(Reflection, ValidateReportsTheComponentsOwnLimits) {
    // No Scope is opened on this context, so the message comes out without a path in front and can
    // be compared whole.
    Context ctx(world(), engine_.registry());
    panel.hidden = {1, 2};
    ComponentType::of<Panel>().validate(panel, ctx);
    EXPECT_THAT(ctx.errors(), ::testing::ElementsAre("more hidden entries than buttons"));
}

}  // namespace
}  // namespace platform::test
