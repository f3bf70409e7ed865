#include "monetisation/MonetisationTypes.hpp"

#include "monetisation/MobAdsNetwork.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerMonetisationTypes(platform::ComponentRegistry& registry) {
    registry.add<MobAdsNetwork>();
}
