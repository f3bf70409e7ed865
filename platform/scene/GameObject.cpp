/*
 * Keeps a scene node's components, active state and place in the tree, and tells its World when a
 * component arrives or the effective active state changes. That state is cached per node and
 * pushed from parent to child, so a parent's flag must be current before its children refresh.
 */
#include "platform/scene/GameObject.hpp"

#include <algorithm>

#include "platform/scene/World.hpp"

namespace platform {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    // Set before attach, because the World is told of the component there and may ask this object
    // for its transform.
    transform_ = transform.get();
    attach(std::move(transform), ComponentType::of<Transform>());
}

void GameObject::attach(std::unique_ptr<Component> component, const ComponentType& type) {
    // Taken before the pointer is moved away; the component itself stays at the same address.
    Component& c = *component;
    c.owner_ = this;
    c.type_ = &type;
    components_.push_back(std::move(component));
    world_->componentAttached(c);
}

Component& GameObject::addComponent(const ComponentType& type) {
    auto component = type.create();
    Component& c = *component;
    attach(std::move(component), type);
    return c;
}

Component* GameObject::getComponent(const ComponentType& type) const {
    for (const auto& c : components_)
        if (!c->destroying_ && type.isInstance(*c)) return c.get();
    return nullptr;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
}

void GameObject::refreshActiveInHierarchy() {
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // An unchanged result ends the walk: below an inactive parent, switching a child on alters
    // only its own flag, and its subtree is left alone.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Parents hear of it before their children; a handler may reshape the tree, so children
    // are taken by index each time.
    world_->activeChanged(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy();
}

std::size_t GameObject::siblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    transform_->setParent(parent ? &parent->transform() : nullptr, keepWorld);
}

GameObject& GameObject::root() noexcept {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

}  // namespace platform
