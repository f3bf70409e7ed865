#include "platform/render/SceneArt.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "platform/render/Assets.hpp"
#include "platform/storage/AssetFile.hpp"

namespace platform {

namespace {

using Json = nlohmann::json;

// The canvas lays its UI out on a design picture this many pixels tall.
constexpr float designHeight = 1080;
// Half the height the camera shows when the scene sets none.
constexpr float defaultHalfHeight = 5;

Json readJson(const std::filesystem::path& file) {
    const AssetFile read = readAssetFile(file);
    if (!read) return {};
    return Json::parse(read.bytes, nullptr, false);
}

// The x and y of a vector written `[x, y, ...]`, each `fallback` when it is not a number.
Vec2 xyOf(const Json& object, std::string_view key, float fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() < 2) return {fallback, fallback};
    const auto at = [&](std::size_t i) {
        return (*it)[i].is_number() ? (*it)[i].get<float>() : fallback;
    };
    return {at(0), at(1)};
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
                return size != c.end() && size->is_number() ? size->get<float>()
                                                            : defaultHalfHeight;
            }
        if (const float size = orthographicSize(listOf(object, "children")); size > 0) return size;
    }
    return 0;
}

// Where a renderer of the scene draws its art: sized by the art itself (a sprite in the world, a
// UI image without a rect) or by its rect.
struct Place {
    Vec2 scale;  // the renderer's world scale
    bool world = true;
    std::optional<Vec2> rect;
};

// The art file of a sprite reference: the reference without its options.
std::string_view fileOf(std::string_view reference) {
    return reference.substr(0, reference.find('?'));
}

// Sizes are worked out in the draws' own float steps and order (the art's size times the
// object's world scale, times the camera's pixels per unit), since a rectangle of 899.99994
// pixels is drawn 899 wide: a size worked out another way would make art nobody draws.
struct Walk {
    Assets& assets;
    float worldPixels;  // screen pixels per world unit
    float canvasScale;  // world units per design pixel, as the canvas scales itself
    bool cutsToWhole;   // how the renderer makes a drawn rectangle whole pixels
    std::set<RasterCache::Drawn> out;
    // Paths of the handles of scrollbars, which set their anchors.
    std::set<std::string> stretchedByBar;
    // Every renderer's art file and place, shown or hidden, and the sprite lists of the
    // components (the art they put on renderers later).
    std::vector<std::pair<std::string, Place>> places;
    std::vector<std::vector<std::string>> lists;

    // `reference` drawn at `place`, by its rectangle in screen pixels.
    void add(const std::string& reference, const Place& place) {
        std::string error;
        const Sprite sprite = assets.sprite(reference, error);
        const SpriteData* data = sprite.data();
        if (!data || !data->vector || data->flatColor) return;
        const Vec2 own = place.rect    ? *place.rect
                         : place.world ? sprite.worldSize()
                                       : sprite.pixelSize();
        const Vec2 size{own.x * place.scale.x * worldPixels, own.y * place.scale.y * worldPixels};
        if (!(size.x >= 0.5f && size.y >= 0.5f)) return;
        out.insert({reference, drawnRasterSize(size.x, size.y, cutsToWhole)});
    }

    // `scale` is the parent's world scale, `parentPath` its path ("Canvas/Panel"); `ui` whether
    // it sits under a canvas; `shown` whether everything above it is active.
    void visit(const Json& object, Vec2 scale, bool ui, const std::string& parentPath, bool shown) {
        if (!object.is_object()) return;
        shown = shown && flagOf(object, "active");
        const std::string path =
            parentPath.empty() ? textOf(object, "name") : parentPath + "/" + textOf(object, "name");
        if (const auto t = object.find("transform"); t != object.end() && t->is_object()) {
            const Vec2 local = xyOf(*t, "localScale", 1);
            scale = {scale.x * std::abs(local.x), scale.y * std::abs(local.y)};
        }
        const Json* rect = nullptr;
        if (const auto r = object.find("rect"); r != object.end() && r->is_object()) rect = &*r;
        const Json& components = listOf(object, "components");
        for (const Json& c : components)
            if (c.is_object() && textOf(c, "type") == "Canvas" && flagOf(c, "enabled")) {
                // The canvas sets its own scale: the design picture fills the camera's height.
                ui = true;
                scale = {canvasScale, canvasScale};
            }
        for (const Json& c : components)
            if (c.is_object() && textOf(c, "type") == "Scrollbar" && flagOf(c, "enabled"))
                stretchedByBar.insert(textOf(c, "handleRect"));
        for (const Json& c : components) {
            if (!c.is_object()) continue;
            for (const auto& [key, value] : c.items())
                if (value.is_array() && !value.empty() &&
                    std::all_of(value.begin(), value.end(),
                                [](const Json& v) { return v.is_string(); }))
                    lists.push_back(value.get<std::vector<std::string>>());
            const std::string type = textOf(c, "type");
            const std::string reference = textOf(c, "sprite");
            if (reference.empty()) continue;
            Place place{scale, true, std::nullopt};
            if (type == "Image" && ui) {
                // A rect stretched between its anchors (its own or, for a handle, its scrollbar's)
                // takes its parent's size: not known here.
                if ((rect && xyOf(*rect, "anchorMin", 0.5f) != xyOf(*rect, "anchorMax", 0.5f)) ||
                    stretchedByBar.contains(path))
                    continue;
                place.world = false;
                if (rect) place.rect = xyOf(*rect, "size", 100);
            } else if (type != "SpriteRenderer") {
                continue;
            }
            places.emplace_back(std::string(fileOf(reference)), place);
            if (shown && flagOf(c, "enabled")) add(reference, place);
        }
        for (const Json& child : listOf(object, "children")) visit(child, scale, ui, path, shown);
    }

    // Each sprite of a list, at the place of every renderer of art from that list.
    void addLater() {
        for (const std::vector<std::string>& list : lists) {
            std::set<std::string_view> files;
            for (const std::string& reference : list) files.insert(fileOf(reference));
            for (const auto& [file, place] : places)
                if (files.contains(file))
                    for (const std::string& reference : list) add(reference, place);
        }
    }
};

}  // namespace

std::vector<RasterCache::Drawn> sceneArt(Assets& assets, std::string_view scene, float screenHeight,
                                         bool cutsToWhole) {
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
    const float half = ortho > 0 ? ortho : defaultHalfHeight;
    Walk walk{assets, screenHeight / (2 * half), 2 * half / designHeight, cutsToWhole, {}, {}, {},
              {}};
    for (const Json& object : objects) walk.visit(object, {1, 1}, false, "", true);
    walk.addLater();
    return {walk.out.begin(), walk.out.end()};
}

}  // namespace platform
