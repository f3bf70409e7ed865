/*
 * Adds the spa's main script, its sound script and the three thread components to the registry it
 * is given.
 */
#include "spa/SpaTypes.hpp"

#include "platform/scene/ComponentRegistry.hpp"
#include "spa/PlaySoundScript.hpp"
#include "spa/SpaScript.hpp"
#include "spa/Thread.hpp"

void registerSpaTypes(platform::ComponentRegistry& registry) {
    registry.add<SpaScript>();
    registry.add<PlaySoundScript>();
    registry.add<ThreadRenderer>();
    registry.add<AttacherObjects>();
    registry.add<ThreadHandler>();
}
