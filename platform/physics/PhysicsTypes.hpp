#pragma once

namespace platform {

class ComponentRegistry;

// The 2D collider types scene files can name: BoxCollider2D and CircleCollider2D.
void registerPhysicsTypes(ComponentRegistry& registry);

}  // namespace platform
