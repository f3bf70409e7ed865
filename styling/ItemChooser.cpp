/*
 * Moves a styling scene from the girl's entrance, through group and item picking, to the tick and
 * the departure. A group press sets the switching flag and freezes the buttons; tween callbacks
 * and a scrolling coroutine then carry the switch on until settle clears the flag and counts the
 * group as seen. Group buttons, item panels and the per-group lists share one index, and
 * currentIndex must name the shown panel before settling or a pick. When the groups have all
 * settled, the tick grows in, and its press hands control back to the scene controller through a
 * callback.
 */
#include "styling/ItemChooser.hpp"

#include <algorithm>
#include <string>

#include "audio/SoundManager.hpp"
#include "core/GameManager.hpp"
#include "core/LoadingScene.hpp"
#include "core/PreferenceKeys.hpp"
#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/device/Device.hpp"
#include "platform/tween/Tweens.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Scrollbar.hpp"

using platform::GameObject;
using platform::Vec3;
using SceneObjects::setAnimatorOn;
using SceneObjects::setInteractable;

namespace {

// Slides come in pairs of opposite sign: a later switch moves the item area +350 and then -350,
// which brings it back to where it stood.
constexpr float slideDistance = 350;  // how far the column and the item area travel
constexpr float popUpDimAlpha = 160.0f / 255.0f;
constexpr float popUpPanelScale = 0.65f;
constexpr float showcaseStepWait = 0.01f;
constexpr float showcaseStep = 0.1f;
constexpr float exitButtonsWait = 1;

float g() {
    return GameManager::gameSpeed;
}

// The scale is reset after the animator is off, so a button stopped in the middle of a pulse does
// not keep an odd size.
void freeze(GameObject& button) {
    setInteractable(button, false);
    setAnimatorOn(button, false);
    button.transform().setLocalScale({1, 1, 1});
}

void makeLive(GameObject& button) {
    setInteractable(button, true);
    setAnimatorOn(button, true);
}

// The target is worked out from the position at the moment of the call, so a slide begun while
// another is still moving the object would end somewhere else. The z position becomes 0.
platform::Tween slideBy(GameObject& object, float dx) {
    const Vec3 at = object.transform().localPosition();
    return platform::tween::moveLocal(object.transform(), {at.x + dx, at.y, 0}, g());
}

void playEffect(const platform::AudioClip& clip) {
    if (SoundManager* sound = SoundManager::instance.get()) sound->PlayEffect(clip);
}

// The layout relied on throughout: child 0 of the item area is the scroll view, whose child 0
// holds the item panels and whose child 2 is the scroll bar.
GameObject* scrollViewOf(const GameObject& itemArea) {
    return itemArea.child(0);
}

platform::Scrollbar* scrollBarOf(const GameObject& itemArea) {
    GameObject* view = scrollViewOf(itemArea);
    GameObject* bar = view ? view->child(2) : nullptr;
    return bar ? bar->getComponent<platform::Scrollbar>() : nullptr;
}

// The scope lives until the function returns, so the error is reported under the field's name.
void fail(platform::FieldContext& ctx, const std::string& field, const std::string& what) {
    platform::FieldContext::Scope scope(ctx, "." + field);
    ctx.error(what);
}

}  // namespace

// A missing link in the hierarchy counts as no panels, which lets validate call this on an
// incomplete scene.
std::size_t ItemChooser::panelCount() const {
    GameObject* view = dressUpScrollObject ? scrollViewOf(*dressUpScrollObject) : nullptr;
    GameObject* panels = view ? view->child(0) : nullptr;
    return panels ? panels->childCount() : 0;
}

GameObject* ItemChooser::panel(std::size_t group) const {
    GameObject* view = dressUpScrollObject ? scrollViewOf(*dressUpScrollObject) : nullptr;
    GameObject* panels = view ? view->child(0) : nullptr;
    return panels ? panels->child(group) : nullptr;
}

