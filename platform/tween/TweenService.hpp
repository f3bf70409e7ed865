#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/scene/Math.hpp"
#include "platform/scene/Object.hpp"
#include "platform/tween/Ease.hpp"

namespace platform {

class Clock;
class Transform;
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
    Tween(TweenService* service, std::uint32_t slot, std::uint32_t generation)
        : service_(service), slot_(slot), generation_(generation) {}
    TweenService* service_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// What a plain tween drives: a transform's value (world or local) or a colour field.
enum class TweenChannel : std::uint8_t {
    Position,
    LocalPosition,
    LocalScale,
    Rotation,  // Euler angles, the shortest way round on each axis
    LocalRotation,
    Color,
    Alpha,
    Custom  // a step function (value tweens and anything else)
};

// Runs every tween on game time. A tween is tied to a target object (a transform, a sprite, a
// widget); when the target is destroyed the tween is dropped silently.
//
// Running tweens sit in one array in the order they were made, so a frame is one pass over
// plain values; only custom steps and completions are callables, kept aside. A handle is a slot
// and a generation, so finding, killing or checking a tween costs the same at any count.
class TweenService {
  public:
    // Called with eased progress; `first` on the first update (take the start value then),
    // `done` on the last one (set the exact end value then).
    using Step = std::function<void(float eased, bool first, bool done)>;

    explicit TweenService(const Clock& clock) : clock_(clock) {}

    Tween add(const Object& target, float duration, Step step);
    // A transform's position, scale or rotation to `to`, its start value taken at the first
    // update. Channel is one of the transform ones.
    Tween add(Transform& target, TweenChannel channel, Vec3 to, float duration);
    // The colour field `color` of `owner` to `to`; Alpha tweens only its alpha (to `to.a`).
    Tween add(const Object& owner, Color& color, TweenChannel channel, Color to, float duration);

    void update();
    // Kills every tween of this target, without callbacks.
    void killAll(const Object& target);

    [[nodiscard]] std::size_t activeCount() const noexcept { return running_.size() - ended_; }

  private:
    friend class Tween;
    static constexpr std::uint32_t noExtra = ~std::uint32_t{0};

    // What every frame reads of a running tween: a frame of many tweens costs the memory it
    // reads more than its arithmetic. The time run so far, the one value every frame writes,
    // sits apart in elapsed_, so the lines read here stay clean; the target's handle sits with
    // the rest, read only when something was destroyed.
    struct Running {
        void* subject = nullptr;  // the Transform or the Color a plain tween writes
        float duration = 0;       // as given, so the end falls where it always did
        float perSecond = 0;      // 1 / duration
        // The start value and the way from it to the end (the difference, or the short turn).
        float from[4]{}, span[4]{};
        TweenChannel channel = TweenChannel::Custom;
        Ease ease = Ease::OutQuad;
        bool started = false;
        bool alive = true;
        bool plain = false;  // a plain tween, alive and started: the frame's fast path
    };
    static_assert(sizeof(Running) == 56);
    // The rest, read at the start and the end, and the target's handle: the same index in ends_.
    struct End {
        float to[4]{};
        std::uint64_t targetSerial = 0;  // the target's handle, split to pack it tight
        std::uint32_t targetSlot = 0;
        std::uint32_t slot = 0;         // its handle's slot
        std::uint32_t extra = noExtra;  // index into extras_
    };
    // The callables of a tween that has any. Kept in a deque: a step may start tweens while it
    // runs, which must not move it.
    struct Extra {
        Step step;
        std::function<void()> onComplete;
    };
    struct Slot {
        std::uint32_t index = 0;  // into running_
        std::uint32_t generation = 1;
    };

    Tween start(const Object& target, void* subject, TweenChannel channel, float duration,
                const float (&to)[4]);
    // Index into running_ of a live tween, or `none`.
    static constexpr std::size_t none = ~std::size_t{0};
    [[nodiscard]] std::size_t find(std::uint32_t slot, std::uint32_t generation) const;
    Extra& extraOf(std::size_t i);
    void takeStart(std::size_t i);
    void stepOnce(std::size_t i, bool done);
    void end(std::size_t i);
    void sweep();

    const Clock& clock_;
    std::vector<Running> running_;
    std::vector<double> elapsed_;  // game time each has run, the same index in running_
    std::vector<End> ends_;
    std::size_t ended_ = 0;  // ended entries still in running_ until the next sweep
    // The handle table's release count when every running tween's target was last seen alive:
    // while it stands there, no target can have gone.
    std::uint64_t targetsSeenAt_ = ~std::uint64_t{0};
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::deque<Extra> extras_;
    std::vector<std::uint32_t> freeExtras_;
};

}  // namespace platform
