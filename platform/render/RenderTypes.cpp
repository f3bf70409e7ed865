/*
 * Registers the render components with the registry the caller passes, one templated `add` per
 * type.
 */
#include "platform/render/RenderTypes.hpp"

#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/LineRenderer.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace platform {

// Another render component would need its own `add` here and its header included.
void registerRenderTypes(ComponentRegistry& registry) {
    registry.add<Camera>();
    registry.add<SpriteRenderer>();
    registry.add<LineRenderer>();
    registry.add<ParticleSystem>();
    registry.add<Animator>();
}

}  // namespace platform
