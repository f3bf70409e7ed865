/*
 * Runs the treatment as a chain of tasks, each with a tool that slides in, is used and slides
 * away. Update passes the pointer to the touch handlers, and each method ending in Done closes a
 * task. These chains are nested tween callbacks, so a step starts only when the movement before it
 * has finished. The last callback that brings in a tool clears stop, after the flags and lists for
 * that tool are ready. Between placing and removing the slices the clock takes over, and the
 * steamer's chain ends in the finale instead of another tool.
 */
#include "spa/SpaScript.hpp"

#include "analytics/AnalyticsReporter.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/device/Device.hpp"
#include "platform/render/Animator.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/tween/Tweens.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTweens.hpp"
#include "spa/SpaObjects.hpp"

using platform::GameObject;
using platform::Vec3;
using SceneObjects::setAnimatorOn;
using SceneObjects::setInteractable;
using namespace SpaObjects;

namespace {

constexpr float restingRowY = -3;   // the tool row
constexpr float belowScreenY = -8;  // where a finished tool waits
constexpr float girlY = -3.52f;     // the girl's place in front of the camera
constexpr float popUpDimAlpha = 160.0f / 255.0f;
constexpr float popUpPanelScale = 0.65f;
constexpr float finaleWait = 1;

// Adds to the end without clearing, so a list that should be offered afresh has to be empty before
// the call.
void append(SpaScript::ObjectList& to, const SpaScript::ObjectList& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void SpaScript::OnSceneLoaded(std::string_view) {
    // The name comes from the scene manager; the one passed in is ignored.
    AnalyticsReporter::EventReport(analyticsScenes::GamePlay, analyticsGameEvents::GameScene,
                                   platform::scenes().activeSceneName());
}

void SpaScript::Start() {
    stop = true;
    complete = false;
    startTimer = washFace = useShower = removeCucumber = tapCucumber = useSteamer = showOnce =
        false;
    // The minute hand carries on from its angle in the scene, and turnMinuteHand lowers this value
    // while the clock runs.
    z1 = minuteHand->transform().eulerAngles().z;
    timeCount = 30;
    minute = maxMinute;
    settingButton->setActive(false);
    // Copies are taken before play starts, so that soapDone can offer the same spots again for the
    // shower.
    append(tmpFoam, soapFoam);
    append(tmpDirt, dirt);
    append(tmpIndicator, indicator);
    const Vec3 at = girl->transform().position();
    // The girl keeps her x and takes half a second longer than a normal step; the pop-up opens
    // only after she has arrived.
    platform::tween::move(girl->transform(), {at.x, girlY, 0}, g() + 0.5f)
        .onComplete(*this, [](SpaScript& s) { s.PopUpOpen(); });
}

void SpaScript::PopUpOpen() {
    intro.open(*this, *popUp, popUpDimAlpha, popUpPanelScale, g());
}

void SpaScript::PopUpClose() {
    intro.close(*this, *popUp, g(), [this] {
        settingButton->setActive(true);
        // Passing the tool's own x makes it rise straight up into the row.
        bringIn(*pimpleRemover, pimpleRemover->transform().position().x)
            .onComplete(*this, [](SpaScript& s) {
                setAnimatorOn(*s.pimpleRemover, true);
                // The resting place is read after the arrival, because pimplesDone sends the
                // remover back here and not to previousPosition.
                s.pimpleRemoverPosition = s.pimpleRemover->transform().position();
                s.stop = false;
            });
    });
}

void SpaScript::Update() {
    // A paused game skips the touches, the cream painting and the clock hand alike.
    if (GameManager::gamePaused) return;
    const platform::Input& input = platform::engine().input();
    // At most one touch handler runs in a frame: a press comes before a release, and a release
    // before a hold.
    if (input.pointerPressed())
        OnTouchBegin();
    else if (input.pointerReleased())
        OnTouchEnded();
    else if (input.pointerHeld())
        OnTouchMoved();
    if (putCream) paintCream();
    if (startTimer) turnMinuteHand();
}

// Like the three helpers below, this does nothing when no sound manager exists, so callers need no
// check.
void SpaScript::playEffect(const platform::AudioClip& clip) const {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(clip);
}

void SpaScript::playClick() const {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(sound->buttonClick);
}

void SpaScript::playLoop(const platform::AudioClip& clip) const {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayLoop(clip);
}

void SpaScript::stopLoop() const {
    if (SoundManager* sound = SoundManager::instance.get()) sound->StopLoop();
}

void SpaScript::celebrateSpot(Vec3 where) {
    completePS->transform().setPosition(where);
    completePS->Play();
    playEffect(completeSound);
}

void SpaScript::celebrateTask() {
    // The effect is moved before it plays, so it starts at the face's current place.
    taskCompletePS->transform().setPosition(face->transform().position());
    taskCompletePS->Play();
    playEffect(taskCompleteSound);
}

// previousPosition is one field shared by the tools, so it must hold this tool's place when the
// call is made. The tween is returned for the caller to chain the next step on.
platform::Tween SpaScript::returnTool(GameObject& tool) {
    return platform::tween::move(tool.transform(), previousPosition, g());
}

// Resets the layer of the active renderers, then drops the tool at its own x. Because x is kept, a
// tool can later be brought back to the same column.
platform::Tween SpaScript::sendAway(GameObject& tool) {
    setLayer(tool, defaultLayer, false);
    return platform::tween::move(tool.transform(), {tool.transform().position().x, belowScreenY, 0},
                                 g());
}

platform::Tween SpaScript::bringIn(GameObject& tool, float x) {
    return platform::tween::move(tool.transform(), {x, restingRowY, 0}, g());
}

// Task 1 done: the remover goes home, then away, and the soap comes in.
void SpaScript::pimplesDone() {
    GameObject& remover = *pimpleRemover;
    // The field is emptied at once, while the tool is still moving; the reference captured below
    // keeps it reachable for the rest of the chain.
    pimpleRemover = nullptr;
    platform::tween::move(remover.transform(), pimpleRemoverPosition, g())
        .onComplete(*this, [remover = ObjectRef(remover)](SpaScript& s) {
            s.celebrateTask();
            s.sendAway(*remover).onComplete(s, [](SpaScript& s) {
                s.bringIn(*s.soap, s.soap->transform().position().x)
                    .onComplete(s, [](SpaScript& s) {
                        // The other tools switch their hint on when they arrive; the soap's would
                        // fight the scrubbing.
                        setAnimatorOn(*s.soap, false);
                        s.stop = false;
                    });
            });
        });
}

// Task 2 done: the soap goes, the shower comes in and the spots are offered again for rinsing.
void SpaScript::soapDone() {
    selectedItem = nullptr;
    returnTool(*soap).onComplete(*this, [](SpaScript& s) {
        s.celebrateTask();
        s.sendAway(*s.soap).onComplete(s, [](SpaScript& s) {
            // Emptied only now, because the earlier steps reach the soap through this field.
            s.soap = nullptr;
            s.bringIn(*s.shower, s.shower->transform().position().x)
                .onComplete(s, [](SpaScript& s) {
                    // The three lists are refilled from the copies made in Start, before useShower
                    // and stop open the rinsing. Their entries belong together by index, so they
                    // must be refilled together.
                    append(s.dirt, s.tmpDirt);
                    append(s.soapFoam, s.tmpFoam);
                    append(s.indicator, s.tmpIndicator);
                    setAnimatorOn(*s.shower, true);
                    s.useShower = true;
                    s.stop = false;
                });
        });
    });
}

// Task 3 done: the shower goes and the cream button comes in where the shower was.
void SpaScript::rinseDone() {
    selectedItem = nullptr;
    // Sound, spray and shower mode end before the tool starts its way back.
    stopLoop();
    showerPS->Stop();
    useShower = false;
    returnTool(*shower).onComplete(*this, [](SpaScript& s) {
        s.celebrateTask();
        s.sendAway(*s.shower).onComplete(s, [](SpaScript& s) {
            // The shower's x still marks its column, since sendAway changed only the height. Its
            // field stays set because the shower returns in slicesOffDone.
            s.bringIn(*s.faceCreamButton, s.shower->transform().position().x)
                .onComplete(s, [](SpaScript& s) { s.stop = false; });
        });
    });
}

// Task 4 done: the cream button drops away and the cucumber slices come in.
void SpaScript::creamDone() {
    faceIndicator->setActive(false);
    celebrateTask();
    GameObject& button = *faceCreamButton;
    // Moves by hand instead of through sendAway: the button goes lower than belowScreenY and its
    // layer is left alone.
    platform::tween::move(button.transform(), {button.transform().position().x, -10, 0}, g())
        .onComplete(*this, [](SpaScript& s) {
            s.faceCreamButton = nullptr;
            s.bringIn(*s.cucumber, s.shower->transform().position().x)
                .onComplete(s, [](SpaScript& s) {
                    platform::Transform& holder = s.cucumber->transform();
                    // Slices are collected first and detached in a second loop, since detaching
                    // here would shift the indices. With slices A, B and C, removing A at index 0
                    // would put C at index 1 and skip B. The second list is kept for slicesOnDone
                    // to refill from.
                    for (std::size_t i = 0; i < holder.childCount(); ++i) {
                        GameObject& slice = holder.child(i)->gameObject();
                        s.tmpCucumber.emplace_back(slice);
                        s.backUpCucumber.emplace_back(slice);
                        setAnimatorOn(slice, true);
                    }
                    for (const ObjectRef& slice : s.tmpCucumber)
                        slice->transform().setParent(nullptr, true);
                    s.tapCucumber = true;
                    s.stop = false;
                });
        });
}

// Task 5 done: every slice is offered again for the removal once the clock is over.
void SpaScript::slicesOnDone() {
    // Taps stay off while the clock runs, until slicesReady turns them on again.
    tapCucumber = false;
    append(tmpCucumber, backUpCucumber);
    // The method is found by its name, so renaming NextItem means changing this string too.
    invoke("NextItem", 1.0f);
}

// The clock is over: the slices can be tapped off.
void SpaScript::slicesReady() {
    // Reached through clockGone whether the clock rang or was skipped. removeCucumber tells this
    // round of taps from the placing round, in which tapCucumber alone was set.
    removeCucumber = true;
    tapCucumber = true;
    for (const ObjectRef& slice : tmpCucumber) {
        setAnimatorOn(*slice, true);
        // The animator is optional; a slice without one can still be tapped off.
        if (auto* animator = slice->getComponent<platform::Animator>())
            animator->Play("itemNewAnimation");
    }
    stop = false;
}

// Task 7 done: the shower comes back to wash the cream off.
void SpaScript::slicesOffDone() {
    tapCucumber = false;
    removeCucumber = false;
    celebrateTask();
    bringIn(*shower, shower->transform().position().x).onComplete(*this, [](SpaScript& s) {
        s.faceIndicator->setActive(true);
        setAnimatorOn(*s.shower, true);
        // Marks the shower's second use, as the first rinse set only useShower. Both flags wait
        // for the shower to arrive, so washing can't begin while it is still moving in.
        s.washFace = true;
        s.useShower = true;
        s.stop = false;
    });
}

// Task 8 done: the face is wet, the shower goes and the steamer comes in.
void SpaScript::washDone() {
    faceIndicator->setActive(false);
    celebrateTask();
    showerPS->Stop();
    stopLoop();
    // The droplets started here are stopped in steamDone.
    waterDropletPS->Play();
    useShower = false;
    selectedItem = nullptr;
    returnTool(*shower).onComplete(*this, [](SpaScript& s) {
        s.sendAway(*s.shower).onComplete(s, [](SpaScript& s) {
            s.bringIn(*s.steamer, s.steamer->transform().position().x)
                .onComplete(s, [](SpaScript& s) {
                    setAnimatorOn(*s.steamer, true);
                    s.useSteamer = true;
                    s.stop = false;
                });
        });
    });
}

// Task 9 done: the steamer goes and the girl celebrates.
void SpaScript::steamDone() {
    // Fills the bar completely, whatever fraction it had reached.
    barImage->getComponent<platform::Image>()->setFillAmount(1);
    waterDropletPS->Stop();
    stopLoop();
    faceIndicator->setActive(false);
    celebrateTask();
    selectedItem = nullptr;
    useSteamer = false;
    playEffect(switchOffSound);
    steamPS->Stop();
    // Child 0 carries the switch picture, and validate requires its renderer. switchSprite needs
    // at least two entries for this index.
    spriteOf(childOf(*steamer, 0)).sprite = switchSprite[1];
    returnTool(*steamer).onComplete(*this, [](SpaScript& s) {
        s.sendAway(*s.steamer).onComplete(s, [](SpaScript& s) {
            // No tool follows, so this chain leaves stop as it is and goes on to the finale.
            s.TaskComplete();
            setAnimatorOn(*s.girl, true);
            s.startCoroutine(s.FinishScene());
        });
    });
}

void SpaScript::TaskComplete() {
    playEffect(endSound);
    endPS->Play();
    if (!GameManager::disableVibration) platform::device().vibrate();
}

platform::Routine SpaScript::FinishScene() {
    co_await platform::waitSeconds(finaleWait);
    nextButton->setActive(true);
    setAnimatorOn(*nextButton, true);
    // The button takes presses only once it has grown to full size.
    platform::tween::scale(nextButton->transform(), 1.0f, g()).onComplete(*this, [](SpaScript& s) {
        setInteractable(*s.nextButton, true);
    });
}

void SpaScript::NextButtonPressed(int sceneNumber) {
    LoadingScene::beginLeaving();
    settingButton->setActive(false);
    if (GameManager* manager = GameManager::instance.get()) manager->ShowAdsOnScene();
    // The animator is switched off before the scale is written, so it can't overwrite it. Setting
    // the scale to 1 makes the shrinking start from full size wherever the animation had got to.
    setAnimatorOn(*nextButton, false);
    nextButton->transform().setLocalScale({1, 1, 1});
    // Disabled before the shrinking starts, so a second tap can't begin leaving again.
    setInteractable(*nextButton, false);
    platform::tween::scale(nextButton->transform(), 0.0f, g())
        .onComplete(*this, [sceneNumber](SpaScript& s) {
            s.nextButton->setActive(false);
            // The coroutine belongs to this script and not to the button, so hiding the button
            // doesn't end it.
            s.startCoroutine(s.GoToNextScene(sceneNumber));
        });
}

platform::Routine SpaScript::GoToNextScene(int number) {
    // Hands over the other routine directly; with no co_await here, this is a plain function and
    // adds no step of its own.
    return sceneLeavingSequence(number);
}

namespace {

using platform::FieldContext;

void fail(FieldContext& ctx, const std::string& field, const std::string& what) {
    // The scope adds the field name to the path for this one error and takes it off again when the
    // function returns.
    FieldContext::Scope scope(ctx, "." + field);
    ctx.error(what);
}

// Child `index` of the object must exist and carry a `C`.
template <class C>
void requireChildWith(FieldContext& ctx, const char* field, const SpaScript::ObjectRef& object,
                      std::size_t index, const char* what) {
    // An unset object is skipped here, as that is a matter for the field's own rules.
    if (!object) return;
    const GameObject* child = object->child(index);
    // A missing child and a child without the component give the same message.
    if (!child || !child->getComponent<C>())
        fail(ctx, field,
             "child " + std::to_string(index) + " of \"" + object->name() + "\" needs " + what);
}

}  // namespace

// The children the tools and the pop-up are found by, and the rules across fields; each field's
// own rules are given where it is described.
void SpaScript::validate(FieldContext& ctx) const {
    // The play code dereferences these children without testing them, as steamDone does with the
    // steamer's first child, so a new use of a child by index needs its check here.
    requireChildWith<platform::Collider2D>(ctx, "face", face, 0, "a 2D collider");
    requireChildWith<platform::Collider2D>(ctx, "pimpleRemover", pimpleRemover, 0, "a 2D collider");
    requireChildWith<platform::Collider2D>(ctx, "shower", shower, 0, "a 2D collider");
    requireChildWith<platform::SpriteRenderer>(ctx, "steamer", steamer, 0, "a SpriteRenderer");
    requireChildWith<platform::Collider2D>(ctx, "steamer", steamer, 1, "a 2D collider");
    requireChildWith<platform::SpriteRenderer>(ctx, "faceCreamButton", faceCreamButton, 0,
                                               "a SpriteRenderer");
    requireChildWith<platform::Image>(ctx, "popUp", popUp, 0, "an Image");
    if (popUp && popUp->childCount() < 2) fail(ctx, "popUp", "needs a second child (the panel)");

    // The lists are matched by index. The message gives the lengths in the order named, so 5 dirt
    // spots, 5 foams and 4 indicators end it with (5, 5, 4).
    if (soapFoam.size() != dirt.size() || indicator.size() != dirt.size())
        fail(ctx, "dirt",
             "dirt, soapFoam and indicator need the same length (" + std::to_string(dirt.size()) +
                 ", " + std::to_string(soapFoam.size()) + ", " + std::to_string(indicator.size()) +
                 ")");
    if (cucumber) {
        const std::size_t slices = cucumber->childCount();
        if (slices == 0) fail(ctx, "cucumber", "needs at least one slice as a child");
        // Spare areas are accepted: for 3 slices, 2 areas are an error and 4 are not.
        if (cucumberArea.size() < slices)
            fail(ctx, "cucumberArea",
                 "needs an area for each of the " + std::to_string(slices) + " slices");
        // Slices are looked up under their holder, which works only before creamDone detaches
        // them.
        for (std::size_t i = 0; i < slices; ++i) {
            const GameObject& slice = *cucumber->child(i);
            if (!slice.getComponent<platform::Collider2D>())
                fail(ctx, "cucumber", "needs a 2D collider on \"" + slice.name() + "\"");
            if (!slice.getComponent<platform::SpriteRenderer>())
                fail(ctx, "cucumber", "needs a SpriteRenderer on \"" + slice.name() + "\"");
        }
    }
    // Equal limits pass, leaving a range of a single x.
    if (minX > maxX) fail(ctx, "minX", "must not be greater than maxX");
}
