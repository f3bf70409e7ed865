#pragma once

#include <cstdint>

#include "platform/physics/Bounds.hpp"
#include "platform/scene/GameObject.hpp"
#include "platform/scene/Math.hpp"

namespace platform {

class PhysicsService;

// A collider's shape placed in the world, from its object's transform: position, the rotation
// about z (a 2D collider lies in the plane, so tilts about x and y are ignored) and the scale.
struct ColliderShape {
    enum class Kind { Box, Circle };
    Kind kind = Kind::Box;
    Vec2 center{};       // world
    float angle = 0;     // radians, counter-clockwise
    Vec2 halfSize{};     // boxes, in the collider's own axes
    float radius = 0;    // circles
    Vec2 position{};     // the object's world position
    Vec2 localCenter{};  // the centre relative to the object, in its rotated frame
    float z = 0;
};

// Base of the 2D colliders. A collider's body follows its object every physics step; the
// physics service reports trigger overlaps (OnTriggerStay2D / OnTriggerExit2D on both objects)
// and clicks (OnMouseDown). Two colliders report an overlap when at least one is a trigger and
// they sit on different objects.
class Collider2D : public Component {
  public:
    // Centre of the shape relative to the object, in its local units.
    Vec2 offset{};
    // May be switched at run time; the next physics step sees it (an overlap that stops
    // counting then ends with OnTriggerExit2D).
    bool isTrigger = false;

    // World-space box around the shape, z from the object's z with no depth. Always from the
    // transform as it is now, also between physics steps.
    [[nodiscard]] Bounds bounds() const;
    [[nodiscard]] bool overlapPoint(Vec2 world) const;
    [[nodiscard]] virtual ColliderShape worldShape() const = 0;

    void OnEnable();
    void OnDisable();

  protected:
    template <class T, class S>
    static void describeCollider(S& s) {
        s.field("offset", &T::offset);
        s.field("isTrigger", &T::isTrigger);
    }
    // Position, rotation and scale of the object, with the scaled and rotated offset.
    [[nodiscard]] ColliderShape placeShape(ColliderShape::Kind kind, Vec2& scale) const;

  private:
    friend class PhysicsService;
    std::uint32_t slot_ = 0;  // its entry in the physics service; 0 while not registered
};

}  // namespace platform
