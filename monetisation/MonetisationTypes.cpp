#include "monetisation/MonetisationTypes.hpp"

#include "monetisation/AdsCallingScript.hpp"
#include "monetisation/AdsScript.hpp"
#include "monetisation/ConcentAndPolicy.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerMonetisationTypes(platform::ComponentRegistry& registry) {
    registry.add<MobAdsNetwork>();
    registry.add<AdsScript>();
    registry.add<ConcentAndPolicy>();
    registry.add<AdsCallingScript>();
}
