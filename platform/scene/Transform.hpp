#pragma once

#include "platform/scene/Component.hpp"
#include "platform/scene/Math.hpp"

namespace platform {

// Placement of a game object: local position, Euler rotation (degrees) and scale relative to
// its parent; world values are derived from the parent chain on demand (scenes are shallow).
// It keeps its parent's Transform beside its values, so a root's world write touches nothing
// else.
class Transform : public Component {
  public:
    [[nodiscard]] Vec3 localPosition() const noexcept { return localPosition_; }
    void setLocalPosition(Vec3 p) noexcept { localPosition_ = p; }
    [[nodiscard]] Vec3 localEulerAngles() const noexcept { return localEuler_; }
    void setLocalEulerAngles(Vec3 degrees) noexcept { localEuler_ = degrees; }
    [[nodiscard]] Vec3 localScale() const noexcept { return localScale_; }
    void setLocalScale(Vec3 s) noexcept { localScale_ = s; }

    [[nodiscard]] Vec3 position() const;
    // A root's world position is its local one: no call, no walk (tweens move many roots).
    void setPosition(Vec3 world) {
        if (parent_)
            setPositionUnder(world);
        else
            localPosition_ = world;
    }
    [[nodiscard]] Quat rotation() const;
    void setRotation(Quat world);
    [[nodiscard]] Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
    // World scale as the product of the chain's scales (exact without rotated non-uniform
    // parents, which the game does not use).
    [[nodiscard]] Vec3 lossyScale() const;
    void setLossyScale(Vec3 world);

    // World position, rotation and lossy scale in one walk up the chain, exactly as the three
    // calls give them (colliders need all three every step).
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    [[nodiscard]] Placement placement() const;

    [[nodiscard]] Vec3 transformPoint(Vec3 local) const;
    [[nodiscard]] Vec3 inverseTransformPoint(Vec3 world) const;

    [[nodiscard]] Transform* parent() const noexcept { return parent_; }
    [[nodiscard]] std::size_t childCount() const;
    [[nodiscard]] Transform* child(std::size_t index) const;
    // Moves this object under `parent` (null: a root of its scene). With keepWorld the object
    // stays where it is on screen; otherwise its local values are kept.
    void setParent(Transform* parent, bool keepWorld = true);

    template <class S>
    static void describe(S& s) {
        s.field("localPosition", &Transform::localPosition_);
        s.field("localEulerAngles", &Transform::localEuler_);
        s.field("localScale", &Transform::localScale_);
    }

  private:
    friend class GameObject;

    void setPositionUnder(Vec3 world);

    Transform* parent_ = nullptr;  // kept by GameObject::setParentLink
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace platform
