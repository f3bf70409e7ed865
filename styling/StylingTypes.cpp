/*
 * Registers the makeover and dress-up controllers with the component registry passed in.
 */
#include "styling/StylingTypes.hpp"

#include "platform/scene/ComponentRegistry.hpp"
#include "styling/DressUpScript.hpp"
#include "styling/MakeoverScript.hpp"

void registerStylingTypes(platform::ComponentRegistry& registry) {
    registry.add<MakeoverScript>();
    registry.add<DressUpScript>();
}
