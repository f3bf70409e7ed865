#pragma once

namespace platform {

class ComponentRegistry;

// The audio component types scene files can name: AudioSource.
void registerAudioTypes(ComponentRegistry& registry);

}  // namespace platform
