/*
 * Registers the two 2D colliders and the rope as component types in the registry that the caller
 * passes in.
 */
#include "platform/physics/PhysicsTypes.hpp"

#include "platform/physics/BoxCollider2D.hpp"
#include "platform/physics/CircleCollider2D.hpp"
#include "platform/physics/Rope2D.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace platform {

void registerPhysicsTypes(ComponentRegistry& registry) {
    registry.add<BoxCollider2D>();
    registry.add<CircleCollider2D>();
    registry.add<Rope2D>();
}

}  // namespace platform
