#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.hpp"
#include "platform/scene/Transform.hpp"

namespace platform {

class World;
class ComponentType;

// A named node of a scene: tag, active flag, ordered children and the components it owns. The
// first component is always its Transform.
class GameObject final : public Object {
  public:
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const noexcept { return tag_ == tag; }

    [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
    void setActive(bool active);

    [[nodiscard]] Transform& transform() const noexcept { return *transform_; }
    [[nodiscard]] GameObject* parent() const noexcept { return parent_; }
    [[nodiscard]] std::size_t childCount() const noexcept { return children_.size(); }
    // Child `index` in order, or null when there is no such child.
    [[nodiscard]] GameObject* child(std::size_t index) const noexcept {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    [[nodiscard]] std::size_t siblingIndex() const;
    void setParent(GameObject* parent, bool keepWorld = true);
    // The top of this object's tree.
    [[nodiscard]] GameObject& root() noexcept;

    template <class T>
    T& addComponent();
    Component& addComponent(const ComponentType& type);

    template <class T>
    [[nodiscard]] T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // First T on this object or below it, depth first; inactive objects only when asked.
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& c : children_)
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (const auto& c : children_) c->getComponentsInChildren<T>(out, includeInactive);
    }
    [[nodiscard]] Component* getComponent(const ComponentType& type) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
        return components_;
    }

    [[nodiscard]] World& world() const noexcept { return *world_; }
    // Marked objects (roots only) are kept when another scene replaces this one.
    [[nodiscard]] bool keptAcrossLoads() const noexcept { return kept_; }
    // False for template and still-loading objects: they get no notifications and no finds.
    [[nodiscard]] bool isLive() const noexcept { return live_; }
    [[nodiscard]] bool isDestroyPending() const noexcept { return destroyPending_; }

  private:
    friend class World;
    friend class Transform;

    GameObject(World& world, std::string name);
    void attach(std::unique_ptr<Component> component, const ComponentType& type);
    void refreshActiveInHierarchy();
    // The one way to change the parent link: the Transform keeps its parent's Transform too.
    void setParentLink(GameObject* parent) noexcept {
        parent_ = parent;
        transform_->parent_ = parent ? parent->transform_ : nullptr;
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool kept_ = false;
    bool live_ = false;
    bool destroyPending_ = false;
    GameObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

// Shows or hides the object a scene reference names; an empty reference does nothing.
inline void setActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->setActive(active);
}

}  // namespace platform

// Component types (and GameObject::addComponent<T>) are defined there; it needs GameObject.
#include "platform/scene/Reflection.hpp"
