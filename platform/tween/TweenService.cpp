#include "platform/tween/TweenService.hpp"

#include <algorithm>

#include "platform/scene/Transform.hpp"
#include "platform/time/Clock.hpp"

namespace platform {

Tween& Tween::ease(Ease ease) {
    if (service_)
        if (auto i = service_->find(slot_, generation_); i != TweenService::none)
            service_->running_[i].ease = ease;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (service_)
        if (auto i = service_->find(slot_, generation_); i != TweenService::none)
            service_->extraOf(i).onComplete = std::move(callback);
    return *this;
}

void Tween::kill() {
    if (service_)
        if (auto i = service_->find(slot_, generation_); i != TweenService::none) service_->end(i);
}

bool Tween::isActive() const {
    return service_ && service_->find(slot_, generation_) != TweenService::none;
}

namespace {

// The values of a tween, in the order its channel has them.
struct Values {
    float v[4]{};
    Values(Vec3 p) : v{p.x, p.y, p.z, 0} {}
    Values(Color c) : v{c.r, c.g, c.b, c.a} {}
};

void put(float (&out)[4], const Values& values) {
    std::copy(std::begin(values.v), std::end(values.v), out);
}

// A plain tween's value: its start plus its way times the eased progress `e` (for transform
// channels the fourth lane is zero and unused).
struct At {
    float v[4];
};

At valueAt(const float (&from)[4], const float (&span)[4], float e) {
    At at;
    for (int k = 0; k < 4; ++k) at.v[k] = from[k] + span[k] * e;
    return at;
}

// Writes a plain tween's value to what it drives.
inline void write(void* subject, TweenChannel channel, const float (&v)[4]) {
    if (channel == TweenChannel::Color || channel == TweenChannel::Alpha) {
        auto& c = *static_cast<Color*>(subject);
        if (channel == TweenChannel::Alpha)
            c.a = v[3];
        else
            c = Color{v[0], v[1], v[2], v[3]};
        return;
    }
    auto& t = *static_cast<Transform*>(subject);
    const Vec3 p{v[0], v[1], v[2]};
    switch (channel) {
        case TweenChannel::Position:
            t.setPosition(p);
            break;
        case TweenChannel::LocalPosition:
            t.setLocalPosition(p);
            break;
        case TweenChannel::LocalScale:
            t.setLocalScale(p);
            break;
        case TweenChannel::Rotation:
            t.setEulerAngles(p);
            break;
        default:
            t.setLocalEulerAngles(p);
            break;
    }
}

// How far ahead of the running tween a frame's pass fetches the targets: many tweens on as many
// objects walk memory the cache has not seen.
constexpr std::size_t prefetchAhead = 16;

// A transform's values sit past its object's header, across its first two cache lines. Custom
// steps have no subject.
inline void fetchAhead(const void* subject) {
    if (!subject) return;
    const auto* bytes = static_cast<const char*>(subject);
    __builtin_prefetch(bytes, 1);
    __builtin_prefetch(bytes + 64, 1);
}

}  // namespace

std::size_t TweenService::find(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size() || slots_[slot].generation != generation) return none;
    return slots_[slot].index;
}

TweenService::Extra& TweenService::extraOf(std::size_t i) {
    std::uint32_t& extra = ends_[i].extra;
    if (extra == noExtra) {
        if (freeExtras_.empty()) {
            extra = static_cast<std::uint32_t>(extras_.size());
            extras_.emplace_back();
        } else {
            extra = freeExtras_.back();
            freeExtras_.pop_back();
        }
    }
    return extras_[extra];
}

// The tween is over: its handle goes dead at once, its entry and callables at the next sweep
// (a step or a completion that ends it may still be running).
void TweenService::end(std::size_t i) {
    running_[i].alive = false;
    ++ended_;
    const std::uint32_t slot = ends_[i].slot;
    ++slots_[slot].generation;
    freeSlots_.push_back(slot);
}

Tween TweenService::start(const Object& target, void* subject, TweenChannel channel, float duration,
                          const float (&to)[4]) {
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    slots_[slot].index = static_cast<std::uint32_t>(running_.size());
    Running& r = running_.emplace_back();
    const HandleId id = target.handleId();
    r.targetSerial = id.serial;
    r.targetSlot = id.slot;
    r.subject = subject;
    r.duration = std::max(0.0f, duration);
    r.perSecond = r.duration > 0 ? 1 / r.duration : 0;
    r.channel = channel;
    elapsed_.push_back(0);
    End& e = ends_.emplace_back();
    std::copy(std::begin(to), std::end(to), e.to);
    e.slot = slot;
    return Tween(this, slot, slots_[slot].generation);
}

Tween TweenService::add(const Object& target, float duration, Step step) {
    Tween tween = start(target, nullptr, TweenChannel::Custom, duration, {});
    extraOf(running_.size() - 1).step = std::move(step);
    return tween;
}