bool ItemChooser::isDefaultItemPanel(const GameObject& panel) const {
    return panel.name() == scene_.defaultItemPanel;
}

void ItemChooser::start(platform::Component& owner, const std::function<void()>& setUp) {
    settingButton->setActive(false);
    if (setUp) setUp();
    const Vec3 at = girl->transform().position();
    // Only the height changes on the walk: x is kept and z set to 0. It takes half a second longer
    // than the usual tween time.
    platform::tween::move(girl->transform(), {at.x, scene_.entranceY, 0}, g() + 0.5f)
        .onComplete(owner, [this](platform::Component& c) { PopUpOpen(c); });
}

void ItemChooser::PopUpOpen(platform::Component& owner) {
    intro.open(owner, *popUp, popUpDimAlpha, popUpPanelScale, g());
}

// The column slides in and its buttons become the groups.
void ItemChooser::PopUpClose(platform::Component& owner) {
    intro.close(owner, *popUp, g(), [this, &owner] {
        settingButton->setActive(true);
        slideBy(*selectionScrollObject, slideDistance)
            .onComplete(owner, [this](platform::Component&) {
                // The five lists grow together, one entry per button, so an index valid for
                // content is valid for the others. Until this runs content is empty, and
                // ContentPressed ignores its presses.
                GameObject& column = *selectionScrollObject->child(0);
                for (std::size_t i = 0; i < column.childCount(); ++i) {
                    GameObject& button = *column.child(i);
                    makeLive(button);
                    content.emplace_back(button);
                    contentScrolled.push_back(false);
                    allContentSelected.push_back(false);
                    itemSelected.push_back(false);
                    previousIndex.push_back(0);
                }
            });
    });
}

void ItemChooser::ContentPressed(platform::Component& owner, int index) {
    // The sign is tested before the cast. A press during a switch is dropped, not queued, because
    // a second slide would start from a half-way position.
    if (index < 0 || std::size_t(index) >= content.size() || switching) return;
    GameObject* next = panel(std::size_t(index));
    GameObject* previous = panel(std::size_t(currentIndex));
    if (!next || !previous) return;
    switching = true;
    // The panel going out takes no pick on its way, nor does the tick while the switch runs.
    for (const ObjectRef& item : dressUpContent) freeze(*item);
    // The list is refilled below with the incoming panel's items, so from here on choose checks
    // its index against the new panel.
    dressUpContent.clear();
    for (const ObjectRef& button : content) freeze(*button);
    setInteractable(*tickButton, false);
    setAnimatorOn(*tickButton, false);

    GameObject& itemArea = *dressUpScrollObject;
    // The scroll view must follow the incoming panel, or it would go on scrolling the one being
    // put away.
    if (auto* view = scrollViewOf(itemArea)->getComponent<platform::ScrollRect>())
        view->content = next->getComponent<platform::RectTransform>();
    for (std::size_t i = 0; i < next->childCount(); ++i) {
        GameObject& item = *next->child(i);
        freeze(item);
        dressUpContent.emplace_back(item);
    }

    if (!firstTime) {
        // The item area is still out of view: swap at once and slide in.
        previous->setActive(false);
        // The order matters on a first press of group 0: currentIndex starts at 0, so both
        // pointers name the same panel, and switching it off last would hide it.
        next->setActive(true);
        firstTime = true;
        slideBy(itemArea, -slideDistance).onComplete(owner, [this, index](platform::Component& c) {
            arrive(c, index);
        });
        return;
    }
    // The panels are swapped only once the area is out of view. The references are captured
    // because currentIndex does not change until arrive.
    slideBy(itemArea, slideDistance)
        .onComplete(owner, [this, index, previous = ObjectRef(previous),
                            next = ObjectRef(next)](platform::Component& c) {
            previous->setActive(false);
            next->setActive(true);
            slideBy(*dressUpScrollObject, -slideDistance)
                .onComplete(c, [this, index](platform::Component& c) { arrive(c, index); });
        });
}

