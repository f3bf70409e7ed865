/*
 * Turns one player action into engine input calls plus the frames that let the game see them.
 * Every frame goes through step(), which runs the app's frame hook, counts the frame and then asks
 * the watcher. A refusal by the watcher is latched, so later steps do nothing. pointer_ holds the
 * last position sent, and move(), scrub() and release() start from it.
 */
#include "platform/automation/PlayerInput.hpp"

#include "platform/Engine.hpp"

namespace platform {

PlayerInput::PlayerInput(Engine& engine, AutomationHooks hooks)
    : engine_(engine), hooks_(std::move(hooks)), pointer_(engine.input().pointerPosition()) {}

bool PlayerInput::stopped() const {
    return watcherStopped_ || engine_.quitRequested();
}

bool PlayerInput::step() {
    if (stopped()) return false;
    hooks_.runFrame();
    ++framesRun_;
    // The frame that makes the watcher refuse still returns true; the next step() is the first to
    // return false.
    if (watcher_ && !watcher_()) watcherStopped_ = true;
    return true;
}

bool PlayerInput::frames(int count) {
    for (int i = 0; i < count; ++i)
        if (!step()) return false;
    return true;
}

bool PlayerInput::passed(double start, double seconds) const {
    return engine_.clock().realtime() - start >= seconds - timeEpsilon;
}

bool PlayerInput::wait(double seconds) {
    const double start = engine_.clock().realtime();
    while (!passed(start, seconds))
        if (!step()) return false;
    return true;
}

bool PlayerInput::tap(Vec2 at) {
    if (!press(at)) return false;
    return release();
}

bool PlayerInput::press(Vec2 at) {
    pointer_ = at;
    engine_.input().pointerDown(at);
    return step();
}

bool PlayerInput::move(Vec2 vector, int frames) {
    const Vec2 from = pointer_;
    for (int i = 1; i <= frames; ++i) {
        // Worked out from the start point, not added up, so rounding does not build up: (30, 0)
        // over 3 frames gives offsets 10, 20, 30.
        pointer_ = from + vector * (static_cast<float>(i) / static_cast<float>(frames));
        engine_.input().pointerMove(pointer_);
        if (!step()) return false;
    }
    return true;
}

bool PlayerInput::scrub(int frames, float radius) {
    // Right, left, right, left with the height changing every second frame: always within the
    // radius of the centre on each axis.
    const Vec2 centre = pointer_;
    for (int i = 0; i < frames; ++i) {
        const float dx = i % 2 == 0 ? radius : -radius;
        const float dy = (i / 2) % 2 == 0 ? radius / 2 : -radius / 2;
        // With radius 6 the offsets run (6, 3), (-6, 3), (6, -3), (-6, -3). The pointer stays at
        // the last one, which the next call takes as its centre.
        pointer_ = centre + Vec2{dx, dy};
        engine_.input().pointerMove(pointer_);
        if (!step()) return false;
    }
    return true;
}

bool PlayerInput::release() {
    engine_.input().pointerUp(pointer_);
    return step();
}

bool PlayerInput::backKey() {
    engine_.input().backKey(true);
    const bool ran = step();
    // Sent even when no frame ran, so the key is not left held.
    engine_.input().backKey(false);
    return ran;
}

bool PlayerInput::setFocus(bool focused) {
    if (!hooks_.setFocus) return false;
    hooks_.setFocus(focused);
    return true;
}

std::optional<Vec2> PlayerInput::screenPoint(const GameObject& object) const {
    if (hooks_.screenPoint)
        if (auto p = hooks_.screenPoint(object)) return p;
    if (!hooks_.worldToScreen) return std::nullopt;
    return hooks_.worldToScreen(object.transform().position());
}

}  // namespace platform
