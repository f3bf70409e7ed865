#pragma once

namespace platform {
class ComponentRegistry;
}

// The spa scene's components, for the app's registry.
void registerSpaTypes(platform::ComponentRegistry& registry);
