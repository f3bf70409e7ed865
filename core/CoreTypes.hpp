#pragma once

namespace platform {
class ComponentRegistry;
}

// The component types of the game core, for scene files, bindings and scripts.
void registerCoreTypes(platform::ComponentRegistry& registry);

// Puts every run-wide static of the core (GameManager's state, the stored scene number, the
// scene-wide instances) back to its start value, as a fresh run has it.
void resetCoreState();
