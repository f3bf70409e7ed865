#pragma once

namespace platform {

class ComponentRegistry;

// Camera, SpriteRenderer, LineRenderer, ParticleSystem, Animator.
void registerRenderTypes(ComponentRegistry& registry);

}  // namespace platform
