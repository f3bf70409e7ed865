// The clock that times the cucumber slices: it comes down, ticks from M:30 to 0:00 with its
// minute hand turning, offers a skip button from S = 20 on, then rings and rises away.
#include <string>

#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/render/Animator.hpp"
#include "platform/tween/Tweens.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTweens.hpp"
#include "spa/SpaObjects.hpp"
#include "spa/SpaScript.hpp"

using platform::GameObject;
using SceneObjects::setInteractable;
using SpaObjects::g;

namespace {

constexpr float clockDownY = 3;
constexpr float clockAwayY = 8;
constexpr int skipOfferedAt = 20;
constexpr float ringWait = 1.5f;

platform::Text& textOf(GameObject& timer) {
    return *timer.getComponent<platform::Text>();
}

}  // namespace

// M:S, with the seconds padded to two digits where `padded` asks for it.
void SpaScript::setTimerText(bool padded) {
    textOf(*timer).text =
        std::to_string(minute) + (padded ? ":0" : ":") + std::to_string(timeCount);
}

void SpaScript::NextItem() {
    celebrateTask();
    const platform::Vec3 at = clock->transform().position();
    platform::tween::move(clock->transform(), {at.x, clockDownY, 0}, g())
        .onComplete(*this, [](SpaScript& s) {
            s.setTimerText(false);
            platform::tween::alpha(textOf(*s.timer), 1, g()).onComplete(s, [](SpaScript& s) {
                s.startCoroutine(s.InitiateTimer());
            });
        });
}

platform::Routine SpaScript::InitiateTimer() {
    co_await platform::waitSeconds(timerSpeed);
    // The minute is taken off at the first tick: M:30 is followed by (M-1):29.
    if (minute != 0) --minute;
    startTimer = true;
    --timeCount;
    setTimerText(false);
    playEffect(tickSound);
    startCoroutine(StartTimer());
}

platform::Routine SpaScript::StartTimer() {
    co_await platform::waitSeconds(timerSpeed);
    --timeCount;
    playEffect(tickSound);
    if (timeCount > 9) {
        setTimerText(false);
        if (timeCount == skipOfferedAt) {
            skipButton->setActive(true);
            // A skip pressed while it grows has already ended the clock.
            platform::tween::scale(skipButton->transform(), 1.0f, g())
                .onComplete(*this, [](SpaScript& s) {
                    if (s.startTimer) setInteractable(*s.skipButton, true);
                });
        }
        startCoroutine(StartTimer());
        co_return;
    }
    setTimerText(true);
    if (timeCount != 0) {
        startCoroutine(StartTimer());
        co_return;
    }
    if (minute != 0) {
        // Shows M:00 until the next tick, which shows (M-1):59.
        --minute;
        timeCount = 60;
        startCoroutine(StartTimer());
        co_return;
    }

    startTimer = false;
    celebrateTask();
    setInteractable(*skipButton, false);
    platform::tween::scale(skipButton->transform(), 0.0f, g()).onComplete(*this, [](SpaScript& s) {
        s.skipButton->setActive(false);
    });
    playEffect(ringSound);
    auto* ring = clock->getComponent<platform::Animator>();
    ring->Play("clockAnimation");
    co_await platform::waitSeconds(ringWait);
    ring->Rebind();
    clockGone(false);
}

void SpaScript::SkipButtonPressed() {
    // One press ends the clock; a second one (or one after it has rung) finds it stopped.
    if (!startTimer) return;
    stopAllCoroutines();
    startTimer = false;
    setInteractable(*skipButton, false);
    platform::tween::scale(skipButton->transform(), 0.0f, g()).onComplete(*this, [](SpaScript& s) {
        s.skipButton->setActive(false);
        s.clockGone(true);
    });
}

// The digits fade and the clock rises away; then the slices can be tapped off. A skipped clock
// celebrates only once it has gone.
void SpaScript::clockGone(bool celebrate) {
    platform::tween::alpha(textOf(*timer), 0, g());
    const platform::Vec3 at = clock->transform().position();
    platform::tween::move(clock->transform(), {at.x, clockAwayY, 0}, g())
        .onComplete(*this, [celebrate](SpaScript& s) {
            if (celebrate) s.celebrateTask();
            s.slicesReady();
        });
}

void SpaScript::turnMinuteHand() {
    minuteHand->transform().setEulerAngles({0, 0, z1});
    z1 -= minuteHandSpeed * platform::time().deltaTime();
}