void ItemChooser::arrive(platform::Component& owner, int index) {
    const auto group = std::size_t(index);
    // On a first showing the showcase takes over and settles the group when it ends; switching
    // stays set until then. currentIndex is set before the coroutine starts, since StartScrolling
    // reads the group from it.
    if (!contentScrolled[group]) {
        contentScrolled[group] = true;
        currentIndex = index;
        owner.startCoroutine(StartScrolling(owner));
        return;
    }
    makeGroupsLiveBut(group);
    const GameObject& shown = *panel(group);
    for (std::size_t i = 0; i < dressUpContent.size(); ++i) {
        GameObject& item = *dressUpContent[i];
        // What she wears stays frozen: the recorded pick or, in the default panel before any pick,
        // item 0. With item 2 picked, item 2 is skipped and item 0 goes by the lock rule again.
        // previousIndex alone cannot tell, as it reads 0 both before a pick and after picking item
        // 0.
        if (itemSelected[group] && int(i) == previousIndex[group]) continue;
        if (!itemSelected[group] && isDefaultItemPanel(shown) && i == 0) continue;
        applyLockRule(item);
    }
    currentIndex = index;
    settle(owner, group);
}

// One step of the showcase: it lowers the bar by 0.1 and starts itself again while the bar is
// above 0. A bar that starts at 1 takes about ten steps.
platform::Routine ItemChooser::StartScrolling(platform::Component& owner) {
    co_await platform::waitSeconds(showcaseStepWait);
    platform::Scrollbar* bar = scrollBarOf(*dressUpScrollObject);
    if (!bar) co_return;
    bar->setValue(bar->value() - showcaseStep);
    if (bar->value() > 0) {
        owner.startCoroutine(StartScrolling(owner));
        co_return;
    }
    // Back to the value 1 end, and from here on the view may be scrolled vertically.
    bar->setValue(1);
    if (auto* view = scrollViewOf(*dressUpScrollObject)->getComponent<platform::ScrollRect>())
        view->vertical = true;
    const auto group = std::size_t(currentIndex);
    const GameObject& shown = *panel(group);
    for (std::size_t i = 0; i < dressUpContent.size(); ++i) {
        GameObject& item = *dressUpContent[i];
        // The showcase belongs to a group's first showing, when its items have been frozen since
        // the press, so there is no recorded pick to look for as arrive does.
        if (isDefaultItemPanel(shown) && i == 0)
            freeze(item);
        else
            applyLockRule(item);
    }
    makeGroupsLiveBut(group);
    settle(owner, group);
}

// Clearing the flag comes first, as group presses are refused while it is set. A tick that was
// already out was frozen by ContentPressed and is woken here. Check works on currentIndex, so
// callers set that beforehand.
void ItemChooser::settle(platform::Component& owner, std::size_t) {
    switching = false;
    if (tickShown) makeTickLive();
    Check(owner);
}

// The open group's button stays frozen, so its panel cannot be sent out only to come back.
void ItemChooser::makeGroupsLiveBut(std::size_t group) {
    for (std::size_t i = 0; i < content.size(); ++i)
        if (i != group) makeLive(*content[i]);
}

void ItemChooser::makeTickLive() {
    setInteractable(*tickButton, true);
    if (scene_.tickAnimator) setAnimatorOn(*tickButton, true);
}

// An item whose video-ad badge is still there stays frozen until its key reads 1.
void ItemChooser::applyLockRule(GameObject& item) const {
    const GameObject* badge = PreferenceKeys::lockMarker(item);
    if (!badge) {
        makeLive(item);
        return;
    }
    // A key never saved reads 0, which means locked. A value other than 0 or 1 leaves the item as
    // it is.
    const int unlocked = platform::prefs().getInt(PreferenceKeys::unlockKey(*badge), 0);
    if (unlocked == 0)
        freeze(item);
    else if (unlocked == 1)
        makeLive(item);
}

