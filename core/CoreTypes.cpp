#include "core/CoreTypes.hpp"

#include "core/GameManager.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerCoreTypes(platform::ComponentRegistry& registry) {
    registry.add<GameManager>();
}
