/*
 * Takes the pop-up through its phases with a pair of tweens each way, one for the backdrop's alpha
 * and one for the panel's scale. The scale tween's completion moves the phase on, to open after
 * growing and to hidden after shrinking. Both completions capture `this`, so the IntroPopUp must
 * still exist when they run.
 */
#include "core/IntroPopUp.hpp"

#include <vector>

#include "platform/Engine.hpp"
#include "platform/tween/Tweens.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/UiTweens.hpp"

namespace {

// Every button of the panel, also those hidden at the moment.
void setButtonsLive(platform::GameObject& panel, bool live) {
    std::vector<platform::Button*> buttons;
    panel.getComponentsInChildren(buttons, true);
    for (platform::Button* button : buttons) button->interactable = live;
}

platform::GameObject& panelOf(platform::GameObject& popUp) {
    return *popUp.child(1);
}

platform::Image& backdropOf(platform::GameObject& popUp) {
    return *popUp.child(0)->getComponent<platform::Image>();
}

}  // namespace

void IntroPopUp::open(platform::Component& owner, platform::GameObject& popUp, float dimAlpha,
                      float panelScale, float duration) {
    phase_ = Phase::opening;
    // Undoes the switch-off left by an earlier close, so a pop-up opened again can be pressed.
    setButtonsLive(panelOf(popUp), true);
    dimming = platform::tween::alpha(backdropOf(popUp), dimAlpha, duration);
    growing = platform::tween::scale(panelOf(popUp).transform(), panelScale, duration)
                  .onComplete(owner, [this](auto&) {
                      // Once close has begun the phase is closing, and time must not stop behind a
                      // pop-up on its way out.
                      if (phase_ != Phase::opening) return;
                      phase_ = Phase::open;
                      platform::time().setTimeScale(0);
                  });
}

bool IntroPopUp::close(platform::Component& owner, platform::GameObject& popUp, float duration,
                       std::function<void()> closed) {
    if (phase_ != Phase::opening && phase_ != Phase::open) return false;
    phase_ = Phase::closing;
    // After a close in mid-growth the opening tweens would otherwise work against the two started
    // below on the same alpha and scale.
    dimming.kill();
    growing.kill();
    setButtonsLive(panelOf(popUp), false);
    platform::time().setTimeScale(1);
    platform::tween::alpha(backdropOf(popUp), 0, duration);
    platform::tween::scale(panelOf(popUp).transform(), 0.0f, duration)
        .onComplete(owner, [this, closed = std::move(closed)](auto&) {
            // Set before the callback, so that `closed` may open the pop-up again without its new
            // phase being overwritten.
            phase_ = Phase::hidden;
            if (closed) closed();
        });
    return true;
}
