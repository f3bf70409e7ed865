/*
 * Decides at a counted start whether to offer the rating pop-up and carries the offer through its
 * phases: hidden, dimming, shown. An offer that meets another pop-up re-invokes itself until the
 * way is free; otherwise the scene dims first, and the end of that tween shows the pop-up and
 * stops time. Both answer buttons work only in the shown phase and leave through HideRateUs, which
 * undoes what the offer changed. The skip count is static, so it carries over from one instance to
 * the next.
 */
#include "monetisation/RateUsScript.hpp"

#include "analytics/AnalyticsReporter.hpp"
#include "core/EnableDisableItems.hpp"
#include "core/ExitPopUp.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/PreferenceKeys.hpp"
#include "platform/Engine.hpp"
#include "platform/ui/UiTweens.hpp"

namespace {

constexpr float offerDelay = 1.55f;
constexpr float dimDuration = 0.5f;
// How often a waiting offer looks again whether the other pop-up has gone.
constexpr float retryDelay = 0.1f;
constexpr platform::Color dimmed{1, 1, 1, 0.5f};
constexpr platform::Color clear{1, 1, 1, 0};

}  // namespace

void RateUsScript::Start() {
    if (!isCounterBased) return;
    // From 2, the first start leaves 1, the second 0, and the third goes on to the offer. Here
    // only the Later button raises the count again, so an offer dropped for being offline is tried
    // anew at the next counted start.
    if (iterationCounter != 0) {
        --iterationCounter;
        return;
    }
    if (waitForFewMoments)
        invoke("ShowRateUsPopUp", offerDelay);
    else
        ShowRateUsPopUp();
}

bool RateUsScript::otherPopUpUp() const {
    return ExitPopUp::shownOn(exitPopUp) || GameManager::gamePaused ||
           platform::time().timeScale() == 0;
}

void RateUsScript::ShowRateUsPopUp() {
    if (phase_ != Phase::hidden || LoadingScene::sceneLeaving()) return;
    if (platform::prefs().getInt(PreferenceKeys::IsWeRated, 0) != 0 ||
        !platform::device().isInternetReachable())
        return;
    if (otherPopUpUp()) {
        // Game time: an offer behind a pop-up that stopped time comes once time runs again.
        if (!isInvoking("ShowRateUsPopUp")) invoke("ShowRateUsPopUp", retryDelay);
        return;
    }
    phase_ = Phase::dimming;
    blackTexture->raycastTarget = true;
    GameManager::gamePaused = true;
    EnableDisableItems::setSceneLocked(true);
    // The back key opens nothing over the prompt, also while it dims in.
    platform::setActive(exitPopUp, false);
    dim = platform::tween::color(*blackTexture, dimmed, dimDuration);
    dim.onComplete(*this, [](RateUsScript& rate) {
        // HideRateUs may have run while the scene was still dimming; the pop-up must then stay
        // down and time keep running.
        if (rate.phase_ != Phase::dimming) return;
        rate.phase_ = Phase::shown;
        rate.rateUsPopUp->setActive(true);
        platform::time().setTimeScale(0);
    });
}

void RateUsScript::RateUsButton() {
    if (phase_ != Phase::shown) return;
    // The press alone counts as rated, whether or not the store page opens.
    platform::prefs().setInt(PreferenceKeys::IsWeRated, 1);
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::RateUs,
                                   "RateUs Button Clicked From PopUp");
    (void)platform::device().openUrl(platform::storePageUrl(rateUsLink));
    HideRateUs();
}

void RateUsScript::WillRateUsLaterButton() {
    if (phase_ != Phase::shown) return;
    iterationCounter = afterHowMuchIteration;
    HideRateUs();
}

void RateUsScript::HideRateUs() {
    if (phase_ == Phase::hidden) return;
    // Time stopped only once the pop-up was shown.
    if (phase_ == Phase::shown) platform::time().setTimeScale(1);
    phase_ = Phase::hidden;
    dim.kill();
    blackTexture->raycastTarget = false;
    platform::tween::color(*blackTexture, clear, dimDuration);
    rateUsPopUp->setActive(false);
    EnableDisableItems::setSceneLocked(false);
    platform::setActive(exitPopUp, true);
    GameManager::gamePaused = false;
}
