// libFuzzer target: any bytes as a scene file must give problems or a scene, never a crash or a
// sanitizer report. Built only with clang (see README.md).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/Engine.hpp"
#include "platform/scene/Binding.hpp"
#include "platform/scene/SceneLoader.hpp"

namespace {

using namespace platform;

enum class Variant { Sprite, Bar, Slider };

// One field of every kind the loader hands to FieldTraits.
struct Panel : Component {
    bool isOpen = false;
    int count = 0;
    float speed = 0;
    std::string link;
    Vec2 offset;
    Vec3 target;
    Color tint;
    Variant variant = Variant::Sprite;
    Ref<GameObject> girl;
    Ref<GameObject> copies;  // a template, copied at run time: the loader refuses a cycle
    Ref<Transform> pivot;
    Ref<Panel> twin;
    std::vector<Ref<GameObject>> buttons;
    std::vector<std::vector<int>> groups;
    Binding onClose;
    std::vector<Binding> onPick;
    static inline int opened = 0;

    void Open() {}
    void Pick(int) {}
    void validate(FieldContext& ctx) const {
        if (groups.size() > buttons.size()) ctx.error("more groups than buttons");
    }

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
        s.field("copies", &Panel::copies, FieldRules{}.copiedAtRunTime());
        s.field("pivot", &Panel::pivot);
        s.field("twin", &Panel::twin);
        s.field("buttons", &Panel::buttons);
        s.field("groups", &Panel::groups);
        s.field("onClose", &Panel::onClose);
        s.field("onPick", &Panel::onPick);
        s.op("Open", &Panel::Open);
        s.op("Pick", &Panel::Pick);
        s.staticField("opened", &Panel::opened);
    }
};

struct RectTransform : Component {
    Vec2 sizeDelta;
    template <class S>
    static void describe(S& s) {
        s.field("sizeDelta", &RectTransform::sizeDelta);
    }
};

Engine& fuzzEngine() {
    static Engine* engine = [] {
        char dir[] = "/tmp/glow-fuzz-XXXXXX";
        EngineConfig config;
        config.dataDir = ::mkdtemp(dir) ? dir : std::filesystem::temp_directory_path();
        config.echoLog = false;
        auto* e = new Engine(std::move(config));
        e->registry().add<Transform>();
        e->registry().add<Panel>();
        e->registry().add<RectTransform>();
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine& engine = fuzzEngine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto problems =
        SceneLoader(engine.registry()).loadText(engine.world(), text, "fuzz.json");
    // A scene that loaded runs a frame, so its objects wake and its templates are copied.
    if (problems.empty()) {
        engine.runFrame(1.0 / 60);
        for (GameObject* root : engine.world().roots())
            if (root->childCount() < 8) engine.world().instantiate(*root);
    }
    return 0;
}
