/*
 * Derives world placement from local values by walking up the parent chain, and turns world values
 * into local ones by undoing the parent's placement. `setParent` is the one method here that
 * touches ownership: it moves the object's owning pointer through the world, then can rewrite the
 * local values so that the world ones hold.
 */
#include "platform/scene/Transform.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

// Needs a parent; `setPosition` checks for one before calling.
void Transform::setPositionUnder(Vec3 world) {
    localPosition_ = parent_->inverseTransformPoint(world);
}

// World placement from the root down, in one walk: each level's values come out exactly as
// parent-by-parent calls would give them.
Transform::Placement Transform::placement() const {
    const Quat local = Quat::fromEuler(localEuler_);
    if (!parent_) return {localPosition_, local, localScale_};
    const Placement p = parent_->placement();
    // The offset is scaled, then rotated, then moved: local (1, 0, 0) under an unrotated parent at
    // (10, 0, 0) with scale 2 gives 10 + 1 * 2 = 12 on x.
    return {p.position + p.rotation.rotate(localPosition_ * p.scale), p.rotation * local,
            p.scale * localScale_};
}

Quat Transform::rotation() const {
    return placement().rotation;
}

void Transform::setRotation(Quat world) {
    localEuler_ = (parent_ ? parent_->rotation().inverse() * world : world).toEuler();
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setLossyScale(Vec3 world) {
    localScale_ = parent_ ? safeDivide(world, parent_->lossyScale()) : world;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    const Placement p = placement();
    return p.position + p.rotation.rotate(local * p.scale);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    const Placement p = placement();
    // Undoes `transformPoint` in reverse order: with that same parent, 12 - 10 = 2, then 2 / 2 =
    // 1.
    return safeDivide(p.rotation.inverse().rotate(world - p.position), p.scale);
}

std::size_t Transform::childCount() const {
    return gameObject().childCount();
}

Transform* Transform::child(std::size_t index) const {
    GameObject* c = gameObject().child(index);
    return c ? &c->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    GameObject& self = gameObject();
    GameObject* newParent = parent ? &parent->gameObject() : nullptr;
    if (newParent == self.parent()) return;
    for (GameObject* a = newParent; a; a = a->parent())
        if (a == &self) return;  // an object cannot go under its own descendant

    // Read before `detach`, which clears the parent link these values depend on.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    World& world = self.world();
    auto owned = world.detach(self);
    if (newParent) {
        self.setParentLink(newParent);
        newParent->children_.push_back(std::move(owned));
    } else {
        world.adoptRoot(std::move(owned));
    }
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        setLossyScale(worldScale);
    }
    self.refreshActiveInHierarchy();
}

}  // namespace platform
