/*
 * Registers the monetisation components and gives the loading screen two callbacks that reach the
 * ad wrapper through its static `instance`.
 */
#include "monetisation/MonetisationTypes.hpp"

#include "core/LoadingScene.hpp"
#include "monetisation/AdsCallingScript.hpp"
#include "monetisation/AdsScript.hpp"
#include "monetisation/ConcentAndPolicy.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "monetisation/RateUsScript.hpp"
#include "monetisation/RewardedVideoScript.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerMonetisationTypes(platform::ComponentRegistry& registry) {
    registry.add<MobAdsNetwork>();
    registry.add<AdsScript>();
    registry.add<ConcentAndPolicy>();
    registry.add<AdsCallingScript>();
    registry.add<RewardedVideoScript>();
    registry.add<RateUsScript>();
    // The loading screen's banner and half-way interstitial go through the scene's wrapper.
    LoadingScene::ads.showBanner = [] {
        // Looked up on each call, not when the hook is set, so the hooks can be set before a
        // wrapper exists; with none, the call does nothing.
        if (MobAdsNetwork* w = MobAdsNetwork::instance.get()) w->showBanner();
    };
    LoadingScene::ads.showInterstitial = [] {
        if (MobAdsNetwork* w = MobAdsNetwork::instance.get()) w->ShowInterstitial();
    };
}

void resetMonetisationState() {
    MobAdsNetwork::instance.reset();
    MobAdsNetwork::bannerView.reset();
    MobAdsNetwork::interstitial.reset();
    MobAdsNetwork::rewardedAd.reset();
    // Back to 2: two counted starts pass and the third offers again.
    RateUsScript::iterationCounter = RateUsScript::firstIteration;
}
