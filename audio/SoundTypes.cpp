/*
 * Hands the audio component types to a registry and, on request, resets the sound manager's static
 * instance.
 */
#include "audio/SoundTypes.hpp"

#include "audio/SettingScript.hpp"
#include "audio/SoundManager.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerSoundTypes(platform::ComponentRegistry& registry) {
    registry.add<SoundManager>();
    registry.add<SettingScript>();
}

void resetSoundState() {
    SoundManager::instance.reset();
}
