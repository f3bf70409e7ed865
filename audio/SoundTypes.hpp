#pragma once

namespace platform {
class ComponentRegistry;
}

// The audio subsystem's components (the sound manager, the settings panel), for app/.
void registerSoundTypes(platform::ComponentRegistry& registry);

// Puts the audio subsystem's run-wide statics back to their start values.
void resetSoundState();
