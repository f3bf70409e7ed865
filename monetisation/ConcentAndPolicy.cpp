/*
 * Asks the consent question once, and starts the ads either at once from a stored answer or after
 * the player chooses.
 */
#include "monetisation/ConcentAndPolicy.hpp"

#include "core/PreferenceKeys.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/Engine.hpp"

namespace {

void initializeAds() {
    if (auto* w = MobAdsNetwork::instance.get())
        w->InitializeAds();
    else
        platform::log().error("ConcentAndPolicy: no MobAdsNetwork in the scene; ads not started");
}

}  // namespace

void ConcentAndPolicy::Start() {
    // Tests for the key and not its value, because a stored 0 is an answer too and getInt could
    // not tell it from an absent key.
    if (platform::prefs().hasKey(PreferenceKeys::ConsentSet)) {
        initializeAds();
        setActive(consentPanel, false);
    } else {
        setActive(consentPanel, true);
    }
}

void ConcentAndPolicy::Accept() {
    Choose(1);
}

void ConcentAndPolicy::Decline() {
    Choose(0);
}

void ConcentAndPolicy::Choose(int consentSet) {
    // Stored before the ads start, since ad requests read this preference when they are built.
    platform::prefs().setInt(PreferenceKeys::ConsentSet, consentSet);
    setActive(consentPanel, false);
    initializeAds();
}

void ConcentAndPolicy::ShowPrivacy() {
    setActive(privacyPanel, true);
}

void ConcentAndPolicy::PrivacyOkay() {
    setActive(privacyPanel, false);
}
