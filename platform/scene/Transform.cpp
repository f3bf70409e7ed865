#include "platform/scene/Transform.hpp"

#include "platform/scene/GameObject.hpp"
#include "platform/scene/World.hpp"

namespace platform {

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    const Transform* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const Quat local = Quat::fromEuler(localEuler_);
    const Transform* p = parent();
    return p ? p->rotation() * local : local;
}

void Transform::setRotation(Quat world) {
    const Transform* p = parent();
    localEuler_ = (p ? p->rotation().inverse() * world : world).toEuler();
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setLossyScale(Vec3 world) {
    const Transform* p = parent();
    localScale_ = p ? safeDivide(world, p->lossyScale()) : world;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return position() + rotation().rotate(local * lossyScale());
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return safeDivide(rotation().inverse().rotate(world - position()), lossyScale());
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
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

    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    World& world = self.world();
    auto owned = world.detach(self);
    if (newParent) {
        self.parent_ = newParent;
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
