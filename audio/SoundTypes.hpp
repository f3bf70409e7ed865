#pragma once

namespace platform {
class ComponentRegistry;
}

// The audio subsystem's components (the sound manager, the settings panel), for app/.
void registerSoundTypes(platform::ComponentRegistry& registry);
