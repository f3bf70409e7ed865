/*
 * Adds CameraScript to the component registry it is given.
 */
#include "photo/PhotoTypes.hpp"

#include "photo/CameraScript.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerPhotoTypes(platform::ComponentRegistry& registry) {
    registry.add<CameraScript>();
}
