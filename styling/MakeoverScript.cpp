/*
 * Turns button presses in the makeover scene into sprite changes on the girl's face and writes the
 * picks to the preferences on leaving. The shade, lens and lips handlers hand ItemChooser a
 * callback that changes the layer and returns it, so the chooser keeps the selection state in
 * itemSelected and previousIndex. NextButtonPressed later reads both by group position, which ties
 * the order of its tables to the chooser's group order.
 */
#include "styling/MakeoverScript.hpp"

#include "analytics/AnalyticsReporter.hpp"
#include "core/GameManager.hpp"
#include "core/PreferenceKeys.hpp"
#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/scene/SceneManager.hpp"
#include "styling/StylingLayers.hpp"

using platform::GameObject;
using namespace StylingLayers;

// The argument goes unused: the reported value is the scene manager's active scene name.
void MakeoverScript::OnSceneLoaded(std::string_view) {
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GameScene,
                                   platform::scenes().activeSceneName());
}

void MakeoverScript::Start() {
    chooser.start(*this, {});
}

void MakeoverScript::TickButtonPressed() {
    // The callback completes the task before it starts the NextScene routine; the returned flag
    // decides separately whether the girl's animator is switched on.
    const bool pressed = chooser.TickButtonPressed(*this, *face, [this] {
        TaskComplete();
        startCoroutine(NextScene());
    });
    if (pressed) SceneObjects::setAnimatorOn(*chooser.girl, true);
}

void MakeoverScript::CheekShadesButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        show(*cheekShades, cheekShadesSprite[std::size_t(index)]);
        return *cheekShades;
    });
}

void MakeoverScript::EyeShadesButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        show(*eyeShades, eyeShadesSprite[std::size_t(index)]);
        return *eyeShades;
    });
}

void MakeoverScript::LensButtonPressed(int index) {
    // The lens object gets no sprite itself: showLens puts the same one on its children 0 and 1,
    // while the chooser receives the parent.
    chooser.choose(index, [this, index]() -> GameObject& {
        showLens(*lens, lensSprite[std::size_t(index)]);
        return *lens;
    });
}

// The lips are always on: only the lipstick changes.
void MakeoverScript::LipsButtonPressed(int index) {
    chooser.choose(index, [this, index]() -> GameObject& {
        rendererOf(*lips).sprite = lipsSprite[std::size_t(index)];
        return *lips;
    });
}

void MakeoverScript::NextButtonPressed(int sceneNumber) {
    chooser.leave(*this, {nextButton}, sceneNumber, [this] {
        // Each flag before its index, in group order; a group without a pick keeps its index.
        const ObjectRef layers[groups] = {cheekShades, eyeShades, lens, lips};
        const char* indexKeys[groups] = {PreferenceKeys::cheekShadesIndex,
                                         PreferenceKeys::eyeShadesIndex, PreferenceKeys::lensIndex,
                                         PreferenceKeys::lipsIndex};
        for (std::size_t g = 0; g < groups; ++g) {
            // A group beyond the end of itemSelected counts as not picked. With picks in groups 0
            // and 3 the flags become 1, 0, 0, 1, and just the cheek shades and lips indexes are
            // written.
            const bool picked = g < chooser.itemSelected.size() && chooser.itemSelected[g];
            platform::prefs().setInt(PreferenceKeys::groupFlagKey(*layers[g]), picked ? 1 : 0);
            if (picked) platform::prefs().setInt(indexKeys[g], chooser.previousIndex[g]);
        }
        chooser.settingButton->setActive(false);
        if (GameManager* manager = GameManager::instance.get()) manager->ShowAdsOnScene();
    });
}

void MakeoverScript::validate(platform::FieldContext& ctx) const {
    chooser.validate(ctx, groups);
    const SpriteList* lists[groups] = {&cheekShadesSprite, &eyeShadesSprite, &lensSprite,
                                       &lipsSprite};
    const char* names[groups] = {"cheekShadesSprite", "eyeShadesSprite", "lensSprite",
                                 "lipsSprite"};
    for (std::size_t g = 0; g < groups; ++g) {
        // The handlers index their lists directly, so a list must cover its panel: 7 sprites for 8
        // items is an error, 9 are accepted. A null panel yields no error here.
        const std::string error = listShortFor(lists[g]->size(), chooser.panel(g));
        if (!error.empty()) {
            platform::FieldContext::Scope scope(ctx, std::string(".") + names[g]);
            ctx.error(error);
        }
    }
    // showLens dereferences the renderers of both children, so they must exist. An unset lens is
    // passed over here, as describeFace already marks the field required.
    if (lens && !hasTwoEyes(*lens)) {
        platform::FieldContext::Scope scope(ctx, ".lens");
        ctx.error("needs two children with a SpriteRenderer (the two eyes)");
    }
}
