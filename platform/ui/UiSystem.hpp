#pragma once

#include <optional>

#include "platform/render/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Slider.hpp"

namespace platform {

class Engine;
class DrawContext;

// Routes the primary pointer to the UI and draws the canvases. Runs in FrameStage::Input, right
// after the engine has applied the frame's pointer events, so real and injected input take the
// same path:
// - a press goes to the topmost active touch target under the pointer (a blocking dimmer stops
//   it there); the nearest control on that object or above it takes it: a button, slider,
//   scroll bar or scroll view (a control that is not interactable swallows it);
// - a button runs its bindings on release over the same button, if still interactable; a
//   press that drags more than `dragThreshold` pixels inside a scroll view scrolls it instead;
// - sliders, scroll bars and scroll views follow the pointer while it is held.
class UiSystem {
  public:
    static constexpr float dragThreshold = 12;

    // Hooks routing into the input stage and, when a renderer runs, the canvases into its draw.
    void attach(Engine& engine);
    void route(Engine& engine);

    // The topmost touch target under a screen point, or null.
    [[nodiscard]] GameObject* hitTest(Vec2 screen) const;
    // True while the pointer press of this frame or the held one went to the UI.
    [[nodiscard]] bool pointerOnUi() const noexcept { return onUi_; }

    static void draw(DrawContext& ctx);

  private:
    enum class Mode { None, Button, Slider, Scrollbar, Scroll };
    void press(Vec2 at, const CameraView& view);
    void drag(Vec2 at, const CameraView& view);
    void release(Vec2 at, const CameraView& view);
    void startScroll(ScrollRect& scroll, Vec2 at);

    Mode mode_ = Mode::None;
    Ref<Button> button_;
    Ref<Slider> slider_;
    Ref<Scrollbar> scrollbar_;
    Ref<ScrollRect> scroll_;
    Vec2 pressAt_;
    float startValue_ = 0;
    bool onUi_ = false;
};

// Installs the UI router into a running engine (the SDL backend does this).
UiSystem& installUi(Engine& engine);

}  // namespace platform
