#pragma once

#include <string_view>

#include "platform/scene/Object.hpp"

namespace platform {

class GameObject;
class Transform;
class ComponentType;
class Routine;
class World;

// Base of every component. Game components add plain fields and operations; the engine finds
// their notifications (Awake, Start, Update, ...) at compile time through ComponentType.
class Component : public Object {
  public:
    Component() = default;

    [[nodiscard]] GameObject& gameObject() const noexcept { return *owner_; }
    [[nodiscard]] Transform& transform() const noexcept;
    [[nodiscard]] const ComponentType& type() const noexcept { return *type_; }

    template <class T>
    [[nodiscard]] T* getComponent() const;

    [[nodiscard]] bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const noexcept;

    // Runs the routine at once up to its first wait; it then resumes from the frame loop until
    // it ends, this component is destroyed, its object is deactivated or stopAllCoroutines.
    void startCoroutine(Routine routine);
    void stopAllCoroutines();

    // Calls the operation of this component named `operation` after `delaySeconds` of game
    // time; goes on while the object is inactive, ends when it is destroyed.
    void invoke(std::string_view operation, float delaySeconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view operation);
    [[nodiscard]] bool isInvoking(std::string_view operation) const;

  private:
    friend class GameObject;
    friend class World;

    GameObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable sent and OnDisable not yet
    bool destroying_ = false;
};

}  // namespace platform
