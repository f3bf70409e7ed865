#include "platform/physics/Rope2D.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Engine.hpp"
#include "platform/scene/Reflection.hpp"

namespace platform {
namespace {

// Closer than this, two points have no direction to be pushed apart in; gravity separates them
// on the next step.
constexpr float coincident = 1e-6f;

Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {platform::lerp(a.x, b.x, t), platform::lerp(a.y, b.y, t)};
}

// A segment's length as the C library's hypotf gives it (exact squares in double, one root),
// without the call and its care for infinities, which a cord's points never reach.
float lengthOf(Vec2 d) {
    return static_cast<float>(std::sqrt(double(d.x) * d.x + double(d.y) * d.y));
}

// Puts two neighbours `rest` apart along the line between them; a held one stays put.
inline void meet(Vec2& a, Vec2& b, float rest, bool aHeld, bool bHeld) {
    if (aHeld && bHeld) return;
    const Vec2 d = b - a;
    const float length = lengthOf(d);
    if (length < coincident) return;
    const Vec2 push = d * ((length - rest) / length);
    if (aHeld) {
        b = b - push;
    } else if (bHeld) {
        a = a + push;
    } else {
        a = a + push * 0.5f;
        b = b - push * 0.5f;
    }
}

// One pass over the links of `chain` (`count` points, `rests[k]` between points k and k + 1)
// from the first to the last (`forward`) or back. Only the chain's own first and last points can
// be held. The point a link moved is carried on to the next link, so each is read and written
// once a pass.
template <bool forward>
void sweep(Vec2* chain, const float* rests, std::size_t count, bool firstHeld, bool lastHeld) {
    Vec2 carried = chain[forward ? 0 : count - 1];
    for (std::size_t n = 1; n < count; ++n) {
        // The link between points k - 1 and k; `other` is its point the pass has not reached.
        const std::size_t k = forward ? n : count - n;
        Vec2 other = chain[forward ? k : k - 1];
        Vec2& a = forward ? carried : other;
        Vec2& b = forward ? other : carried;
        meet(a, b, rests[k - 1], firstHeld && k == 1, lastHeld && k + 1 == count);
        chain[forward ? k - 1 : k] = carried;
        carried = other;
    }
    chain[forward ? count - 1 : 0] = carried;
}

}  // namespace

void Rope2D::Start() {
    restart();
    if (segmentLength == 0) measureSegmentLength();
}

void Rope2D::Update() {
    if (nodes_.size() != points.size()) restart();
    owed_ += time().deltaTimeExact();
    // The allowance keeps 1/60 s from counting as a hair less than two steps.
    int steps = static_cast<int>((owed_ + timeEpsilon) / stepTime);
    if (steps <= 0) return;
    if (steps > maxStepsPerFrame) {
        steps = maxStepsPerFrame;
        owed_ = 0;
    } else {
        owed_ -= steps * stepTime;
    }
    if (asleep_) {
        if (!changedInSleep()) return;
        asleep_ = false;
    }

    gather();
    if (live_.size() < 2) return;
    if (!isEnd(live_.front()) && !isEnd(live_.back())) return;
    chain_.resize(live_.size());
    rests_.resize(live_.size() - 1);
    // A missing point's segment still counts, so a gap does not shorten the cord.
    for (std::size_t k = 1; k < live_.size(); ++k)
        rests_[k - 1] = segmentLength * static_cast<float>(live_[k] - live_[k - 1]);
    const Vec2 firstTo = nodes_.front().position, lastTo = nodes_.back().position;
    // Moves made by others since the last frame are spread over this frame's steps, so a fast end
    // does not yank the chain and a moved parent takes the whole chain along evenly.
    const float share = 1.0f / static_cast<float>(steps);
    for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) * share;
        step(lerp(firstFrom_, firstTo, t), lerp(lastFrom_, lastTo, t), share);
    }
    if (firstTo != firstFrom_ || lastTo != lastFrom_) quiet_ = 0;
    firstFrom_ = firstTo;
    lastFrom_ = lastTo;
    writeBack();
    if (quiet_ >= quietSteps) fallAsleep();
}

