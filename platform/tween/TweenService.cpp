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

inline At valueAt(const float (&from)[4], const float (&span)[4], float e) {
    At at;
    for (int k = 0; k < 4; ++k) at.v[k] = from[k] + span[k] * e;
    return at;
}

// Writes a plain tween's value to what it drives.
inline void write(void* subject, TweenChannel channel, const float (&v)[4]) {
    const Vec3 p{v[0], v[1], v[2]};
    switch (channel) {
        case TweenChannel::Position:
            static_cast<Transform*>(subject)->setPosition(p);
            return;
        case TweenChannel::LocalPosition:
            static_cast<Transform*>(subject)->setLocalPosition(p);
            return;
        case TweenChannel::LocalScale:
            static_cast<Transform*>(subject)->setLocalScale(p);
            return;
        case TweenChannel::Rotation:
            static_cast<Transform*>(subject)->setEulerAngles(p);
            return;
        case TweenChannel::LocalRotation:
            static_cast<Transform*>(subject)->setLocalEulerAngles(p);
            return;
        case TweenChannel::Color:
            *static_cast<Color*>(subject) = Color{v[0], v[1], v[2], v[3]};
            return;
        case TweenChannel::Alpha:
            static_cast<Color*>(subject)->a = v[3];
            return;
        case TweenChannel::Custom:
            return;
    }
}

// The same for a tween on its way, the frame's hot path: moves are tested first (most tweens
// are), and each channel works out only the lanes it writes, straight into the target.
[[gnu::always_inline]] inline void writeAt(void* subject, TweenChannel channel,
                                           const float (&from)[4], const float (&span)[4],
                                           float e) {
    const auto at = [&](int k) { return from[k] + span[k] * e; };
    const auto xyz = [&] { return Vec3{at(0), at(1), at(2)}; };
    auto& t = *static_cast<Transform*>(subject);
    if (channel == TweenChannel::Position) [[likely]]
        return t.setPosition(xyz());
    if (channel == TweenChannel::LocalPosition) return t.setLocalPosition(xyz());
    if (channel == TweenChannel::LocalScale) return t.setLocalScale(xyz());
    write(subject, channel, valueAt(from, span, e).v);
}

// How far ahead of the running tween a frame's pass fetches the targets: many tweens on as many
// objects walk memory the cache has not seen.
constexpr std::size_t prefetchAhead = 32;

// Fetches the bytes a tween's write touches: a colour, or a transform's own values, which sit
// past its component's header. A custom step's null subject costs nothing: a prefetch never
// faults.
inline void fetchAhead(const void* subject, TweenChannel channel) {
    // Indexed rather than branched on: the pass runs through mixed channels.
    constexpr std::size_t first[2] = {sizeof(Component), 0};
    constexpr std::size_t last[2] = {sizeof(Transform) - 1, sizeof(Color) - 1};
    const bool color = channel == TweenChannel::Color || channel == TweenChannel::Alpha;
    const auto* bytes = static_cast<const char*>(subject);
    __builtin_prefetch(bytes + first[color], 1);
    __builtin_prefetch(bytes + last[color], 1);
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
    running_[i].alive = running_[i].plain = false;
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
    r.subject = subject;
    r.duration = std::max(0.0f, duration);
    r.perSecond = r.duration > 0 ? 1 / r.duration : 0;
    r.channel = channel;
    elapsed_.push_back(0);
    End& e = ends_.emplace_back();
    std::copy(std::begin(to), std::end(to), e.to);
    const HandleId id = target.handleId();
    e.targetSerial = id.serial;
    e.targetSlot = id.slot;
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
    // Targets are looked up only once something has been destroyed since they were last seen
    // alive; one destroyed during the pass has the rest of it look theirs up.
    const std::uint64_t releases = handles.releases();
    const std::uint64_t seenAt = targetsSeenAt_;
    // A tween made by a completion starts next frame: this frame's time is already spent by
    // the link that ended, so a chain takes exactly the sum of its durations. Entries are taken
    // by index since callbacks may add more.
    Running* running = running_.data();
    double* elapsed = elapsed_.data();
    for (std::size_t i = 0, n = running_.size(); i < n; ++i) {
        if (i + prefetchAhead < n) [[likely]] {
            const Running& ahead = running[i + prefetchAhead];
            fetchAhead(ahead.subject, ahead.channel);
        }
        Running& r = running[i];
        if (!r.alive) [[unlikely]]
            continue;
        if (handles.releases() != seenAt) [[unlikely]] {
            if (!handles.resolve({ends_[i].targetSlot, ends_[i].targetSerial})) {
                end(i);
                continue;
            }
        }
        const double t = elapsed[i] += dt;
        const bool done = t + timeEpsilon >= r.duration;
        // Most tweens of most frames: a plain one on its way.
        if (r.plain && !done) [[likely]] {
            writeAt(r.subject, r.channel, r.from, r.span,
                    applyEase(r.ease, static_cast<float>(t * r.perSecond)));
            continue;
        }
        stepOnce(i, done);
        // A step may have started tweens, moving the arrays.
        running = running_.data();
        elapsed = elapsed_.data();
    }
    // Every tween still running was seen alive at `releases`, or made since.
    if (handles.releases() == releases) targetsSeenAt_ = releases;
    if (ended_ > 0) sweep();
}

// A tween's first or last update, or a custom step: what the frame's pass leaves aside.
void TweenService::stepOnce(std::size_t i, bool done) {
    Running& r = running_[i];
    const bool first = !r.started;
    r.started = true;
    const float e = applyEase(r.ease, done ? 1.0f : static_cast<float>(elapsed_[i] * r.perSecond));
    if (r.channel != TweenChannel::Custom) {
        if (first) {
            takeStart(i);
            r.plain = true;
        }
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
        if (running_[i].alive && ends_[i].targetSlot == id.slot &&
            ends_[i].targetSerial == id.serial)
            end(i);
}

}  // namespace platform
