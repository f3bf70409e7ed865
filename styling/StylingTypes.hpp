#pragma once

namespace platform {
class ComponentRegistry;
}

// The component types of the makeover and dress-up scenes, for scene files, bindings and scripts.
void registerStylingTypes(platform::ComponentRegistry& registry);
