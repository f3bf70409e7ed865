#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioSource.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/time/Routine.hpp"

// Puts the banner in the state its scene wants. On the main menu it also starts the ad wrapper
// while online and brings up the privacy-policy pop-up until the player has acknowledged it.
class AdsScript : public platform::Component {
  public:
    platform::Ref<platform::GameObject> personalizeObjectPopUp;
    // The menu buttons hidden while the pop-up is up.
    std::vector<platform::Ref<platform::GameObject>> UIButtons;
    bool showBannerAd = false;
    platform::Ref<platform::GameObject> exitPopUp;
    std::string websiteLink;
    platform::Ref<platform::GameObject> websiteButton;

    void Start();

    void PrivacyPolicyButtonPressed();
    void PrivacyPolicyPopUpButtonPressed();
    void WebsiteButtonPressed();

    template <class S>
    static void describe(S& s) {
        s.field("personalizeObjectPopUp", &AdsScript::personalizeObjectPopUp);
        s.field("UIButtons", &AdsScript::UIButtons);
        s.field("showBannerAd", &AdsScript::showBannerAd);
        s.field("exitPopUp", &AdsScript::exitPopUp);
        s.field("websiteLink", &AdsScript::websiteLink);
        s.field("websiteButton", &AdsScript::websiteButton);
        s.op("PrivacyPolicyButtonPressed", &AdsScript::PrivacyPolicyButtonPressed);
        s.op("PrivacyPolicyPopUpButtonPressed", &AdsScript::PrivacyPolicyPopUpButtonPressed);
        s.op("WebsiteButtonPressed", &AdsScript::WebsiteButtonPressed);
    }

  private:
    platform::Routine PopUpSequence();
    void HideButtons();
    void RestoreButtons();
    // Sets every effect source (neither the music nor the sound manager) to `volume`.
    void SetEffectVolumes(float volume);

    std::vector<platform::Ref<platform::AudioSource>> audios;
    // Indexes into UIButtons of buttons already inactive when hidden; never cleared, so a
    // button switched off by its scene stays off however often the pop-up comes and goes.
    std::vector<int> buttonsWhichAreFalse;
};
