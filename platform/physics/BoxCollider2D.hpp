#pragma once

#include "platform/physics/Collider2D.hpp"

namespace platform {

// A rectangle of `size` (local units, scaled and rotated with the object) around `offset`.
class BoxCollider2D final : public Collider2D {
  public:
    Vec2 size{1, 1};

    [[nodiscard]] ColliderShape worldShape() const override;

    template <class S>
    static void describe(S& s) {
        describeCollider<BoxCollider2D>(s);
        s.field("size", &BoxCollider2D::size);
    }
    void validate(FieldContext& ctx) const;
};

}  // namespace platform
