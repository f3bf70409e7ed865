#include "monetisation/AdsScript.hpp"

#include "audio/SettingScript.hpp"
#include "core/ExitPopUp.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/PreferenceKeys.hpp"
#include "core/SceneObjects.hpp"
#include "monetisation/MobAdsNetwork.hpp"
#include "platform/Engine.hpp"

namespace {

// The wrapper of the run; a scene without one gets an error instead of a crash.
MobAdsNetwork* wrapper() {
    MobAdsNetwork* w = MobAdsNetwork::instance.get();
    if (!w) platform::log().error("AdsScript: no MobAdsNetwork in the scene; ad call skipped");
    return w;
}

}  // namespace

void AdsScript::Start() {
    if (LoadingScene::onMainMenu()) {
        if (platform::device().isInternetReachable()) {
            // Only an unanswered question counts as yes: a player's decline stays a decline.
            if (!platform::prefs().hasKey(PreferenceKeys::ConsentSet))
                platform::prefs().setInt(PreferenceKeys::ConsentSet, 1);
            if (auto* w = wrapper()) w->InitializeAds();
            GameManager::mobAdsInitialized = true;
        }
        HideButtons();
        if (platform::prefs().getInt(PreferenceKeys::Consent) == 0 && GameManager::showPopUp)
            startCoroutine(PopUpSequence());
        else
            RestoreButtons();
    }
    if (!GameManager::mobAdsInitialized) return;
    if (!showBannerAd) {
        if (auto* w = wrapper()) w->HideBanner();
        GameManager::isBannerHide = true;
    } else if (GameManager::isBannerHide) {
        if (auto* w = wrapper()) w->showBanner();
        GameManager::isBannerHide = false;
    }
    if (!platform::device().isInternetReachable()) GameManager::showAds = false;
}

platform::Routine AdsScript::PopUpSequence() {
    co_await platform::waitSeconds(1);
    // One pop-up at a time: a back key pressed in the first second has the exit pop-up up, and
    // the privacy pop-up waits for its No.
    while (ExitPopUp::shownOn(exitPopUp)) co_await platform::waitFrames(1);
    SetEffectVolumes(0);
    setActive(personalizeObjectPopUp, true);
    setActive(websiteButton, false);
    setActive(exitPopUp, false);
    platform::time().setTimeScale(0);
}

void AdsScript::PrivacyPolicyButtonPressed() {
    HideButtons();
    setActive(personalizeObjectPopUp, true);
    platform::time().setTimeScale(0);
    setActive(exitPopUp, false);
}

void AdsScript::PrivacyPolicyPopUpButtonPressed() {
    setActive(personalizeObjectPopUp, false);
    setActive(websiteButton, true);
    RestoreButtons();
    setActive(exitPopUp, true);
    platform::prefs().setInt(PreferenceKeys::Consent, 1);
    platform::time().setTimeScale(1);
    // The pop-up's mute is lifted to what the settings give, so sound switched off stays off.
    SetEffectVolumes(SettingScript::sceneEffectVolume());
}

void AdsScript::WebsiteButtonPressed() {
    platform::device().openUrl(websiteLink);
}

void AdsScript::HideButtons() {
    SceneObjects::hideAll(UIButtons, buttonsWhichAreFalse);
}

void AdsScript::RestoreButtons() {
    SceneObjects::showAllBut(UIButtons, buttonsWhichAreFalse);
}

void AdsScript::SetEffectVolumes(float volume) {
    audios = sweepAudioSources();
    for (const auto& source : audios)
        if (audioRoleOf(*source) == AudioRole::Effect) source->setVolume(volume);
}
