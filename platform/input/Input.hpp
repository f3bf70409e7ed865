#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/scene/Math.hpp"

namespace platform {

// The primary pointer (first touch or the left mouse button) and the back key, as the game reads
// them during a frame. Positions are screen pixels, origin bottom-left, y up. The SDL backend and
// the automation driver both feed events in; they take effect at the next input stage, so real
// and injected input go the same way.
class Input {
  public:
    enum class EventKind { PointerDown, PointerMove, PointerUp, BackDown, BackUp };
    struct Event {
        EventKind kind;
        Vec2 position;  // pointer events
    };

    void push(Event event);
    void pointerDown(Vec2 position) { push({EventKind::PointerDown, position}); }
    void pointerMove(Vec2 position) { push({EventKind::PointerMove, position}); }
    void pointerUp(Vec2 position) { push({EventKind::PointerUp, position}); }
    void backKey(bool down) { push({down ? EventKind::BackDown : EventKind::BackUp, {}}); }

    // Frame stage: applies the events that arrived since the last frame.
    void beginFrame();

    // While set, every event is offered to `capture` first, and one it takes never reaches the
    // game (a full-screen ad takes all input). A hold the game saw begin ends quietly, with no
    // release, when its release is taken. Set or cleared by `capture` itself, it applies from
    // the next frame. Main thread only.
    void setCapture(std::function<bool(const Event&)> capture) { capture_ = std::move(capture); }

    // Went down / up during this frame (both when a tap fits in one frame).
    [[nodiscard]] bool pointerPressed() const noexcept { return pressed_; }
    [[nodiscard]] bool pointerReleased() const noexcept { return released_; }
    [[nodiscard]] bool pointerHeld() const noexcept { return held_; }
    // Last known position, also after release.
    [[nodiscard]] Vec2 pointerPosition() const noexcept { return position_; }
    // Where the press of this frame happened (the position may have moved on since).
    [[nodiscard]] Vec2 pressPosition() const noexcept { return pressPosition_; }
    // Down at some moment of this frame: a tap shorter than a frame counts as held in it.
    [[nodiscard]] bool backKeyHeld() const noexcept { return backDown_ || backPressed_; }
    // Went down during this frame.
    [[nodiscard]] bool backKeyPressed() const noexcept { return backPressed_; }

    // With multi-touch off only the first finger is reported; the game switches it off.
    void setMultiTouchEnabled(bool enabled) noexcept { multiTouch_ = enabled; }
    [[nodiscard]] bool multiTouchEnabled() const noexcept { return multiTouch_; }

  private:
    std::mutex mutex_;  // events may be pushed from the backend's event thread on phones
    std::vector<Event> queued_;
    std::function<bool(const Event&)> capture_;
    bool pressed_ = false, released_ = false, held_ = false;
    bool backDown_ = false, backPressed_ = false;  // backDown_: as the key is now
    bool multiTouch_ = true;
    Vec2 position_{};
    Vec2 pressPosition_{};
};

}  // namespace platform
