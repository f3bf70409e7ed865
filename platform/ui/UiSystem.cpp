/*
 * Lays out the canvases in the input stage, then turns pointer state into a press, drags and a
 * release for one captured control; the overlay pass draws the canvases. Drawing and hit testing
 * walk the object trees in the same order, so the last hit is what was painted on top. A press
 * sets the mode and the control it belongs to, a drag works from the press position and start
 * value kept there, and a release clears the mode.
 */
#include "platform/ui/UiSystem.hpp"

#include <algorithm>

#include "platform/Engine.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Graphic.hpp"

namespace platform {

namespace {

// Canvases in drawing order: by sorting order, then scene order.
std::vector<Canvas*> canvasesInOrder() {
    std::vector<Canvas*> list = world().findComponents<Canvas>();
    std::erase_if(list, [](Canvas* c) { return !c->enabled(); });
    std::stable_sort(list.begin(), list.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return list;
}

// The look a control on this object gives its graphics.
Color controlTint(const GameObject& o) {
    // The first enabled match wins, so an enabled button's tint is used even if a disabled slider
    // sits on the same object.
    if (auto* b = o.getComponent<Button>(); b && b->enabled()) return b->tint();
    if (auto* s = o.getComponent<Slider>(); s && s->enabled() && !s->interactable)
        return Button::disabledTint;
    if (auto* s = o.getComponent<Scrollbar>(); s && s->enabled() && !s->interactable)
        return Button::disabledTint;
    return {};
}

const ScrollRect* clipper(const GameObject& o) {
    auto* s = o.getComponent<ScrollRect>();
    return s && s->enabled() ? s : nullptr;
}

void drawTree(DrawContext& ctx, const GameObject& o) {
    // An inactive object ends its whole branch, while one without a rectangle only skips its own
    // graphics and still has its children visited.
    if (!o.activeInHierarchy()) return;
    const auto* rect = o.getComponent<RectTransform>();
    if (rect) {
        const Color tint = controlTint(o);
        for (const auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
                g->drawUi(ctx, *rect, tint);
    }
    // The object's own graphics are drawn before this clip is pushed, so only its children are cut
    // to the rectangle. One flag decides both push and pop, which keeps them paired.
    const bool clips = rect && clipper(o);
    if (clips) ctx.pushClip(rect->screenRect(ctx.view()));
    for (std::size_t i = 0; i < o.childCount(); ++i) drawTree(ctx, *o.child(i));
    if (clips) ctx.popClip();
}

// Depth first in drawing order, so the last hit is the topmost.
void hitTree(const GameObject& o, Vec2 at, const CameraView& view, GameObject*& hit) {
    if (!o.activeInHierarchy()) return;
    const auto* rect = o.getComponent<RectTransform>();
    if (rect) {
        for (const auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get());
                g && g->enabled() && g->raycastTarget && rect->containsScreen(at, view)) {
                // One matching graphic is enough for this object; a hit in a child or a later
                // sibling overwrites it.
                hit = const_cast<GameObject*>(&o);
                break;
            }
    }
    // Content scrolled out of a view cannot be touched.
    if (rect && clipper(o) && !rect->containsScreen(at, view)) return;
    for (std::size_t i = 0; i < o.childCount(); ++i) hitTree(*o.child(i), at, view, hit);
}

template <class T>
T* enabledOn(const GameObject& o) {
    auto* t = o.getComponent<T>();
    return t && t->enabled() ? t : nullptr;
}

}  // namespace

void UiSystem::attach(Engine& engine) {
    engine.addStage(FrameStage::Input, [this, &engine] { route(engine); });
    if (Renderer* r = engine.find<Renderer>()) r->addOverlayPass(&UiSystem::draw);
}

UiSystem& installUi(Engine& engine) {
    // The engine takes ownership before attach runs, because the stage registered there keeps a
    // pointer to this object.
    UiSystem& ui = engine.install(std::make_unique<UiSystem>());
    ui.attach(engine);
    return ui;
}

void UiSystem::draw(DrawContext& ctx) {
    for (Canvas* c : canvasesInOrder()) drawTree(ctx, c->gameObject());
}

GameObject* UiSystem::hitTest(Vec2 screen) const {
    const CameraView view = screenView();
    GameObject* hit = nullptr;
    for (Canvas* c : canvasesInOrder()) hitTree(c->gameObject(), screen, view, hit);
    return hit;
}

void UiSystem::route(Engine& engine) {
    // Layout stands before the early return, so it runs on idle frames too and ahead of this
    // frame's hit tests.
    for (Canvas* c : enabledCanvases(engine.world())) c->layout();
    const Input& in = engine.input();
    // A press held on a plain blocking graphic has no mode but keeps onUi_ true; the flag drops
    // only once the pointer is up.
    if (!in.pointerPressed() && mode_ == Mode::None) {
        if (!in.pointerHeld()) onUi_ = false;
        return;
    }
    const CameraView view = screenView();
    // A quick tap may be pressed and released within one frame. Running the three steps in this
    // order still makes it a complete click.
    if (in.pointerPressed()) press(in.pressPosition(), view);
    if (mode_ != Mode::None && (in.pointerHeld() || in.pointerReleased()))
        drag(in.pointerPosition(), view);
    if (in.pointerReleased()) release(in.pointerPosition(), view);
}

void UiSystem::startScroll(ScrollRect& scroll, Vec2 at) {
    mode_ = Mode::Scroll;
    scroll_ = &scroll;
    pressAt_ = at;
    // Drags pass the whole distance from pressAt_ together with this start value, so small steps
    // don't add up to an error.
    startValue_ = scroll.contentCenterY();
}

void UiSystem::press(Vec2 at, const CameraView& view) {
    mode_ = Mode::None;
    GameObject* hit = hitTest(at);
    onUi_ = hit != nullptr;
    // Climbs from the hit object to the first enabled control. Each control found ends the climb
    // even when it refuses the press, so a disabled button inside a scroll view doesn't start a
    // scroll.
    for (GameObject* o = hit; o; o = o->parent()) {
        if (auto* b = enabledOn<Button>(*o)) {
            if (b->interactable) {
                mode_ = Mode::Button;
                button_ = b;
                b->setHeld(true);
                pressAt_ = at;
            }
            return;
        }
        if (auto* s = enabledOn<Slider>(*o)) {
            if (s->interactable) {
                mode_ = Mode::Slider;
                slider_ = s;
                // A slider jumps to the pressed point at once, whereas a scroll bar stays put and
                // moves by the distance dragged.
                s->setValue(s->valueAt(at, view));
            }
            return;
        }
        if (auto* s = enabledOn<Scrollbar>(*o)) {
            if (s->interactable) {
                mode_ = Mode::Scrollbar;
                scrollbar_ = s;
                pressAt_ = at;
                startValue_ = s->value();
            }
            return;
        }
        if (auto* s = enabledOn<ScrollRect>(*o)) {
            if (s->vertical) startScroll(*s, at);
            return;
        }
    }
}

void UiSystem::drag(Vec2 at, const CameraView& view) {
    switch (mode_) {
        case Mode::Button: {
            const Vec2 d = at - pressAt_;
            // Squared lengths are compared to avoid a root: with a threshold of 12 the limit is
            // 144, so a move of (8, 8) gives 128 and stays a press, while (9, 9) gives 162 and may
            // scroll.
            if (!button_ || d.x * d.x + d.y * d.y < dragThreshold * dragThreshold) return;
            for (GameObject* o = button_->gameObject().parent(); o; o = o->parent())
                if (auto* s = enabledOn<ScrollRect>(*o); s && s->vertical) {
                    // The content follows the finger from where it first went down.
                    button_->setHeld(false);
                    startScroll(*s, pressAt_);
                    s->dragContent(startValue_, at.y - pressAt_.y, view);
                    return;
                }
            // Without a vertical scroll view above it, the button stays captured and can still be
            // clicked on release.
            return;
        }
        case Mode::Slider:
            // Checked again on every drag, because the slider may have been disabled since the
            // press.
            if (slider_ && slider_->interactable) slider_->setValue(slider_->valueAt(at, view));
            return;
        case Mode::Scrollbar:
            if (scrollbar_ && scrollbar_->interactable)
                scrollbar_->setValue(
                    scrollbar_->valueAfterDrag(startValue_, at.y - pressAt_.y, view));
            return;
        case Mode::Scroll:
            if (scroll_) scroll_->dragContent(startValue_, at.y - pressAt_.y, view);
            return;
        case Mode::None:
            return;
    }
}

void UiSystem::release(Vec2 at, const CameraView&) {
    const Mode mode = mode_;
    // Cleared before the click, so the bindings run with the capture already over.
    mode_ = Mode::None;
    if (mode != Mode::Button || !button_) return;
    Button& b = *button_;
    b.setHeld(false);
    if (!b.interactable || !b.isActiveAndEnabled()) return;
    // The nearest enabled button at or above the released object decides: letting go on the
    // caption counts, letting go on another button doesn't.
    for (GameObject* o = hitTest(at); o; o = o->parent()) {
        auto* over = enabledOn<Button>(*o);
        if (!over) continue;
        if (over == &b) b.click();
        return;
    }
}

}  // namespace platform
