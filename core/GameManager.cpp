/*
 * Counts calls up to maxSceneCounter, then checks the connection and starts over.
 */
#include "core/GameManager.hpp"

#include "platform/Engine.hpp"

void GameManager::ShowAdsOnScene() {
    if (sceneCounter == maxSceneCounter) {
        // When offline, this also clears a flag still pending from an earlier round.
        showAds = platform::device().isInternetReachable();
        sceneCounter = 0;
    } else {
        ++sceneCounter;
    }
}
