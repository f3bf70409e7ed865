#include "platform/tween/TweenService.hpp"

#include <algorithm>

#include "platform/time/Clock.hpp"

namespace platform {

Tween& Tween::ease(Ease ease) {
    if (service_)
        if (auto* e = service_->find(id_)) e->ease = ease;
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (service_)
        if (auto* e = service_->find(id_)) e->onComplete = std::move(callback);
    return *this;
}

void Tween::kill() {
    if (service_)
        if (auto* e = service_->find(id_)) e->alive = false;
}

bool Tween::isActive() const {
    return service_ && service_->find(id_) != nullptr;
}

TweenService::Entry* TweenService::find(std::uint64_t id) {
    // Newest first: a handle is nearly always used right after the tween was made.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->id == id) return it->alive ? &*it : nullptr;
    return nullptr;
}

Tween TweenService::add(const Object& target, float duration, Step step) {
    const std::uint64_t id = nextId_++;
    Entry entry;
    entry.id = id;
    entry.target = target.handleId();
    entry.duration = std::max(0.0, static_cast<double>(duration));
    entry.step = std::move(step);
    entries_.push_back(std::move(entry));
    return Tween(this, id);
}

void TweenService::update() {
    const double dt = clock_.deltaTimeExact();
    const auto& handles = detail::HandleTable::instance();
    // A tween made by a completion starts next frame: this frame's time is already spent by
    // the link that ended, so a chain takes exactly the sum of its durations. Entries are taken
    // by index since callbacks may add more.
    for (std::size_t i = 0, n = entries_.size(); i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.alive) continue;
        if (!handles.resolve(e.target)) {
            e.alive = false;
            continue;
        }
        const bool first = !e.started;
        e.started = true;
        e.elapsed += dt;
        const bool done = e.elapsed + timeEpsilon >= e.duration;
        const float t = done ? 1.0f : static_cast<float>(e.elapsed / e.duration);
        e.step(applyEase(e.ease, t), first, done);
        if (!done) continue;
        Entry& finished = entries_[i];
        finished.alive = false;
        if (auto callback = std::move(finished.onComplete)) callback();
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

void TweenService::killAll(const Object& target) {
    const HandleId id = target.handleId();
    for (auto& e : entries_)
        if (e.target == id) e.alive = false;
}

std::size_t TweenService::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; }));
}

}  // namespace platform
