#pragma once

namespace platform {
class ComponentRegistry;
}

// The component types of the game core, for scene files, bindings and scripts.
void registerCoreTypes(platform::ComponentRegistry& registry);