Tween TweenService::add(Transform& target, TweenChannel channel, Vec3 to, float duration) {
    return start(target, &target, channel, duration, Values(to).v);
}

Tween TweenService::add(const Object& owner, Color& color, TweenChannel channel, Color to,
                        float duration) {
    return start(owner, &color, channel, duration, Values(to).v);
}

// The start value, read when the tween first runs, and the way from it to the end: the
// difference, or for rotations the short turn on each axis.
void TweenService::takeStart(std::size_t i) {
    Running& r = running_[i];
    const float(&to)[4] = ends_[i].to;
    if (r.channel == TweenChannel::Color || r.channel == TweenChannel::Alpha) {
        put(r.from, *static_cast<Color*>(r.subject));
        for (int k = 0; k < 4; ++k) r.span[k] = to[k] - r.from[k];
        return;
    }
    const auto& t = *static_cast<Transform*>(r.subject);
    const bool turn =
        r.channel == TweenChannel::Rotation || r.channel == TweenChannel::LocalRotation;
    switch (r.channel) {
        case TweenChannel::Position:
            put(r.from, t.position());
            break;
        case TweenChannel::LocalPosition:
            put(r.from, t.localPosition());
            break;
        case TweenChannel::LocalScale:
            put(r.from, t.localScale());
            break;
        case TweenChannel::Rotation:
            put(r.from, t.eulerAngles());
            break;
        default:
            put(r.from, t.localEulerAngles());
            break;
    }
    for (int k = 0; k < 3; ++k) r.span[k] = turn ? deltaAngle(r.from[k], to[k]) : to[k] - r.from[k];
}

void TweenService::update() {
    const double dt = clock_.deltaTimeExact();
    const auto& handles = detail::HandleTable::instance();
    // A tween made by a completion starts next frame: this frame's time is already spent by
    // the link that ended, so a chain takes exactly the sum of its durations. Entries are taken
    // by index since callbacks may add more.
    Running* running = running_.data();
    double* elapsed = elapsed_.data();
    for (std::size_t i = 0, n = running_.size(); i < n; ++i) {
        if (i + prefetchAhead < n) fetchAhead(running[i + prefetchAhead].subject);
        Running& r = running[i];
        if (!r.alive) continue;
        if (!handles.resolve({r.targetSlot, r.targetSerial})) {
            end(i);
            continue;
        }
        const double t = elapsed[i] += dt;
        const bool done = t + timeEpsilon >= r.duration;
        // Most tweens of most frames: a plain one on its way.
        if (r.started && !done && r.channel != TweenChannel::Custom) {
            const float e = applyEase(r.ease, static_cast<float>(t * r.perSecond));
            write(r.subject, r.channel, valueAt(r.from, r.span, e).v);
            continue;
        }
        stepOnce(i, done);
        // A step may have started tweens, moving the arrays.
        running = running_.data();
        elapsed = elapsed_.data();
    }
    if (ended_ > 0) sweep();
}

// A tween's first or last update, or a custom step: what the frame's pass leaves aside.
void TweenService::stepOnce(std::size_t i, bool done) {
    Running& r = running_[i];
    const bool first = !r.started;
    r.started = true;
    const float e = applyEase(r.ease, done ? 1.0f : static_cast<float>(elapsed_[i] * r.perSecond));
    if (r.channel != TweenChannel::Custom) {
        if (first) takeStart(i);
        // The exact end once done.
        if (done)
            write(r.subject, r.channel, ends_[i].to);
        else
            write(r.subject, r.channel, valueAt(r.from, r.span, e).v);
    } else {
        extras_[ends_[i].extra].step(e, first, done);
    }
    // A step may have started tweens (moving the arrays) or killed this one.
    if (!done || !running_[i].alive) return;
    end(i);
    if (ends_[i].extra == noExtra) return;
    if (auto callback = std::move(extras_[ends_[i].extra].onComplete)) callback();
}

// Drops ended entries, keeping the rest in the order they were made (the order completions
// run in), and frees their callables.
void TweenService::sweep() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < running_.size(); ++i) {
        if (!running_[i].alive) {
            if (const std::uint32_t extra = ends_[i].extra; extra != noExtra) {
                extras_[extra] = {};
                freeExtras_.push_back(extra);
            }
            continue;
        }
        if (kept != i) {
            running_[kept] = running_[i];
            elapsed_[kept] = elapsed_[i];
            ends_[kept] = ends_[i];
            slots_[ends_[kept].slot].index = static_cast<std::uint32_t>(kept);
        }
        ++kept;
    }
    running_.resize(kept);
    elapsed_.resize(kept);
    ends_.resize(kept);
    ended_ = 0;
}

void TweenService::killAll(const Object& target) {
    const HandleId id = target.handleId();
    for (std::size_t i = 0; i < running_.size(); ++i)
        if (running_[i].alive && running_[i].targetSlot == id.slot &&
            running_[i].targetSerial == id.serial)
            end(i);
}

}  // namespace platform