// Marks the current group as settled, whether or not an item was picked in it. A group already
// marked returns early, so the tick's growth starts once: with four groups, on the fourth one to
// settle.
void ItemChooser::Check(platform::Component& owner) {
    if (currentIndex < 0 || std::size_t(currentIndex) >= allContentSelected.size()) return;
    if (allContentSelected[std::size_t(currentIndex)]) return;
    allContentSelected[std::size_t(currentIndex)] = true;
    if (!std::all_of(allContentSelected.begin(), allContentSelected.end(),
                     [](bool b) { return b; }))
        return;
    platform::tween::scale(tickButton->transform(), scene_.tickSize, g())
        .onComplete(owner, [this](platform::Component&) {
            // Set only at full size, so TickButtonPressed refuses a press made during the growth.
            tickShown = true;
            // A group press during the growth holds the tick until its panel has settled.
            if (!switching) makeTickLive();
        });
}

// The old pick goes live before the new one is frozen, so pressing the same item twice leaves it
// frozen. previousIndex starts at 0, so a first pick of item 2 frees item 0, freezes item 2 and
// then records 2.
void ItemChooser::choose(int index, const std::function<GameObject&()>& lookChange) {
    const auto group = std::size_t(currentIndex);
    if (index < 0 || std::size_t(index) >= dressUpContent.size() || group >= previousIndex.size())
        return;
    if (std::size_t(previousIndex[group]) < dressUpContent.size())
        makeLive(*dressUpContent[std::size_t(previousIndex[group])]);
    freeze(*dressUpContent[std::size_t(index)]);
    // Must run before previousIndex is updated, because a handler may read the old pick from it to
    // take that item off.
    GameObject& changed = lookChange();
    completePS->transform().setPosition(changed.transform().position());
    completePS->Play();
    playEffect(completeSound);
    previousIndex[group] = index;
    itemSelected[group] = true;
}

bool ItemChooser::TickButtonPressed(platform::Component& owner, const GameObject& burstAnchor,
                                    std::function<void()> finish) {
    if (!tickShown || switching || LoadingScene::sceneLeaving()) return false;
    // Clearing this at once makes a second press return false while the slides are still running.
    tickShown = false;
    setInteractable(*tickButton, false);
    if (scene_.tickAnimator) setAnimatorOn(*tickButton, false);
    for (const ObjectRef& button : content) freeze(*button);
    for (const ObjectRef& item : dressUpContent) freeze(*item);
    taskCompletePS->transform().setPosition(burstAnchor.transform().position());
    taskCompletePS->Play();
    playEffect(taskCompleteSound);
    platform::tween::scale(tickButton->transform(), 0.0f, g());
    slideBy(*selectionScrollObject, -slideDistance);
    // The tick, the column and the item area move for the same time, so one completion callback is
    // enough to call finish.
    slideBy(*dressUpScrollObject, slideDistance)
        .onComplete(owner, [finish = std::move(finish)](platform::Component&) { finish(); });
    return true;
}

void ItemChooser::TaskComplete() {
    playEffect(endSound);
    endPS->Play();
    if (!GameManager::disableVibration) platform::device().vibrate();
}

platform::Routine ItemChooser::NextScene(platform::Component& owner, ObjectList exitButtons) {
    if (exitsComing) co_return;
    // Set before the wait, so a second call during that second ends at once instead of starting
    // another growth.
    exitsComing = true;
    co_await platform::waitSeconds(exitButtonsWait);
    for (std::size_t i = 0; i < exitButtons.size(); ++i) {
        GameObject& button = *exitButtons[i];
        button.setActive(true);
        button.transform().setLocalScale({0, 0, 1});
        platform::Tween grow = platform::tween::scale(button.transform(), 1.0f, g());
        // The buttons grow together for the same time, so only the last tween carries the
        // callback. If the scene has begun to leave by then, they stay as they are.
        if (i + 1 == exitButtons.size())
            grow.onComplete(owner, [exitButtons](platform::Component&) {
                if (LoadingScene::sceneLeaving()) return;
                for (const ObjectRef& b : exitButtons) makeLive(*b);
            });
    }
}

