/*
 * Declares a component whose counters and labels are filled by rewarded-ad callbacks, and
 * registers its members by name through describe.
 */
#pragma once

#include "platform/scene/GameObject.hpp"
#include "platform/ui/Text.hpp"

// The QA panel: each button calls the ad wrapper directly; rewarded outcomes are counted.
class AdsCallingScript : public platform::Component {
  public:
    // Raised by one for each reward earned; InitializeAds resets the label but not this number, so
    // after 3 rewards the next one shows "4".
    int success = 0;
    int fails = 0;
    // Either label may be left unset: the count still rises, only the text is skipped.
    platform::Ref<platform::Text> successCount;
    platform::Ref<platform::Text> failCOunt;

    // Also shows "0" in both counters; the counts themselves run on.
    void InitializeAds();
    void ShowIntersitial();
    void ShowBanner();
    void HideBanner();
    void ShowRewardedAd();
    void RewardSuccessfull();
    void RewardFailed();

    // The strings repeat the members' spelling exactly, odd ones included, so keep both in step
    // when renaming.
    template <class S>
    static void describe(S& s) {
        s.field("success", &AdsCallingScript::success);
        s.field("fails", &AdsCallingScript::fails);
        s.field("successCount", &AdsCallingScript::successCount);
        s.field("failCOunt", &AdsCallingScript::failCOunt);
        s.op("InitializeAds", &AdsCallingScript::InitializeAds);
        s.op("ShowIntersitial", &AdsCallingScript::ShowIntersitial);
        s.op("ShowBanner", &AdsCallingScript::ShowBanner);
        s.op("HideBanner", &AdsCallingScript::HideBanner);
        s.op("ShowRewardedAd", &AdsCallingScript::ShowRewardedAd);
        s.op("RewardSuccessfull", &AdsCallingScript::RewardSuccessfull);
        s.op("RewardFailed", &AdsCallingScript::RewardFailed);
    }
};
