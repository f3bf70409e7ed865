#pragma once

#include <string>

#include "platform/scene/GameObject.hpp"
#include "platform/tween/TweenService.hpp"
#include "platform/ui/Image.hpp"

// The rate-us prompt: counted starts of a run pass quietly until the third, which offers a
// pop-up asking to rate the game in the store. Later makes the next offer wait for the fifth
// counted start after it; rating ends the offers for good. Never offered offline, over another
// pop-up or over a leaving scene; while it is up the scene is dimmed, paused and locked.
class RateUsScript : public platform::Component {
  public:
    platform::Ref<platform::Image> blackTexture;
    platform::Ref<platform::GameObject> rateUsPopUp;
    // The back key's pop-up: the prompt waits for it, and keeps it closed while up.
    platform::Ref<platform::GameObject> exitPopUp;
    bool isCounterBased = false;
    bool waitForFewMoments = true;
    int afterHowMuchIteration = 4;
    std::string rateUsLink;

    // Counted starts still to skip before the next offer; run-wide, never saved.
    static constexpr int firstIteration = 2;
    static inline int iterationCounter = firstIteration;

    void Start();
    void ShowRateUsPopUp();
    void RateUsButton();
    void WillRateUsLaterButton();
    void HideRateUs();

    template <class S>
    static void describe(S& s) {
        using platform::required;
        s.field("blackTexture", &RateUsScript::blackTexture,
                required.with<platform::Image>("an Image"));
        s.field("rateUsPopUp", &RateUsScript::rateUsPopUp, required);
        s.field("exitPopUp", &RateUsScript::exitPopUp);
        s.field("isCounterBased", &RateUsScript::isCounterBased);
        s.field("waitForFewMoments", &RateUsScript::waitForFewMoments);
        s.field("afterHowMuchIteration", &RateUsScript::afterHowMuchIteration);
        s.field("rateUsLink", &RateUsScript::rateUsLink);
        s.staticField("iterationCounter", &iterationCounter);
        s.op("ShowRateUsPopUp", &RateUsScript::ShowRateUsPopUp);
        s.op("RateUsButton", &RateUsScript::RateUsButton);
        s.op("WillRateUsLaterButton", &RateUsScript::WillRateUsLaterButton);
        s.op("HideRateUs", &RateUsScript::HideRateUs);
    }

    enum class Phase { hidden, dimming, shown };
    [[nodiscard]] Phase phase() const noexcept { return phase_; }

  private:
    // Another pop-up is up or time is stopped: the offer waits for it to go.
    [[nodiscard]] bool otherPopUpUp() const;
    Phase phase_ = Phase::hidden;
    platform::Tween dim;
};
