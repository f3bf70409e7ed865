#pragma once

#include <string_view>
#include <vector>

#include "core/GameManager.hpp"
#include "platform/physics/Bounds.hpp"
#include "platform/physics/Collider2D.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/GameObject.hpp"

// What the spa scene asks of its tools, spots and slices. The scene checks at load that every
// object used this way has the collider, child or renderer asked for.
namespace SpaObjects {

// Every spa duration is given in steps of the game speed.
[[nodiscard]] inline float g() {
    return GameManager::gameSpeed;
}

inline constexpr std::string_view defaultLayer = "Default_Layer";
inline constexpr std::string_view dragLayer = "Drag_Layer";

[[nodiscard]] inline platform::Bounds boundsOf(const platform::GameObject& object) {
    return object.getComponent<platform::Collider2D>()->bounds();
}

[[nodiscard]] inline platform::GameObject& childOf(const platform::GameObject& object,
                                                   std::size_t index) {
    return *object.child(index);
}

[[nodiscard]] inline platform::SpriteRenderer& spriteOf(const platform::GameObject& object) {
    return *object.getComponent<platform::SpriteRenderer>();
}

// The sprite renderers of the object and its active children, or of all its children.
[[nodiscard]] inline std::vector<platform::SpriteRenderer*> renderersOf(
    const platform::GameObject& object, bool includeInactive) {
    std::vector<platform::SpriteRenderer*> out;
    object.getComponentsInChildren(out, includeInactive);
    return out;
}

inline void setLayer(const platform::GameObject& object, std::string_view layer,
                     bool includeInactive) {
    for (platform::SpriteRenderer* r : renderersOf(object, includeInactive))
        r->sortingLayerName = layer;
}

// Alpha steps leave the colour itself as it is.
inline void addAlpha(platform::SpriteRenderer& renderer, float step) {
    renderer.color.a += step;
}

}  // namespace SpaObjects
