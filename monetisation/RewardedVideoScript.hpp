#pragma once

#include <vector>

#include "platform/audio/AudioClip.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/scene/GameObject.hpp"

// Locked items of a styling scene: a video-ad button on each asks whether to watch a rewarded
// video, and a watched one unlocks its item for good (the button's name is the saved key). One
// question at a time: a press while a pop-up is up, over a paused scene or a leaving one, is
// ignored, and the wrapper's answer counts only while the question it belongs to is still up.
class RewardedVideoScript : public platform::Component {
  public:
    using ObjectRef = platform::Ref<platform::GameObject>;

    std::vector<ObjectRef> videoAdButton;
    ObjectRef videoAdPopUp;
    ObjectRef NoInternetPopUp;
    ObjectRef RewardedVideoNotAvailablePopUp;
    // The back key's pop-up: a press while it is up is ignored, and it stays closed while a
    // question of this script is up.
    ObjectRef exitPopUp;
    platform::AudioClip taskCompleteSound;
    platform::Ref<platform::ParticleSystem> taskCompletePS;

    void Start();
    void VideoAdButtonPressed(int index);
    void YesPressed();
    void NoPressed();
    void ShowRewardedAd();
    void RewardSuccessfull();
    void UnlockItems();
    void RewardFailed();
    void OkButtonPressedForRewardedVideoNotAvailable();
    void OKButtonPressedForNoInternet();

    template <class S>
    static void describe(S& s) {
        using platform::required;
        s.field("videoAdButton", &RewardedVideoScript::videoAdButton, required);
        s.field("videoAdPopUp", &RewardedVideoScript::videoAdPopUp, required);
        s.field("NoInternetPopUp", &RewardedVideoScript::NoInternetPopUp, required);
        s.field("RewardedVideoNotAvailablePopUp",
                &RewardedVideoScript::RewardedVideoNotAvailablePopUp, required);
        s.field("exitPopUp", &RewardedVideoScript::exitPopUp);
        s.field("taskCompleteSound", &RewardedVideoScript::taskCompleteSound);
        s.field("taskCompletePS", &RewardedVideoScript::taskCompletePS, required);
        s.field("buttonIndex", &RewardedVideoScript::buttonIndex, platform::state);
        s.op("VideoAdButtonPressed", &RewardedVideoScript::VideoAdButtonPressed);
        s.op("YesPressed", &RewardedVideoScript::YesPressed);
        s.op("NoPressed", &RewardedVideoScript::NoPressed);
        s.op("OkButtonPressedForRewardedVideoNotAvailable",
             &RewardedVideoScript::OkButtonPressedForRewardedVideoNotAvailable);
        s.op("OKButtonPressedForNoInternet", &RewardedVideoScript::OKButtonPressedForNoInternet);
    }

  private:
    enum class Phase { idle, asking, noInternet, notAvailable };
    // Back to the start: game time runs, `popUp` goes, the items, the pressed button and the
    // back key return.
    void closeAnswer(Phase expected, platform::GameObject& popUp);

    int buttonIndex = 0;
    Phase phase = Phase::idle;
};
