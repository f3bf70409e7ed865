/*
 * Adds the AudioSource component type to the registry that the caller passes in.
 */
#include "platform/audio/AudioTypes.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/scene/ComponentRegistry.hpp"

namespace platform {

void registerAudioTypes(ComponentRegistry& registry) {
    registry.add<AudioSource>();
}

}  // namespace platform
