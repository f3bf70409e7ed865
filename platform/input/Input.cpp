/*
 * Turns raw events into the pointer and back-key state of one frame. Pushing only appends under
 * the mutex; beginFrame takes the whole queue and replays it in arrival order, so state changes
 * only there.
 */
#include "platform/input/Input.hpp"

namespace platform {

void Input::push(Event event) {
    std::lock_guard lock(mutex_);
    queued_.push_back(event);
}

void Input::beginFrame() {
    std::vector<Event> events;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short and lets a capture push events without deadlock; those
        // wait for the next frame.
        events.swap(queued_);
    }
    pressed_ = released_ = backPressed_ = false;
    // The copy keeps the callable alive if it replaces capture_ while running.
    const auto capture = capture_;
    for (const Event& e : events) {
        if (capture && capture(e)) {
            if (e.kind == EventKind::PointerUp) held_ = false;
            if (e.kind == EventKind::BackUp) backDown_ = false;
            continue;
        }
        switch (e.kind) {
            case EventKind::PointerDown:
                if (held_) break;  // a second finger is not the primary pointer
                held_ = pressed_ = true;
                position_ = pressPosition_ = e.position;
                break;
            case EventKind::PointerMove:
                position_ = e.position;
                break;
            case EventKind::PointerUp:
                if (!held_) break;
                held_ = false;
                released_ = true;
                position_ = e.position;
                break;
            case EventKind::BackDown:
                // A repeated BackDown without a BackUp is no new press, but it must not erase one
                // seen earlier this frame.
                backPressed_ = backPressed_ || !backDown_;
                backDown_ = true;
                break;
            case EventKind::BackUp:
                backDown_ = false;
                break;
        }
    }
}

}  // namespace platform
