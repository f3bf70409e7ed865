/*
 * Gives components their access to the object that owns them and, through its world, to the
 * scheduler that runs their coroutines and delayed calls. The owner must be set before any of this
 * is used, as it is dereferenced unchecked.
 */
#include "platform/scene/Component.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"
#include "platform/time/Scheduler.hpp"

namespace platform {

Transform& Component::transform() const noexcept {
    return owner_->transform();
}

void Component::setEnabled(bool enabled) {
    // Setting the same value again sends no notification to the world.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    owner_->world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const noexcept {
    // A component's own flag is not enough: an enabled one under an inactive parent still gives
    // false.
    return enabled_ && !destroying_ && owner_->isLive() && owner_->activeInHierarchy();
}

void Component::startCoroutine(Routine routine) {
    owner_->world().scheduler().start(*this, std::move(routine));
}

void Component::stopAllCoroutines() {
    owner_->world().scheduler().stopAll(*this);
}

void Component::invoke(std::string_view operation, float delaySeconds) {
    owner_->world().scheduler().invoke(*this, operation, delaySeconds);
}

void Component::cancelInvoke() {
    owner_->world().scheduler().cancelInvoke(*this, {});
}

void Component::cancelInvoke(std::string_view operation) {
    owner_->world().scheduler().cancelInvoke(*this, operation);
}

bool Component::isInvoking(std::string_view operation) const {
    return owner_->world().scheduler().isInvoking(*this, operation);
}

}  // namespace platform
