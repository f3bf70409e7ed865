/*
 * Slides the girl in at the start and answers each press with a chime, a bounce and a timed
 * message.
 */
#include "app/SampleScript.hpp"

#include "platform/tween/Tweens.hpp"

namespace app {

using namespace platform;

void SampleScript::Start() {
    // She starts below the floor and rises into place.
    const Vec3 home = girl->position();
    girl->setPosition(home - Vec3{0, 6, 0});
    tween::move(*girl, home, 0.8f);
}

void SampleScript::OnSparkleButton() {
    ++sparkles;
    // Stays off until ShowMessage ends, so presses can't overlap their bounces and messages.
    sparkleButton->interactable = false;
    if (sound) sound->PlayOneShot(chime);
    tween::scale(*girl, 1.15f, 0.2f).onComplete([this] { tween::scale(*girl, 1.0f, 0.3f); });
    startCoroutine(ShowMessage());
}

Routine SampleScript::ShowMessage() {
    status->text = "Sparkling!";
    co_await waitSeconds(1.0f);
    status->text = "Tap Sparkle again";
    sparkleButton->interactable = true;
}

}  // namespace app
