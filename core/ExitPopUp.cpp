#include "core/ExitPopUp.hpp"

#include "core/SceneChecks.hpp"
#include "platform/Engine.hpp"
#include "platform/device/Device.hpp"

void ExitPopUp::Start() {
    ExitPopBg->setActive(false);
    blackTexture->setActive(false);
}

void ExitPopUp::Update() {
    // While the pop-up is up, a held key does nothing more.
    if (!platform::engine().input().backKeyHeld() || ExitPopBg->activeSelf()) return;
    platform::log().info("Exit Button Pressed");
    ExitPopBg->setActive(true);
    blackTexture->setActive(true);
    setListedShown(false);
}

void ExitPopUp::YesButton() {
    buttonAudioSource->PlayOneShot(buttonClickSound);
    platform::device().quit();
}

void ExitPopUp::NoButton() {
    buttonAudioSource->PlayOneShot(buttonClickSound);
    ExitPopBg->setActive(false);
    blackTexture->setActive(false);
    // Everything listed comes back, also what was hidden before the pop-up opened.
    setListedShown(true);
}

void ExitPopUp::setListedShown(bool shown) {
    for (const platform::Ref<platform::GameObject>& object : arrayOfButtonsToHide)
        if (object) object->setActive(shown);
}

void ExitPopUp::validate(platform::FieldContext& ctx) const {
    SceneChecks::requireSet(ctx, "ExitPopBg", ExitPopBg);
    SceneChecks::requireSet(ctx, "blackTexture", blackTexture);
    SceneChecks::requireSet(ctx, "buttonAudioSource", buttonAudioSource);
}
