/*
 * Hands the core's component types to a registry and puts the core's static state back to its
 * start values. Both functions are lists kept by hand: a new component type has to be added to the
 * first and a new run-wide static to the second, with the same value as its initialiser in the
 * header.
 */
#include "core/CoreTypes.hpp"

#include "core/EnableDisableItems.hpp"
#include "core/ExitPopUp.hpp"
#include "core/EyeScript.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/MainMenuScript.hpp"
#include "core/ScreenFader.hpp"
#include "platform/scene/ComponentRegistry.hpp"

void registerCoreTypes(platform::ComponentRegistry& registry) {
    registry.add<GameManager>();
    registry.add<LoadingScene>();
    registry.add<ScreenFader>();
    registry.add<MainMenuScript>();
    registry.add<ExitPopUp>();
    registry.add<EnableDisableItems>();
    registry.add<EyeScript>();
}

void resetCoreState() {
    GameManager::instance.reset();
    GameManager::sceneCounter = 0;
    GameManager::maxSceneCounter = 2;
    GameManager::gameSpeed = 0.5f;
    GameManager::bgMusicVolume = GameManager::musicValue = GameManager::soundValue = 1.0f;
    GameManager::showAds = GameManager::showAdsOnHome = GameManager::mobAdsInitialized = false;
    GameManager::gamePaused = GameManager::isBannerHide = GameManager::disableVibration = false;
    GameManager::showPopUp = GameManager::musicState = GameManager::soundState = true;
    // Clears the stored scene number and the leaving flag; the calls in LoadingScene::ads stay
    // filled in.
    LoadingScene::resetRunState();
    ScreenFader::instance.reset();
    MainMenuScript::bgMusic.reset();
    EnableDisableItems::instance.reset();
}
