/*
 * Forwards each button to the MobAdsNetwork instance, looked up afresh on every press. Only
 * rewarded ads report back here: the two callbacks raise a counter and write it to its label.
 */
#include "monetisation/AdsCallingScript.hpp"

#include <string>

#include "monetisation/MobAdsNetwork.hpp"
#include "platform/Engine.hpp"

namespace {

// Returns null after logging an error, so each caller tests the result and drops the call.
MobAdsNetwork* wrapper() {
    MobAdsNetwork* w = MobAdsNetwork::instance.get();
    if (!w) platform::log().error("AdsCallingScript: no MobAdsNetwork in the scene");
    return w;
}

void show(const platform::Ref<platform::Text>& text, const std::string& value) {
    if (auto* t = text.get()) t->text = value;
}

}  // namespace

void AdsCallingScript::InitializeAds() {
    if (auto* w = wrapper()) w->InitializeAds();
    show(successCount, "0");
    show(failCOunt, "0");
}

void AdsCallingScript::ShowIntersitial() {
    if (auto* w = wrapper()) w->ShowInterstitial();
}

void AdsCallingScript::ShowBanner() {
    if (auto* w = wrapper()) w->showBanner();
}

void AdsCallingScript::HideBanner() {
    if (auto* w = wrapper()) w->HideBanner();
}

void AdsCallingScript::ShowRewardedAd() {
    auto* w = wrapper();
    if (!w) return;
    // The outcome may land after this panel is gone.
    const platform::Ref<AdsCallingScript> self = this;
    // When no rewarded ad is loaded, the wrapper runs the fail callback before this call returns;
    // otherwise an outcome comes in a later frame.
    w->ShowRewardedAd(
        [self] {
            if (auto* s = self.get()) s->RewardSuccessfull();
        },
        [self] {
            if (auto* s = self.get()) s->RewardFailed();
        });
}

void AdsCallingScript::RewardSuccessfull() {
    ++success;
    show(successCount, std::to_string(success));
}

void AdsCallingScript::RewardFailed() {
    ++fails;
    show(failCOunt, std::to_string(fails));
}
