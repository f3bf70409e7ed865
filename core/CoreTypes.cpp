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
