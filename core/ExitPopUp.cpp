#include "core/ExitPopUp.hpp"

#include "core/LoadingScene.hpp"
#include "platform/Engine.hpp"
#include "platform/device/Device.hpp"

void ExitPopUp::Start() {
    ExitPopBg->setActive(false);
    blackTexture->setActive(false);
}

void ExitPopUp::Update() {
    // While the pop-up is up, a held key does nothing more; nor does it once the scene has
    // begun to leave.
    if (!platform::engine().input().backKeyHeld() || ExitPopBg->activeSelf() ||
        LoadingScene::sceneLeaving())
        return;
    platform::log().info("Exit Button Pressed");
    ExitPopBg->setActive(true);
    blackTexture->setActive(true);
    hideListed();
}

void ExitPopUp::YesButton() {
    buttonAudioSource->PlayOneShot(buttonClickSound);
    platform::device().quit();
}

void ExitPopUp::NoButton() {
    buttonAudioSource->PlayOneShot(buttonClickSound);
    ExitPopBg->setActive(false);
    blackTexture->setActive(false);
    restoreListed();
}

void ExitPopUp::hideListed() {
    hidByPopUp.assign(arrayOfButtonsToHide.size(), false);
    for (std::size_t i = 0; i < arrayOfButtonsToHide.size(); ++i) {
        platform::GameObject* object = arrayOfButtonsToHide[i].get();
        if (!object || !object->activeSelf()) continue;
        hidByPopUp[i] = true;
        object->setActive(false);
    }
}

void ExitPopUp::restoreListed() {
    for (std::size_t i = 0; i < hidByPopUp.size(); ++i)
        if (hidByPopUp[i]) platform::setActive(arrayOfButtonsToHide[i], true);
    hidByPopUp.clear();
}
