/*
 * Drives the UI with simulated touches in a headless engine and checks which widget receives them.
 * Each helper hands a pointer event to the engine's input and runs a frame, so the UI has reacted
 * before the next check. Buttons and sliders report through bindings that name methods of a
 * Counter component, and the tests read its totals, which add up over a whole test. The second
 * fixture adds a scroll view linked to a scroll bar and checks that content position, bar value
 * and dragging agree.
 */
#include <gtest/gtest.h>

#include "platform/render/RenderFixture.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"

namespace platform::test {
namespace {

// Receives the calls made by widget bindings. A binding holds the component and method as strings,
// so the names registered in describe must match those used in the bindings below.
struct Counter : Component {
    int hits = 0;
    int changes = 0;
    void Hit() { ++hits; }
    void Changed() { ++changes; }
    template <class S>
    static void describe(S& s) {
        s.op("Hit", &Counter::Hit);
        s.op("Changed", &Counter::Changed);
    }
};

// Headless 1920x1080 with no camera: design pixel (x, y) of the canvas is screen pixel
// (960 + x, 540 + y).
class UiRouting : public EngineTest {
  protected:
    static constexpr Vec2 center{960, 540};

    // Members are initialised in declaration order: the backend comes before the first object, and
    // both the canvas and the counter exist before a test body calls button(), which uses them.
    std::unique_ptr<SdlBackend> backend_ = headlessBackend(engine_);
    GameObject& canvas_ = makeCanvas();
    Counter& counter_ = world().createObject("Counter").addComponent<Counter>();

    GameObject& makeCanvas() {
        GameObject& c = world().createObject("Canvas");
        c.addComponent<Canvas>();
        return c;
    }
    // The position is relative to the parent, or to the canvas when no parent is given. Creation
    // order matters too: of two overlapping siblings, the one made later is on top.
    GameObject& widget(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = world().createObject(name, parent ? parent : &canvas_);
        o.transform().setLocalPosition(at);
        o.addComponent<RectTransform>().size = size;
        return o;
    }
    // All buttons made here report to the same counter_, so hits is a sum over them. A test that
    // must tell two buttons apart has to replace the onClick of one.
    Button& button(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr) {
        GameObject& o = widget(name, at, size, parent);
        o.addComponent<Image>();
        auto& b = o.addComponent<Button>();
        b.onClick.push_back({counter_.gameObject(), "Counter", "Hit", std::nullopt});
        return b;
    }
    Binding changed() { return {counter_.gameObject(), "Counter", "Changed", std::nullopt}; }

