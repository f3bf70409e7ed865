#pragma once

#include <string>
#include <vector>

#include "platform/render/Assets.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/GameObject.hpp"

// The face and accessory layers both styling scenes dress the girl with: a layer shows one sprite
// of its list; the lens layer is two eyes that always show the same one.
namespace StylingLayers {

inline platform::SpriteRenderer& rendererOf(const platform::GameObject& layer) {
    return *layer.getComponent<platform::SpriteRenderer>();
}

// The layer shows `sprite`, switched on.
inline void show(const platform::GameObject& layer, const platform::Sprite& sprite) {
    platform::SpriteRenderer& renderer = rendererOf(layer);
    renderer.setEnabled(true);
    renderer.sprite = sprite;
}

inline void showLens(const platform::GameObject& lens, const platform::Sprite& sprite) {
    show(*lens.child(0), sprite);
    show(*lens.child(1), sprite);
}

inline void hideLens(const platform::GameObject& lens) {
    rendererOf(*lens.child(0)).setEnabled(false);
    rendererOf(*lens.child(1)).setEnabled(false);
}

[[nodiscard]] inline bool hasTwoEyes(const platform::GameObject& lens) {
    return lens.childCount() >= 2 && lens.child(0)->getComponent<platform::SpriteRenderer>() &&
           lens.child(1)->getComponent<platform::SpriteRenderer>();
}

// The four face layers and their sprite lists, which both controllers describe alike.
template <class T, class S>
void describeFace(S& s) {
    using platform::required;
    const platform::FieldRules layer = required.with<platform::SpriteRenderer>("a SpriteRenderer");
    s.field("cheekShades", &T::cheekShades, layer);
    s.field("eyeShades", &T::eyeShades, layer);
    s.field("lens", &T::lens, required);
    s.field("lips", &T::lips, layer);
    s.field("cheekShadesSprite", &T::cheekShadesSprite, platform::atLeast(1));
    s.field("eyeShadesSprite", &T::eyeShadesSprite, platform::atLeast(1));
    s.field("lensSprite", &T::lensSprite, platform::atLeast(1));
    s.field("lipsSprite", &T::lipsSprite, platform::atLeast(1));
}

// The error for a sprite list shorter than the panel it serves, or empty.
inline std::string listShortFor(std::size_t listSize, const platform::GameObject* panel) {
    if (!panel || listSize >= panel->childCount()) return {};
    return "needs an entry for each of the " + std::to_string(panel->childCount()) +
           " items of \"" + panel->name() + "\", has " + std::to_string(listSize);
}

}  // namespace StylingLayers
