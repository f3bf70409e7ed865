#include "platform/tween/TweenService.hpp"

#include <algorithm>

#include "platform/scene/Transform.hpp"
#include "platform/time/Clock.hpp"

namespace platform {

Tween& Tween::ease(Ease ease) {
    if (service_)
        if (auto* r = service_->find(slot_, generation_)) r->ease = ease;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (service_)
        if (auto* r = service_->find(slot_, generation_))
            service_->extraOf(*r).onComplete = std::move(callback);
    return *this;
}

void Tween::kill() {
    if (service_)
        if (auto* r = service_->find(slot_, generation_)) service_->end(*r);
}

bool Tween::isActive() const {
    return service_ && service_->find(slot_, generation_) != nullptr;
}

namespace {

using Values = float[4];

void put(Values out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void put(Values out, Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Where the tween is at progress `e`: the exact end once done.
Vec3 vecAt(const Values from, const Values span, const Values to, float e, bool done) {
    if (done) return {to[0], to[1], to[2]};
    return {from[0] + span[0] * e, from[1] + span[1] * e, from[2] + span[2] * e};
}

Color colorAt(const Values from, const Values span, const Values to, float e, bool done) {
    if (done) return {to[0], to[1], to[2], to[3]};
    return {from[0] + span[0] * e, from[1] + span[1] * e, from[2] + span[2] * e,
            from[3] + span[3] * e};
}

}  // namespace

TweenService::Running* TweenService::find(std::uint32_t slot, std::uint32_t generation) {
    if (slot >= slots_.size() || slots_[slot].generation != generation) return nullptr;
    return &running_[slots_[slot].index];
}

TweenService::Extra& TweenService::extraOf(Running& r) {
    if (r.extra == noExtra) {
        if (freeExtras_.empty()) {
            r.extra = static_cast<std::uint32_t>(extras_.size());
            extras_.emplace_back();
        } else {
            r.extra = freeExtras_.back();
            freeExtras_.pop_back();
        }
    }
    return extras_[r.extra];
}

// The tween is over: its handle goes dead at once, its entry and callables at the next sweep
// (a step or a completion that ends it may still be running).
void TweenService::end(Running& r) {
    r.alive = false;
    ++ended_;
    ++slots_[r.slot].generation;
    freeSlots_.push_back(r.slot);
}

Tween TweenService::start(const Object& target, void* subject, TweenChannel channel,
                          float duration) {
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
    r.target = target.handleId();
    r.subject = subject;
    r.duration = std::max(0.0, static_cast<double>(duration));
    r.perSecond = r.duration > 0 ? 1 / r.duration : 0;
    r.slot = slot;
    r.channel = channel;
    return Tween(this, slot, slots_[slot].generation);
}

Tween TweenService::add(const Object& target, float duration, Step step) {
    Tween tween = start(target, nullptr, TweenChannel::Custom, duration);
    extraOf(running_.back()).step = std::move(step);
    return tween;
}

Tween TweenService::add(Transform& target, TweenChannel channel, Vec3 to, float duration) {
    Tween tween = start(target, &target, channel, duration);
    put(running_.back().to, to);
    return tween;
}

Tween TweenService::add(const Object& owner, Color& color, TweenChannel channel, Color to,
                        float duration) {
    Tween tween = start(owner, &color, channel, duration);
    put(running_.back().to, to);
    return tween;
}

// The start value, read when the tween first runs, and the way from it to the end: the
// difference, or for rotations the short turn on each axis.
void TweenService::takeStart(Running& r) {
    if (r.channel == TweenChannel::Color || r.channel == TweenChannel::Alpha) {
        put(r.from, *static_cast<Color*>(r.subject));
        for (int i = 0; i < 4; ++i) r.span[i] = r.to[i] - r.from[i];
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
    for (int i = 0; i < 3; ++i)
        r.span[i] = turn ? deltaAngle(r.from[i], r.to[i]) : r.to[i] - r.from[i];
}

// A plain tween's value at eased progress `e`.
inline void TweenService::apply(Running& r, float e, bool done) {
    if (r.channel == TweenChannel::Color) {
        *static_cast<Color*>(r.subject) = colorAt(r.from, r.span, r.to, e, done);
        return;
    }
    if (r.channel == TweenChannel::Alpha) {
        static_cast<Color*>(r.subject)->a = done ? r.to[3] : r.from[3] + r.span[3] * e;
        return;
    }
    auto& t = *static_cast<Transform*>(r.subject);
    const Vec3 v = vecAt(r.from, r.span, r.to, e, done);
    switch (r.channel) {
        case TweenChannel::Position:
            t.setPosition(v);
            break;
        case TweenChannel::LocalPosition:
            t.setLocalPosition(v);
            break;
        case TweenChannel::LocalScale:
            t.setLocalScale(v);
            break;
        case TweenChannel::Rotation:
            t.setEulerAngles(v);
            break;
        default:
            t.setLocalEulerAngles(v);
            break;
    }
}

void TweenService::update() {
    const double dt = clock_.deltaTimeExact();
    const auto& handles = detail::HandleTable::instance();
    // A tween made by a completion starts next frame: this frame's time is already spent by
    // the link that ended, so a chain takes exactly the sum of its durations. Entries are taken
    // by index since callbacks may add more.
    for (std::size_t i = 0, n = running_.size(); i < n; ++i) {
        Running& r = running_[i];
        if (!r.alive) continue;
        if (!handles.resolve(r.target)) {
            end(r);
            continue;
        }
        const bool first = !r.started;
        r.started = true;
        r.elapsed += dt;
        const bool done = r.elapsed + timeEpsilon >= r.duration;
        const float e =
            applyEase(r.ease, done ? 1.0f : static_cast<float>(r.elapsed * r.perSecond));
        if (r.channel != TweenChannel::Custom) {
            if (first) takeStart(r);
            apply(r, e, done);
        } else {
            extras_[r.extra].step(e, first, done);
        }
        // A step may have started tweens (moving the array) or killed this one.
        Running& ran = running_[i];
        if (!done || !ran.alive) continue;
        end(ran);
        if (ran.extra == noExtra) continue;
        if (auto callback = std::move(extras_[ran.extra].onComplete)) callback();
    }
    if (ended_ > 0) sweep();
}

// Drops ended entries, keeping the rest in the order they were made (the order completions
// run in), and frees their callables.
void TweenService::sweep() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < running_.size(); ++i) {
        Running& r = running_[i];
        if (!r.alive) {
            if (r.extra != noExtra) {
                extras_[r.extra] = {};
                freeExtras_.push_back(r.extra);
            }
            continue;
        }
        if (kept != i) {
            running_[kept] = r;
            slots_[r.slot].index = static_cast<std::uint32_t>(kept);
        }
        ++kept;
    }
    running_.resize(kept);
    ended_ = 0;
}

void TweenService::killAll(const Object& target) {
    const HandleId id = target.handleId();
    for (auto& r : running_)
        if (r.alive && r.target == id) end(r);
}

}  // namespace platform
