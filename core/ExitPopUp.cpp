/*
 * Opens the confirmation when the back key is held and takes it down again on No. The active flag
 * of ExitPopBg is itself the open or closed state: Update tests it, Start and NoButton clear it.
 * Opening gathers in alreadyHidden the indices that NoButton needs to restore the listed objects,
 * so hideListed has to run before restoreListed.
 */
#include "core/ExitPopUp.hpp"

#include "core/LoadingScene.hpp"
#include "core/SceneObjects.hpp"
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

bool ExitPopUp::shownOn(const platform::Ref<platform::GameObject>& object) {
    const auto* popUp = object ? object->getComponent<ExitPopUp>() : nullptr;
    return popUp && popUp->isShown();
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
    // Cleared on opening, as restoreListed leaves the old indices in place.
    alreadyHidden.clear();
    SceneObjects::hideAll(arrayOfButtonsToHide, alreadyHidden);
}

void ExitPopUp::restoreListed() {
    SceneObjects::showAllBut(arrayOfButtonsToHide, alreadyHidden);
}
