#pragma once

namespace platform {
class ComponentRegistry;
}

// The photo components, for scene files, bindings and scripts.
void registerPhotoTypes(platform::ComponentRegistry& registry);