bool ItemChooser::leave(platform::Component& owner, ObjectList exitButtons, int number,
                        const std::function<void()>& beforeLeaving) {
    if (LoadingScene::sceneLeaving()) return false;
    // Marked before the callback and the tweens run, so a repeated press finds the scene leaving
    // and returns false.
    LoadingScene::beginLeaving();
    if (beforeLeaving) beforeLeaving();
    for (const ObjectRef& button : exitButtons) {
        setAnimatorOn(*button, false);
        button->transform().setLocalScale({1, 1, 1});
    }
    for (const ObjectRef& button : exitButtons) setInteractable(*button, false);
    for (std::size_t i = 0; i < exitButtons.size(); ++i) {
        platform::Tween shrink = platform::tween::scale(exitButtons[i]->transform(), 0.0f, g());
        // The last button's tween is what starts the departure, so the list needs at least one
        // button.
        if (i + 1 == exitButtons.size())
            shrink.onComplete(owner, [this, exitButtons, number](platform::Component& c) {
                for (const ObjectRef& b : exitButtons) b->setActive(false);
                c.startCoroutine(GoToNextScene(number));
            });
    }
    return true;
}

platform::Routine ItemChooser::GoToNextScene(int number) {
    return sceneLeavingSequence(number);
}

// Null references are passed over here, since the field rules already require them; this checks
// the child layout that the other methods follow without checking.
void ItemChooser::validate(platform::FieldContext& ctx, std::size_t groups) const {
    if (selectionScrollObject && !selectionScrollObject->child(0))
        fail(ctx, "selectionScrollObject", "needs a child holding the group buttons");
    const GameObject* column = selectionScrollObject ? selectionScrollObject->child(0) : nullptr;
    if (column && column->childCount() != groups)
        fail(ctx, "selectionScrollObject",
             "needs " + std::to_string(groups) + " group buttons, has " +
                 std::to_string(column->childCount()));
    if (!dressUpScrollObject) return;
    const GameObject* view = scrollViewOf(*dressUpScrollObject);
    // Returns early because the checks below depend on this part of the layout.
    if (!view || !view->getComponent<platform::ScrollRect>() || !view->child(0))
        return fail(ctx, "dressUpScrollObject",
                    "child 0 needs a ScrollRect with the item panels as its child 0");
    if (!scrollBarOf(*dressUpScrollObject))
        fail(ctx, "dressUpScrollObject", "child 2 of the scroll view needs a Scrollbar");
    if (panelCount() != groups)
        fail(ctx, "dressUpScrollObject",
             "needs " + std::to_string(groups) + " item panels, has " +
                 std::to_string(panelCount()));
    bool hasDefault = false;
    for (std::size_t i = 0; i < panelCount(); ++i) {
        const GameObject& p = *panel(i);
        hasDefault = hasDefault || isDefaultItemPanel(p);
        if (!p.getComponent<platform::RectTransform>())
            fail(ctx, "dressUpScrollObject", "panel \"" + p.name() + "\" needs a rect");
    }
    // The default panel is found by name, so a misspelt one would raise no error at run time: the
    // item she already wears would simply not be kept frozen.
    if (!hasDefault)
        fail(ctx, "dressUpScrollObject",
             "needs an item panel named \"" + std::string(scene_.defaultItemPanel) + "\"");
    // The child count is tested first, so child 0 is known to exist when its Image is looked up.
    if (popUp && (popUp->childCount() < 2 || !popUp->child(0)->getComponent<platform::Image>()))
        fail(ctx, "popUp", "needs a backdrop Image as child 0 and the panel as child 1");
}
