#include "platform/physics/Rope2D.hpp"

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

    gather();
    if (live_.size() < 2) return;
    if (!isEnd(live_.front()) && !isEnd(live_.back())) return;
    const Vec2 firstTo = nodes_.front().position, lastTo = nodes_.back().position;
    // Moves made by others since the last frame are spread over this frame's steps, so a fast end
    // does not yank the chain and a moved parent takes the whole chain along evenly.
    const float share = 1.0f / static_cast<float>(steps);
    for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) * share;
        step(lerp(firstFrom_, firstTo, t), lerp(lastFrom_, lastTo, t), share);
    }
    firstFrom_ = firstTo;
    lastFrom_ = lastTo;
    writeBack();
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
    // Sweeping the chain in both directions in turn keeps either end from pulling harder.
    for (int pass = 0; pass < iterations; ++pass) {
        if (pass % 2 == 0)
            for (std::size_t k = 1; k < live_.size(); ++k) constrain(live_[k - 1], live_[k]);
        else
            for (std::size_t k = live_.size() - 1; k > 0; --k) constrain(live_[k - 1], live_[k]);
    }
}

void Rope2D::constrain(std::size_t a, std::size_t b) {
    const bool aPinned = isEnd(a), bPinned = isEnd(b);
    if (aPinned && bPinned) return;
    Vec2& pa = nodes_[a].position;
    Vec2& pb = nodes_[b].position;
    const Vec2 d = pb - pa;
    const float length = lengthOf(d);
    if (length < coincident) return;
    // A missing point's segment still counts, so a gap does not shorten the cord.
    const float rest = segmentLength * static_cast<float>(b - a);
    const Vec2 push = d * ((length - rest) / length);
    if (aPinned) {
        pb = pb - push;
    } else if (bPinned) {
        pa = pa + push;
    } else {
        pa = pa + push * 0.5f;
        pb = pb - push * 0.5f;
    }
}

void Rope2D::writeBack() {
    for (std::size_t i : live_) {
        if (isEnd(i)) continue;
        const Node& n = nodes_[i];
        points[i]->setPosition({n.position.x, n.position.y, n.z});
    }
}

}  // namespace platform
