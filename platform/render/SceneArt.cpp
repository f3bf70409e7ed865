#include "platform/render/SceneArt.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/render/Assets.hpp"
#include "platform/storage/AssetFile.hpp"

namespace platform {

namespace {

using Json = nlohmann::json;

// The canvas lays its UI out on a design picture this many pixels tall.
constexpr float designHeight = 1080;

Json readJson(const std::filesystem::path& file) {
    const AssetFile read = readAssetFile(file);
    if (!read) return {};
    return Json::parse(read.bytes, nullptr, false);
}

// The y of a vector written `[x, y, ...]`, or `fallback`.
float yOf(const Json& object, std::string_view key, float fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() < 2 || !(*it)[1].is_number())
        return fallback;
    return (*it)[1].get<float>();
}

// Fields of the wrong kind read as left out: the scene's own load reports them.
std::string textOf(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flagOf(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() || !it->is_boolean() || it->get<bool>();
}

const Json& listOf(const Json& object, std::string_view key) {
    static const Json none = Json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : none;
}

float orthographicSize(const Json& objects) {
    for (const Json& object : objects) {
        if (!object.is_object()) continue;
        for (const Json& c : listOf(object, "components"))
            if (c.is_object() && textOf(c, "type") == "Camera") {
                const auto size = c.find("orthographicSize");
                return size != c.end() && size->is_number() ? size->get<float>() : 5;
            }
        if (const float size = orthographicSize(listOf(object, "children")); size > 0) return size;
    }
    return 0;
}

struct Walk {
    Assets& assets;
    float worldPixels;  // screen pixels per world unit
    float uiPixels;     // screen pixels per design pixel
    std::set<RasterCache::Drawn> out;

    void add(const std::string& reference, float height) {
        if (!(height >= 1)) return;
        std::string error;
        const Sprite sprite = assets.sprite(reference, error);
        const SpriteData* data = sprite.data();
        if (!data || !data->vector || data->flatColor) return;
        out.insert({reference, std::clamp(int(std::lround(height)), 1, SpriteData::maxSvgSide)});
    }

    // `scale` is the object's parent's height scale; `ui` whether it sits under a canvas.
    void visit(const Json& object, float scale, bool ui) {
        if (!object.is_object() || !flagOf(object, "active")) return;
        if (const auto t = object.find("transform"); t != object.end() && t->is_object())
            scale *= std::abs(yOf(*t, "localScale", 1));
        const Json* rect = nullptr;
        if (const auto r = object.find("rect"); r != object.end() && r->is_object()) rect = &*r;
        const Json& components = listOf(object, "components");
        for (const Json& c : components)
            if (c.is_object() && textOf(c, "type") == "Canvas" && flagOf(c, "enabled")) {
                // The canvas sets its own scale: the design picture fills the screen's height.
                ui = true;
                scale = 1;
            }
        for (const Json& c : components) {
            if (!c.is_object() || !flagOf(c, "enabled")) continue;
            const std::string type = textOf(c, "type");
            const std::string reference = textOf(c, "sprite");
            if (reference.empty()) continue;
            std::string error;
            const Sprite art = assets.sprite(reference, error);
            if (!art.data()) continue;
            if (type == "SpriteRenderer") {
                add(reference, art.worldSize().y * scale * worldPixels);
            } else if (type == "Image" && ui) {
                // A rect stretched between its anchors takes its parent's size: not known here.
                const bool stretched =
                    rect && yOf(*rect, "anchorMin", 0.5f) != yOf(*rect, "anchorMax", 0.5f);
                if (!stretched)
                    add(reference,
                        (rect ? yOf(*rect, "size", 100) : art.pixelSize().y) * scale * uiPixels);
            }
        }
        for (const Json& child : listOf(object, "children")) visit(child, scale, ui);
    }
};

}  // namespace

std::vector<RasterCache::Drawn> sceneArt(Assets& assets, std::string_view scene,
                                         float screenHeight) {
    const std::filesystem::path scenes = assets.root() / "scenes";
    const Json list = readJson(scenes / "build.json");
    std::string file;
    if (list.is_object())
        for (const Json& entry : listOf(list, "scenes"))
            if (entry.is_object() && textOf(entry, "name") == scene) file = textOf(entry, "file");
    // The build list names files inside the scenes folder; anything else is not read here.
    const std::filesystem::path relative(file);
    if (file.empty() || relative.is_absolute() || relative.has_root_name() ||
        std::any_of(relative.begin(), relative.end(), [](const auto& p) { return p == ".."; }))
        return {};
    const Json content = readJson(scenes / relative);
    if (!content.is_object()) return {};
    const Json& objects = listOf(content, "objects");
    const float ortho = orthographicSize(objects);
    Walk walk{
        assets, screenHeight / (2 * (ortho > 0 ? ortho : 5)), screenHeight / designHeight, {}};
    for (const Json& object : objects) walk.visit(object, 1, false);
    return {walk.out.begin(), walk.out.end()};
}

}  // namespace platform
