#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/scene/Object.hpp"
#include "platform/tween/Ease.hpp"

namespace platform {

class Clock;
class TweenService;

// A running tween, as its starter holds it: set the ease and the completion, or kill it.
class Tween {
  public:
    Tween() = default;

    Tween& ease(Ease ease);
    // Runs once, when the end value has landed; never when the tween is killed or its target
    // dies first. It may start the next tween of a chain or destroy the target.
    Tween& onComplete(std::function<void()> callback);
    // The same, bound to the component that started the tween: `step(owner)` runs only while
    // `owner` lives, so a chain never reaches into a scene that has gone.
    template <class C, class F>
    Tween& onComplete(C& owner, F step) {
        return onComplete([ref = Ref<C>(&owner), step = std::move(step)]() mutable {
            if (C* o = ref.get()) step(*o);
        });
    }
    void kill();
    [[nodiscard]] bool isActive() const;

  private:
    friend class TweenService;
    Tween(TweenService* service, std::uint64_t id) : service_(service), id_(id) {}
    TweenService* service_ = nullptr;
    std::uint64_t id_ = 0;
};

// Runs every tween on game time. A tween is tied to a target object (a transform, a sprite, a
// widget); when the target is destroyed the tween is dropped silently.
class TweenService {
  public:
    // Called with eased progress; `first` on the first update (take the start value then),
    // `done` on the last one (set the exact end value then).
    using Step = std::function<void(float eased, bool first, bool done)>;

    explicit TweenService(const Clock& clock) : clock_(clock) {}

    Tween add(const Object& target, float duration, Step step);
    void update();
    // Kills every tween of this target, without callbacks.
    void killAll(const Object& target);

    [[nodiscard]] std::size_t activeCount() const;

  private:
    friend class Tween;
    struct Entry {
        std::uint64_t id = 0;
        HandleId target;
        double duration = 0;
        double elapsed = 0;
        Ease ease = Ease::OutQuad;
        bool started = false;
        bool alive = true;
        Step step;
        std::function<void()> onComplete;
    };
    Entry* find(std::uint64_t id);

    const Clock& clock_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