    // Without the frame after the event, a check right after the call would see the state from
    // before the touch. The same holds for moveTo and release.
    void press(Vec2 at) {
        engine_.input().pointerDown(at);
        frames(1);
    }
    void moveTo(Vec2 at) {
        engine_.input().pointerMove(at);
        frames(1);
    }
    void release(Vec2 at) {
        engine_.input().pointerUp(at);
        frames(1);
    }
    // Press and release fall in separate frames, so the UI sees the pointer down before it goes
    // up.
    void tap(Vec2 at) {
        press(at);
        release(at);
    }
    UiSystem& ui() { return *engine_.find<UiSystem>(); }
};

TEST_F(UiRouting, PressOnNonInteractableButtonDoesNothingAndReachesNothingBelow) {
    Button& below = button("Below", {0, 0}, {300, 300});
    Button& locked = button("Locked", {0, 0}, {200, 200});
    locked.interactable = false;
    tap(center);
    // Both buttons feed the same counter, so zero rules out a click on the locked one and on the
    // one beneath it.
    EXPECT_EQ(counter_.hits, 0);
    EXPECT_FALSE(locked.held());
    EXPECT_FALSE(below.held());

    locked.interactable = true;
    tap(center);
    // One hit, not two: the enabled button takes the tap and the one below still gets nothing.
    EXPECT_EQ(counter_.hits, 1);
}

TEST_F(UiRouting, TopmostTouchTargetWins) {
    Counter& other = world().createObject("Other").addComponent<Counter>();
    Button& first = button("First", {0, 0}, {400, 200});
    Button& second = button("Second", {100, 0}, {400, 200});
    // Replaces the default binding, so the hits of the two buttons land in separate counters.
    second.onClick = {{other.gameObject(), "Counter", "Hit", std::nullopt}};
    // A caption over the first button is no touch target, so the press goes through to it.
    GameObject& caption = widget("Caption", {0, 0}, {400, 200}, &first.gameObject());
    caption.addComponent<Text>().text = "Play";

    struct Case {
        const char* where;
        Vec2 at;
        int firstHits, secondHits;
    };
    // The expected hits are running totals, so the order of the rows matters. Across, the first
    // button covers -200 to 200 and the second -100 to 300: -150 meets only the first, 50 meets
    // both and 250 only the second. A y of 300 is beyond their half height of 100.
    const Case cases[] = {
        {"only the first", center + Vec2{-150, 0}, 1, 0},
        {"overlap: the later sibling is on top", center + Vec2{50, 0}, 1, 1},
        {"only the second", center + Vec2{250, 0}, 1, 2},
        {"outside both", center + Vec2{0, 300}, 1, 2},
    };
    for (const Case& c : cases) {
        tap(c.at);
        EXPECT_EQ(counter_.hits, c.firstHits) << c.where;
        EXPECT_EQ(other.hits, c.secondHits) << c.where;
    }
    EXPECT_EQ(ui().hitTest(center + Vec2{50, 0}), &second.gameObject());
}

TEST_F(UiRouting, BlockingDimmerStopsTouchesReachingAButtonUnderIt) {
    button("Play", {0, 0}, {200, 100});
    // Made after the button and as large as the screen, so it lies over the button wherever the
    // touch lands.
    GameObject& dimmer = widget("Dimmer", {0, 0}, {1920, 1080});
    dimmer.addComponent<Image>().color = {0, 0, 0, 0.6f};

    press(center);
    // Asked between press and release, while the pointer is still down.
    EXPECT_TRUE(ui().pointerOnUi());
    release(center);
    EXPECT_EQ(counter_.hits, 0) << "the dimmer takes the touch";

    dimmer.getComponent<Image>()->raycastTarget = false;
    tap(center);
    EXPECT_EQ(counter_.hits, 1) << "a dimmer that is no touch target lets it through";

    // Made a touch target again first, so that only being inactive can explain why the next tap
    // gets through.
    dimmer.getComponent<Image>()->raycastTarget = true;
    dimmer.setActive(false);
    tap(center);
    EXPECT_EQ(counter_.hits, 2) << "an inactive dimmer blocks nothing";
}

// A closed pop-up waits at scale 0: its button must not catch touches anywhere on the screen.
TEST_F(UiRouting, ButtonOfAPanelShrunkToNothingTakesNoTouch) {
    GameObject& panel = widget("Panel", {0, 0}, {800, 600});
    button("Start", {0, -200}, {300, 120}, &panel);
    // Covers both axes at zero and each one alone, since a single zero axis already leaves no
    // area. The three taps hit the panel's centre, the button's place at full scale and a point
    // outside the 800x600 panel.
    for (const Vec3 scale : {Vec3{0, 0, 1}, Vec3{0, 1, 1}, Vec3{1, 0, 1}}) {
        panel.transform().setLocalScale(scale);
        for (const Vec2 at : {center, center + Vec2{0, -200}, center + Vec2{500, 300}}) tap(at);
        EXPECT_EQ(counter_.hits, 0);
    }
    panel.transform().setLocalScale({0.65f, 0.65f, 1});
    // The button's offset shrinks with its panel: -200 * 0.65 puts its centre 130 pixels below the
    // middle of the screen.
    tap(center + Vec2{0, -200 * 0.65f});
    EXPECT_EQ(counter_.hits, 1) << "grown again, it works where it is drawn";
}

TEST_F(UiRouting, ButtonClicksOnlyOnReleaseOverTheSameButton) {
    button("A", {-300, 0}, {200, 200});
    button("B", {300, 0}, {200, 200});
    press(center + Vec2{-300, 0});
    EXPECT_EQ(counter_.hits, 0) << "nothing on the press itself";
    moveTo(center + Vec2{300, 0});
    release(center + Vec2{300, 0});
    EXPECT_EQ(counter_.hits, 0) << "released over another button";

    press(center + Vec2{-300, 0});
    // A covers -400 to -200 across and -100 to 100 up, so (-250, 50) is still inside it.
    moveTo(center + Vec2{-250, 50});
    release(center + Vec2{-250, 50});
    EXPECT_EQ(counter_.hits, 1) << "moved but still over it";
}

TEST_F(UiRouting, SliderDragChangesValueAndCallsItsBindingOncePerChange) {
    GameObject& o = widget("Music", {0, 0}, {400, 40});
    o.addComponent<Image>();
    auto& slider = o.addComponent<Slider>();
    slider.onValueChanged.push_back(changed());
    // Created with no size of its own, so the width of 400 checked below has to come from the
    // slider.
    GameObject& fill = widget("Fill", {0, 0}, {0, 0}, &o);
    slider.fillRect = fill.getComponent<RectTransform>();

    press(center);  // the middle of the slider
    EXPECT_NEAR(slider.value(), 0.5f, 1e-4);
    EXPECT_EQ(counter_.changes, 1);
    // The slider runs from -200 to 200, so x = 100 gives (100 + 200) / 400 = 0.75. A y of 30 is
    // outside its half height of 20: a drag goes on when the pointer leaves the bar.
    moveTo(center + Vec2{100, 30});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4);
    EXPECT_EQ(counter_.changes, 2);
    frames(5);  // held still: no change, no call
    EXPECT_EQ(counter_.changes, 2);
    moveTo(center + Vec2{400, 0});
    moveTo(center + Vec2{600, 0});  // past the end: stays at 1
    EXPECT_EQ(slider.value(), 1.0f);
    // Two moves but one more call: the first reaches 1 and the second leaves the value there.
    EXPECT_EQ(counter_.changes, 3);
    EXPECT_NEAR(fill.getComponent<RectTransform>()->rectSize().x, 400, 1e-3) << "fill follows";
    release(center + Vec2{600, 0});
    moveTo(center);
    EXPECT_EQ(slider.value(), 1.0f) << "no drag after release";

