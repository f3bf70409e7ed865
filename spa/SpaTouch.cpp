// The spa scene under the player's finger: taking a tool, dragging it, the contact rule that
// moves its task on, letting go, and painting the cream on with the bare finger.
#include <algorithm>

#include "audio/SoundManager.hpp"
#include "core/SceneObjects.hpp"
#include "platform/Engine.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderTweens.hpp"
#include "platform/tween/Tweens.hpp"
#include "platform/ui/Image.hpp"
#include "spa/SpaObjects.hpp"
#include "spa/SpaScript.hpp"

using platform::GameObject;
using platform::Vec3;
using SceneObjects::setAnimatorOn;
using namespace SpaObjects;

namespace {

// Progress is added once per counted call, so a value running from 0 to 1 in steps of 0.01 takes
// about 100 of them. creamStep works both ways: paintCream adds it and washContact takes it off.
constexpr float creamStep = 0.01f;
constexpr float foamStep = 0.01f;
// Ten times the foam's step: a fully opaque dirt spot fades in about 10 counted calls, while full
// foam over it needs about 100.
constexpr float rinseDirtStep = 0.1f;
constexpr float steamStep = 0.01f;
// The finger must move further than this between frames for the cream to spread.
constexpr float creamStroke = 0.01f;
// Squared distance from which the dragged item counts as moved since the last counted frame.
constexpr float movedSquared = 1e-10f;
// Where a removed slice flies out of the scene.
constexpr float sliceExitX = 4.75f;
// The remover stops this far to the right of a pimple: one at x = 2 sends it to x = 3.25, at the
// same height.
constexpr float pimpleGlideOffset = 1.25f;
constexpr platform::Color pressedGrey{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1};
constexpr platform::Color white{1, 1, 1, 1};
// Alpha 0 hides an area without deactivating its object, so sliceContact can still test its
// collider.
constexpr platform::Color hiddenHint{1, 1, 1, 0};

// Left squared to spare the root, so it must be compared with a squared limit: 1e-10 stands for a
// distance of 1e-5.
float squaredDistance(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

Vec3 flat(Vec3 p) {
    return {p.x, p.y, 0};
}

void setAll(const SpaScript::ObjectList& objects, bool active) {
    for (const auto& o : objects) o->setActive(active);
}

// The hint of a target area goes off and the area turns invisible again.
void hideAreaHints(const SpaScript::ObjectList& areas) {
    for (const auto& area : areas) {
        setAnimatorOn(*area, false);
        spriteOf(*area).color = hiddenHint;
    }
}

// Back to the idle look before a glide: no hint, full colour, natural size.
void settle(const SpaScript::ObjectList& objects) {
    for (const auto& o : objects) {
        setAnimatorOn(*o, false);
        spriteOf(*o).color = white;
        o->transform().setLocalScale({1, 1, 1});
    }
}

}  // namespace

Vec3 SpaScript::touchLocation() const {
    const platform::Vec2 pointer = platform::engine().input().pointerPosition();
    return flat(platform::Camera::main()->screenToWorld(pointer));
}

// Stores what the rest of the drag depends on: the spot OnTouchEnded returns the item to, and the
// gap between item and finger. With the item at x = 2 and the finger at x = 1.5, offset.x is 0.5;
// OnTouchMoved adds it to each finger position, so the item doesn't jump to the finger.
void SpaScript::grab(GameObject& item) {
    previousPosition = item.transform().position();
    const platform::Vec2 pointer = platform::engine().input().pointerPosition();
    offset = item.transform().position() - platform::Camera::main()->screenToWorld(pointer);
}

// A taken tool holds the lock and stands straight, its idle hint off.
void SpaScript::take(GameObject& tool, bool resetScale) {
    stop = true;
    selectedItem = tool;
    setAnimatorOn(tool, false);
    if (resetScale) tool.transform().setLocalScale({1, 1, 1});
    tool.transform().setRotation({});
}

// A held item is drawn above everything and follows the finger from where it was taken.
void SpaScript::lift(GameObject& item, bool allRenderers) {
    setLayer(item, dragLayer, allRenderers);
    grab(item);
}

void SpaScript::OnTouchBegin() {
    location = touchLocation();
    // The lock is read once, ahead of the checks below: if two tools match the same touch, both
    // are taken and selectedItem keeps the later one.
    if (stop) return;
    // Independent checks on the same touch; a well-formed scene has one tool within reach.
    if (pimpleRemover && boundsOf(*pimpleRemover).contains(location)) pickPimpleRemover();
    if (soap && boundsOf(*soap).contains(location)) pickSoap();
    if (useShower && boundsOf(*shower).contains(location)) pickShower();
    if (faceCreamButton && boundsOf(*faceCreamButton).contains(location)) tapCreamButton();
    if (!tmpCucumber.empty() && tapCucumber) touchSlice();
    if (useSteamer && boundsOf(*steamer).contains(location)) pickSteamer();
}

void SpaScript::pickPimpleRemover() {
    GameObject& remover = *pimpleRemover;
    take(remover, false);
    playClick();
    // The face hint comes with the first take; after that only the pimples' own hints come on.
    if (!showOnce) {
        showOnce = true;
        faceIndicator->setActive(true);
    }
    for (const auto& pimple : pimples) {
        setAnimatorOn(*pimple, true);
        spriteOf(*pimple).color = white;
    }
    lift(remover, false);
}

void SpaScript::pickSoap() {
    GameObject& item = *soap;
    take(item, true);
    playClick();
    setAll(indicator, true);
    lift(item, true);
}

void SpaScript::pickShower() {
    GameObject& item = *shower;
    take(item, true);
    playLoop(showerSound);
    showerPS->Play();
    // washFace tells the shower's two tasks apart: the rinse shows the spots' indicators, the wash
    // the single face hint. OnTouchMoved picks the contact rule by the same flag.
    if (washFace)
        faceIndicator->setActive(true);
    else
        setAll(indicator, true);
    lift(item, true);
}

// The button is tapped, not dragged, so selectedItem stays empty; OnTouchEnded then returns early
// and raising the finger doesn't lift the lock. putCream stays set until paintCream reaches full
// cover.
void SpaScript::tapCreamButton() {
    GameObject& button = *faceCreamButton;
    faceIndicator->setActive(true);
    putCream = true;
    stop = true;
    playClick();
    const float flash = g() - 0.25f;
    platform::SpriteRenderer& lid = spriteOf(childOf(button, 0));
    platform::SpriteRenderer& jar = spriteOf(button);
    platform::tween::color(lid, pressedGrey, flash);
    // Lid and jar darken over the same time, so the jar's completion alone starts the way back for
    // both.
    platform::tween::color(jar, pressedGrey, flash).onComplete(*this, [flash](SpaScript& s) {
        GameObject& pressed = *s.faceCreamButton;
        platform::tween::color(spriteOf(childOf(pressed, 0)), white, flash);
        platform::tween::color(spriteOf(pressed), white, flash);
    });
}

// Where slices overlap, the first in list order wins. For removal no item is selected, so the lock
// outlasts the touch until removeSlice's glides end; for placing, the slice becomes selectedItem
// and OnTouchEnded can let it go.
void SpaScript::touchSlice() {
    for (std::size_t i = 0; i < tmpCucumber.size(); ++i) {
        GameObject& slice = *tmpCucumber[i];
        if (!boundsOf(slice).contains(location)) continue;
        stop = true;
        if (removeCucumber) {
            removeSlice(i);
            return;
        }
        selectedItem = slice;
        for (const auto& other : tmpCucumber) {
            setAnimatorOn(*other, false);
            other->transform().setRotation({});
        }
        playClick();
        for (const auto& area : cucumberArea) setAnimatorOn(*area, true);
        lift(slice, false);
        return;
    }
}

void SpaScript::pickSteamer() {
    GameObject& item = *steamer;
    take(item, true);
    playEffect(switchOnSound);
    steamPS->Play();
    // Sprite 0 is the switch's look while the steamer is held; OnTouchEnded puts sprite 1 back.
    spriteOf(childOf(item, 0)).sprite = switchSprite[0];
    playLoop(steamerSound);
    faceIndicator->setActive(true);
    lift(item, true);
}

void SpaScript::OnTouchMoved() {
    // selectedItem is also empty once a contact rule has taken the item over for a glide, so
    // further finger movement can't pull on it.
    if (!selectedItem) return;
    GameObject& item = *selectedItem;
    const platform::Vec2 pointer = platform::engine().input().pointerPosition();
    curScreenPoint = {pointer.x, pointer.y, 0};
    location = flat(platform::Camera::main()->screenToWorld(pointer) + offset);

    // Counts only when the item moved since the last counted frame, and then every second one.
    if (a == 0) {
        // Say a is 0 and the item is at A: cpos becomes A, a becomes 1 and this call doesn't
        // count. The item then moves to B; the next call finds A and B apart, sets a back to 0 and
        // counts. An item at rest leaves a at 1, so holding a tool still earns no progress.
        cpos = item.transform().position();
        a = 1;
    }
    // Measured before setPosition, so it sees the movement of earlier calls, not of this one.
    const Vec3 itemAt = item.transform().position();
    if (squaredDistance(cpos, itemAt) >= movedSquared) a = 0;

    Vec3 to = location;
    // Only the shower's sideways travel is limited; its height follows the finger. std::clamp
    // needs minX to be no greater than maxX.
    if (item.name() == "shower") to.x = std::clamp(location.x, minX, maxX);
    item.transform().setPosition(to);
    const Vec3 now = item.transform().position();
    if ((now - lastPosition).length() == 0) {
        lastPosition = now;
        return;
    }

    // Tools are recognised by their object's name, so renaming one in the scene leaves its drag
    // without a contact rule. Slices are matched by being in tmpCucumber instead.
    const std::string& name = item.name();
    if (name == "pimpleRemover")
        removerContact(item);
    else if (name == "soap")
        soapContact(item);
    else if (name == "shower" && !washFace)
        rinseContact(item);
    else if (name == "shower")
        washContact(item);
    else if (std::find(tmpCucumber.begin(), tmpCucumber.end(), ObjectRef(item)) !=
             tmpCucumber.end())
        sliceContact(item);
    else if (name == "steamer")
        steamerContact(item);
}

// The first pimple the tip touches ends the drag: with selectedItem cleared, neither movement nor
// release reaches the remover, and stop stays set through both tweens. The player gets it back
// once the pimple has shrunk away, unless that was the last one and pimplesDone takes over.
void SpaScript::removerContact(GameObject& remover) {
    const platform::Bounds tip = boundsOf(childOf(remover, 0));
    std::size_t i = 0;
    while (i < pimples.size() && !boundsOf(*pimples[i]).intersects(tip)) ++i;
    if (i == pimples.size()) return;

    selectedItem = nullptr;
    // The release will find no selected item and skip its clean-up, so the hints are cleared here.
    faceIndicator->setActive(false);
    settle(pimples);
    const ObjectRef pimple = pimples[i];
    const Vec3 at = pimple->transform().position();
    platform::tween::move(remover.transform(), {at.x + pimpleGlideOffset, at.y, 0}, g())
        .onComplete(*this, [pimple](SpaScript& s) {
            platform::tween::scale(pimple->transform(), 0.0f, g() + 0.5f)
                .onComplete(s, [pimple](SpaScript& s) {
                    s.celebrateSpot(pimple->transform().position());
                    std::erase(s.pimples, pimple);
                    if (s.pimples.empty()) {
                        s.pimplesDone();
                        return;
                    }
                    setAnimatorOn(*s.pimpleRemover, true);
                    s.stop = false;
                });
        });
}

// dirt, soapFoam and indicator run in parallel: index i is the same spot in each, so an entry must
// leave all three together. The soap stays in hand between spots.
void SpaScript::soapContact(GameObject& soapItem) {
    const platform::Bounds bar = boundsOf(soapItem);
    for (std::size_t i = 0; i < dirt.size(); ++i) {
        if (!boundsOf(*dirt[i]).intersects(bar) || a != 0) continue;
        for (platform::SpriteRenderer* r : renderersOf(*soapFoam[i], false)) {
            addAlpha(*r, foamStep);
            // With several foam renderers, the first to turn fully opaque finishes the spot;
            // complete carries that out of the inner loop and is cleared before the next spot.
            if (r->color.a >= 1) complete = true;
        }
        if (!complete) continue;
        complete = false;
        indicator[i]->setActive(false);
        celebrateSpot(flat(dirt[i]->transform().position()));
        dirt.erase(dirt.begin() + std::ptrdiff_t(i));
        soapFoam.erase(soapFoam.begin() + std::ptrdiff_t(i));
        indicator.erase(indicator.begin() + std::ptrdiff_t(i));
        if (dirt.empty()) {
            soapDone();
            return;
        }
        // The spot that moves up into this index waits for the next frame.
    }
}

// Unlike the soap, the spray works on one spot per call, the first in the list that it touches.
// The foam alone decides when the spot is done; the dirt's alpha is not tested.
void SpaScript::rinseContact(GameObject& showerItem) {
    const platform::Bounds spray = boundsOf(childOf(showerItem, 0));
    std::size_t i = 0;
    while (i < dirt.size() && !(boundsOf(*dirt[i]).intersects(spray) && a == 0)) ++i;
    if (i == dirt.size()) return;

    addAlpha(spriteOf(*dirt[i]), -rinseDirtStep);
    for (platform::SpriteRenderer* r : renderersOf(*soapFoam[i], false)) {
        addAlpha(*r, -foamStep);
        if (r->color.a <= 0) complete = true;
    }
    if (!complete) return;
    complete = false;
    indicator[i]->setActive(false);
    celebrateSpot(flat(dirt[i]->transform().position()));
    dirt[i]->getComponent<platform::Collider2D>()->isTrigger = false;
    dirt.erase(dirt.begin() + std::ptrdiff_t(i));
    soapFoam.erase(soapFoam.begin() + std::ptrdiff_t(i));
    indicator.erase(indicator.begin() + std::ptrdiff_t(i));
    if (dirt.empty()) rinseDone();
}

void SpaScript::washContact(GameObject& showerItem) {
    if (!boundsOf(childOf(*face, 0)).intersects(boundsOf(childOf(showerItem, 0))) || a != 0) return;
    platform::SpriteRenderer& cream = spriteOf(*faceCream);
    addAlpha(cream, -creamStep);
    if (cream.color.a > 0) return;
    // Steps of 0.01 can overshoot in floating point, so the cream is pinned to exactly 0.
    cream.color.a = 0;
    washDone();
}

// Slices and areas are used up in pairs: both leave their lists when the glide ends, so no area
// takes a second slice and a placed one is no longer found by touchSlice.
void SpaScript::sliceContact(GameObject& slice) {
    const platform::Bounds own = boundsOf(slice);
    std::size_t i = 0;
    while (i < cucumberArea.size() && !boundsOf(*cucumberArea[i]).intersects(own)) ++i;
    if (i == cucumberArea.size()) return;

    selectedItem = nullptr;
    hideAreaHints(cucumberArea);
    // The callback runs after this call has returned, so it captures copies of these references,
    // not the loop index or the parameter.
    const ObjectRef area = cucumberArea[i];
    const ObjectRef placed(slice);
    platform::tween::move(slice.transform(), area->transform().position(), g())
        .onComplete(*this, [area, placed](SpaScript& s) {
            setLayer(*placed, defaultLayer, false);
            s.celebrateSpot(area->transform().position());
            std::erase(s.tmpCucumber, placed);
            std::erase(s.cucumberArea, area);
            if (s.tmpCucumber.empty()) {
                s.slicesOnDone();
                return;
            }
            for (const auto& other : s.tmpCucumber) setAnimatorOn(*other, true);
            s.stop = false;
        });
}

void SpaScript::steamerContact(GameObject& steamerItem) {
    if (!boundsOf(childOf(*face, 0)).intersects(boundsOf(childOf(steamerItem, 1))) || a != 0)
        return;
    // The bar itself holds the steaming progress, so letting go and taking the steamer again
    // carries on from the same fill.
    auto& bar = *barImage->getComponent<platform::Image>();
    bar.setFillAmount(bar.fillAmount() + steamStep);
    if (bar.fillAmount() >= 1) steamDone();
}

// The index must stay valid across two glides, which it does because stop blocks further taps
// meanwhile. With two slices, tapping the first erases entry 0 and the other moves into its place;
// tapping that one empties the list and calls slicesOffDone.
void SpaScript::removeSlice(std::size_t index) {
    playClick();
    settle(tmpCucumber);
    const ObjectRef slice = tmpCucumber[index];
    setLayer(*slice, dragLayer, false);
    platform::tween::move(slice->transform(), {sliceExitX, -3, 0}, g())
        .onComplete(*this, [slice, index](SpaScript& s) {
            setLayer(*slice, defaultLayer, false);
            platform::tween::move(slice->transform(), {sliceExitX, -8, 0}, g())
                .onComplete(s, [index](SpaScript& s) {
                    s.tmpCucumber.erase(s.tmpCucumber.begin() + std::ptrdiff_t(index));
                    if (s.tmpCucumber.empty()) {
                        s.slicesOffDone();
                        return;
                    }
                    for (const auto& other : s.tmpCucumber) setAnimatorOn(*other, true);
                    s.stop = false;
                });
        });
}

// Ends a drag that no contact rule took over. Hints, spray and loop go off whichever tool was
// held, while progress stays on the foam, cream and bar.
void SpaScript::OnTouchEnded() {
    if (!selectedItem) return;
    GameObject& item = *selectedItem;
    item.transform().setPosition(previousPosition);
    setAnimatorOn(item, true);
    faceIndicator->setActive(false);
    setAll(indicator, false);
    hideAreaHints(cucumberArea);
    for (const auto& slice : tmpCucumber) setAnimatorOn(*slice, true);
    showerPS->Stop();
    if (useSteamer) {
        playEffect(switchOffSound);
        steamPS->Stop();
        spriteOf(childOf(item, 0)).sprite = switchSprite[1];
    }
    setLayer(item, defaultLayer, true);
    stopLoop();
    selectedItem = nullptr;
    stop = false;
}

// A stroke adds one step per call however long it is: moving 0.3 gives the same 0.01 as moving
// 0.02. Off the face lastPosition isn't updated, so a finger coming back is measured from its last
// point there.
void SpaScript::paintCream() {
    location = touchLocation();
    if (!boundsOf(childOf(*face, 0)).contains(location)) return;
    if ((location - lastPosition).length() > creamStroke) {
        platform::SpriteRenderer& cream = spriteOf(*faceCream);
        addAlpha(cream, creamStep);
        if (cream.color.a >= 1) {
            cream.color.a = 1;
            putCream = false;
            creamDone();
        }
    }
    lastPosition = location;
}