void Rope2D::validate(FieldContext& ctx) const {
    if (points.size() < 2) {
        FieldContext::Scope scope(ctx, ".points");
        ctx.error("a rope needs at least 2 points (has " + std::to_string(points.size()) + ")");
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!points[i]) {
            FieldContext::Scope scope(ctx, ".points[" + std::to_string(i) + "]");
            ctx.error("a rope's point cannot be empty");
        }
    if (!(segmentLength >= 0)) {
        FieldContext::Scope scope(ctx, ".segmentLength");
        ctx.error("segmentLength cannot be negative");
    }
    if (!(damping >= 0 && damping <= 1)) {
        FieldContext::Scope scope(ctx, ".damping");
        ctx.error("damping must be between 0 and 1");
    }
    if (iterations < 1) {
        FieldContext::Scope scope(ctx, ".iterations");
        ctx.error("iterations must be at least 1");
    }
}

void Rope2D::restart() {
    nodes_.assign(points.size(), Node{});
    quiet_ = 0;
    asleep_ = false;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (Transform* t = points[i].get()) {
            nodes_[i].position = nodes_[i].previous = t->position().xy();
        }
    if (nodes_.empty()) return;
    firstFrom_ = nodes_.front().position;
    lastFrom_ = nodes_.back().position;
}

void Rope2D::measureSegmentLength() {
    gather();
    if (live_.size() < 2) return;
    float total = 0;
    for (std::size_t k = 1; k < live_.size(); ++k) {
        const Vec2 d = nodes_[live_[k]].position - nodes_[live_[k - 1]].position;
        total += lengthOf(d);
    }
    segmentLength = total / static_cast<float>(live_.back() - live_.front());
}

void Rope2D::gather() {
    live_.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Transform* t = points[i].get();
        if (!t) continue;
        live_.push_back(i);
        Node& n = nodes_[i];
        const Vec3 p = t->position();
        n.z = p.z;
        if (isEnd(i))
            n.position = p.xy();
        else
            n.moved = p.xy() - n.position;
    }
}

void Rope2D::step(Vec2 firstEnd, Vec2 lastEnd, float share) {
    const auto dt = static_cast<float>(stepTime);
    const Vec2 fall = gravity * (dt * dt);
    nodes_.front().position = firstEnd;
    nodes_.back().position = lastEnd;
    for (std::size_t i : live_) {
        if (isEnd(i)) continue;
        Node& n = nodes_[i];
        // An outside move (its parent moved) carries the point along with its velocity unchanged.
        const Vec2 carried = n.moved * share;
        n.previous = n.previous + carried;
        n.position = n.position + carried;
        const Vec2 velocity = (n.position - n.previous) * damping;
        n.previous = n.position;
        n.position = n.position + velocity + fall;
    }
    // The passes run on a copy of the live points side by side: each link waits on the one
    // before, so nothing else may stand between them.
    const std::size_t count = live_.size();
    for (std::size_t k = 0; k < count; ++k) chain_[k] = nodes_[live_[k]].position;
    const bool firstHeld = isEnd(live_.front()), lastHeld = isEnd(live_.back());
    // Sweeping the chain in both directions in turn keeps either end from pulling harder.
    for (int pass = 0; pass < iterations; ++pass) {
        if (pass % 2 == 0)
            sweep<true>(chain_.data(), rests_.data(), count, firstHeld, lastHeld);
        else
            sweep<false>(chain_.data(), rests_.data(), count, firstHeld, lastHeld);
    }
    for (std::size_t k = 0; k < count; ++k) nodes_[live_[k]].position = chain_[k];
    float most = 0;
    for (std::size_t i : live_) {
        if (isEnd(i)) continue;
        const Vec2 d = nodes_[i].position - nodes_[i].previous;
        most = std::max(most, d.x * d.x + d.y * d.y);
    }
    quiet_ = most < restMotion * restMotion ? quiet_ + 1 : 0;
}

void Rope2D::writeBack() {
    for (std::size_t i : live_) {
        if (isEnd(i)) continue;
        const Node& n = nodes_[i];
        points[i]->setPosition({n.position.x, n.position.y, n.z});
    }
}

// Still from here on; any change at all, down to the last bit of a position, wakes the chain.
void Rope2D::fallAsleep() {
    asleep_ = true;
    asleepWith_ = settings();
    for (std::size_t i : live_) {
        Node& n = nodes_[i];
        n.previous = n.position;
        n.asleepAt = points[i]->position().xy();
    }
}

bool Rope2D::changedInSleep() const {
    if (settings() != asleepWith_) return true;
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Transform* t = points[i].get();
        if (!t) continue;
        if (k == live_.size() || live_[k] != i || t->position().xy() != nodes_[i].asleepAt)
            return true;
        ++k;
    }
    return k != live_.size();
}

}  // namespace platform
