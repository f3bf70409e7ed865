/*
 * Drives the dress-up scene by supplying the shared chooser with what is special to it: the saved
 * face to restore, the change each pick makes and what follows the tick. Item presses go through
 * the chooser's choose, which checks the index and then calls back here to change a sprite or swap
 * a dress. The callbacks run before the chooser records the new pick, so they can still read the
 * old one. Sprite and dress lists are indexed by item position and must cover their panel's items,
 * which validate checks.
 */
#include "styling/DressUpScript.hpp"

#include "analytics/AnalyticsReporter.hpp"
#include "core/GameManager.hpp"
#include "core/PreferenceKeys.hpp"
#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/tween/Tweens.hpp"
#include "styling/StylingLayers.hpp"

using platform::GameObject;
using namespace StylingLayers;

namespace {

// A key that was never saved reads 0, so a missing flag counts as off and a missing index as the
// first entry.
int savedInt(const std::string& key) {
    return platform::prefs().getInt(key, 0);
}

// The entry a saved index names; the first one for an index the list does not have (a save
// from a makeover with more items).
const platform::Sprite& entry(const std::vector<platform::Sprite>& list, int index) {
    // The sign is tested before the cast, since -1 as a size_t would be huge. The list itself must
    // hold at least one entry: list[0] is the fallback.
    return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)] : list[0];
}

}  // namespace

// Reports the name of the active scene, not the argument passed in.
void DressUpScript::OnSceneLoaded(std::string_view) {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GameScene,
                                   platform::scenes().activeSceneName());
}

// The chooser runs CustomizeGirl before it starts the girl's walk, so she enters with her saved
// face already on.
void DressUpScript::Start() {
    chooser.start(*this, [this] { CustomizeGirl(); });
}

// The face the makeover saved: a layer whose flag does not read 1 stays off, and the lips fall
// back to the first lipstick.
void DressUpScript::CustomizeGirl() {
    using namespace PreferenceKeys;
    if (savedInt(groupFlagKey(*cheekShades)) == 1)
        show(*cheekShades, entry(cheekShadesSprite, savedInt(cheekShadesIndex)));
    else
        rendererOf(*cheekShades).setEnabled(false);
    if (savedInt(groupFlagKey(*eyeShades)) == 1)
        show(*eyeShades, entry(eyeShadesSprite, savedInt(eyeShadesIndex)));
    else
        rendererOf(*eyeShades).setEnabled(false);
    if (savedInt(groupFlagKey(*lens)) == 1)
        showLens(*lens, entry(lensSprite, savedInt(lensIndex)));
    else
        hideLens(*lens);
    // Unlike the other layers, the lips are not switched off here; without a flag of 1 they show
    // lipsSprite[0].
    rendererOf(*lips).sprite =
        savedInt(groupFlagKey(*lips)) == 1 ? entry(lipsSprite, savedInt(lipsIndex)) : lipsSprite[0];
}

// The callback runs once the item area has slid out, and not at all when the chooser refuses the
// press. The camera button then grows from zero and goes live only at full size.
void DressUpScript::TickButtonPressed() {
    chooser.TickButtonPressed(*this, *chooser.girl, [this] {
        cameraButton->setActive(true);
        cameraButton->transform().setLocalScale({0, 0, 1});
        platform::tween::scale(cameraButton->transform(), 1.0f, GameManager::gameSpeed)
            .onComplete(*this, [](DressUpScript& s) {
                SceneObjects::setInteractable(*s.cameraButton, true);
                SceneObjects::setAnimatorOn(*s.cameraButton, true);
            });
    });
}

// The index needs no check here: the chooser ignores a position outside the shown panel before it
// runs the callback.
void DressUpScript::CrownButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        show(*crown, crownSprite[std::size_t(index)]);
        return *crown;
    });
}

// One dress at a time: the one on now comes off (before the first pick, dress[0]).
void DressUpScript::DressButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        const auto group = std::size_t(chooser.currentIndex);
        // previousIndex still holds the old pick at this point. With dress 0 on and item 2
        // pressed, dress[0] goes off and dress[2] on. Switching off first also matters when both
        // indices are equal: the reverse order would leave her without a dress.
        dress[std::size_t(chooser.previousIndex[group])]->setActive(false);
        dress[std::size_t(index)]->setActive(true);
        return *dress[std::size_t(index)];
    });
}

void DressUpScript::EaringsButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        show(*earings, earingsSprite[std::size_t(index)]);
        return *earings;
    });
}

void DressUpScript::NecklaceButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        show(*necklace, necklaceSprite[std::size_t(index)]);
        return *necklace;
    });
}

// The callback runs after the scene is marked as leaving, so a second press cannot ask for ads
// again. Without a GameManager the ads are skipped and the scene still leaves.
void DressUpScript::FinalButtonPressed(int sceneNumber) {
    chooser.leave(*this, {homeButton, replayButton}, sceneNumber, [this] {
        if (GameManager* manager = GameManager::instance.get()) manager->ShowAdsOnScene();
        chooser.settingButton->setActive(false);
    });
}

namespace {

// The operation the item buttons of a panel are bound to: it names the panel's group, since the
// dress-up groups may come in any order.
std::string_view handlerOf(const GameObject& panel) {
    // The first button of the first item stands for the whole panel; a panel without an item,
    // button or bound operation gives an empty name, which matches no list.
    const GameObject* item = panel.child(0);
    const auto* button = item ? item->getComponent<platform::Button>() : nullptr;
    return button && !button->onClick.empty() ? std::string_view(button->onClick[0].operation)
                                              : std::string_view();
}

}  // namespace

void DressUpScript::validate(platform::FieldContext& ctx) const {
    chooser.validate(ctx, groups);
    const struct {
        std::string_view handler;
        const char* field;
        std::size_t size;
    } lists[] = {{"CrownButtonPressed", "crownSprite", crownSprite.size()},
                 {"DressButtonPressed", "dress", dress.size()},
                 {"EaringsButtonPressed", "earingsSprite", earingsSprite.size()},
                 {"NecklaceButtonPressed", "necklaceSprite", necklaceSprite.size()}};
    for (std::size_t g = 0; g < chooser.panelCount(); ++g) {
        const GameObject& p = *chooser.panel(g);
        for (const auto& list : lists) {
            // Panels are matched by handler, so a list is measured against the panel that indexes
            // it, wherever that panel stands. The scope puts the list's field name on the error.
            if (handlerOf(p) != list.handler) continue;
            const std::string error = listShortFor(list.size, &p);
            if (error.empty()) continue;
            platform::FieldContext::Scope scope(ctx, std::string(".") + list.field);
            ctx.error(error);
        }
    }
    if (lens && !hasTwoEyes(*lens)) {
        platform::FieldContext::Scope scope(ctx, ".lens");
        ctx.error("needs two children with a SpriteRenderer (the two eyes)");
    }
}
