#pragma once

#include "platform/physics/Collider2D.hpp"

namespace platform {

// A circle of `radius` (local units) around `offset`; with an uneven scale the larger of the
// x and y scales sizes it, so the circle stays round.
class CircleCollider2D final : public Collider2D {
  public:
    float radius = 0.5f;

    [[nodiscard]] ColliderShape worldShape() const override;

    template <class S>
    static void describe(S& s) {
        describeCollider<CircleCollider2D>(s);
        s.field("radius", &CircleCollider2D::radius);
    }
    void validate(FieldContext& ctx) const;
};

}  // namespace platform
