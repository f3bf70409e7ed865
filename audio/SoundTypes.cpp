#include "audio/SoundTypes.hpp"

#include "platform/scene/ComponentRegistry.hpp"

void registerSoundTypes(platform::ComponentRegistry& registry) { (void)registry; }