    slider.interactable = false;
    // On an enabled slider this press would set 0.5, as it did at the start.
    press(center);
    EXPECT_EQ(slider.value(), 1.0f);
    EXPECT_EQ(counter_.changes, 3);
}

// The content is 600 taller than the view, so its local y runs from -300, showing the top, to 300,
// showing the bottom. Bar value v matches y = 300 - 600 * v.
class ScrollView : public UiRouting {
  protected:
    // A 400x300 view at the canvas centre holding 400x900 of content, with a scroll bar.
    GameObject& view_ = widget("View", {0, 0}, {400, 300});
    ScrollRect& scroll_ = view_.addComponent<ScrollRect>();
    GameObject& content_ = widget("Content", {0, -300}, {400, 900}, &view_);
    GameObject& bar_ = widget("Bar", {250, 0}, {20, 300});
    Scrollbar& scrollbar_ = bar_.addComponent<Scrollbar>();

    ScrollView() {
        view_.addComponent<Image>();
        scroll_.content = content_.getComponent<RectTransform>();
        bar_.addComponent<Image>();
        // Bound before the link is made, so the count of 3 expected after three setValue calls
        // also means that linking itself reports no change.
        scrollbar_.onValueChanged.push_back(changed());
        scroll_.verticalScrollbar = scrollbar_;
        scroll_.OnEnable();  // links the bar as a scene load would, after fields are set
    }
    float contentY() { return content_.transform().localPosition().y; }
};

TEST_F(ScrollView, ScrollbarValueMovesTheContentAndBack) {
    EXPECT_EQ(scrollbar_.value(), 1.0f) << "content starts at its top";
    scrollbar_.setValue(0);
    EXPECT_NEAR(contentY(), 300, 1e-3) << "bottom of the content at the bottom of the view";
    scrollbar_.setValue(0.5f);
    EXPECT_NEAR(contentY(), 0, 1e-3);
    scrollbar_.setValue(1);
    EXPECT_NEAR(contentY(), -300, 1e-3) << "and back to the top";
    EXPECT_EQ(counter_.changes, 3);

    // Dragging the content 150 pixels up shows a quarter further down.
    press(center);
    moveTo(center + Vec2{0, 150});
    release(center + Vec2{0, 150});
    // The content follows the pointer from -300 to -150, and (300 + 150) / 600 gives the bar value
    // 0.75.
    EXPECT_NEAR(contentY(), -150, 1e-3);
    EXPECT_NEAR(scrollbar_.value(), 0.75f, 1e-4);
    EXPECT_NEAR(scroll_.verticalNormalizedPosition(), 0.75f, 1e-4);

    // Stepping the bar down as the showcase does reads back clamped at 0.
    for (int i = 0; i < 12; ++i) scrollbar_.setValue(scrollbar_.value() - 0.1f);
    // From 0.75 the eighth step would pass zero, so the remaining steps start from the clamped
    // value and must stay there.
    EXPECT_EQ(scrollbar_.value(), 0.0f);
    EXPECT_NEAR(contentY(), 300, 1e-3);
}

TEST_F(ScrollView, VerticalOffStopsDraggingButNotTheScrollbar) {
    scroll_.vertical = false;
    press(center);
    moveTo(center + Vec2{0, 150});
    release(center + Vec2{0, 150});
    EXPECT_NEAR(contentY(), -300, 1e-3);
    scrollbar_.setValue(0);
    EXPECT_NEAR(contentY(), 300, 1e-3);
}

TEST_F(ScrollView, ContentOutsideTheViewIsClippedAndUntouchable) {
    // An item near the content's bottom sits below the view while the top is shown.
    Button& item = button("Item", {0, -350}, {200, 100}, &content_);
    const Vec2 itemAt = center + Vec2{0, -650};
    EXPECT_NE(ui().hitTest(itemAt), &item.gameObject());
    item.gameObject().getComponent<Image>()->color = {1, 0, 0, 1};
    const RgbImage shot = backend_->renderer().captureScreen();
    EXPECT_FALSE(near(shot.at(int(itemAt.x), int(itemAt.y)), {1, 0, 0, 1}));

    scrollbar_.setValue(0);  // now the item is in view
    // With the content at y = 300 the item's centre is at 300 - 350 = -50, inside the view's half
    // height of 150. That is screen row 490, the pixel read below.
    EXPECT_EQ(ui().hitTest(center + Vec2{0, -50}), &item.gameObject());
    const RgbImage shown = backend_->renderer().captureScreen();
    EXPECT_TRUE(near(shown.at(960, 490), {1, 0, 0, 1}));
}

TEST_F(ScrollView, DragThatStartsOnAButtonInsideScrollsInsteadOfClicking) {
    button("Item", {0, 300}, {200, 100}, &content_);  // at the top, in view
    press(center + Vec2{0, 0});
    moveTo(center + Vec2{0, 100});
    // The item has moved up 100 with the content, so the pointer is still over the button it
    // pressed. Release over the same button would normally click; here the drag has to cancel
    // that.
    release(center + Vec2{0, 100});
    EXPECT_EQ(counter_.hits, 0);
    EXPECT_NEAR(contentY(), -200, 1e-3);
}

}  // namespace
}  // namespace platform::test
