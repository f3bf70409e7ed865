#pragma once

#include <optional>
#include <string>

#include "platform/scene/Reflection.hpp"

namespace platform {

// A control's link to an operation: target object, component type, operation and an optional
// integer (a group number, an item position, a scene number). Resolved by name when used, so a
// binding never holds a pointer to a component that may be gone.
struct Binding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    std::optional<int> argument;

    // Calls the operation; false (and a warning in the log) when the target or its component
    // is gone.
    bool invoke() const;
    [[nodiscard]] std::string describe() const;
};

template <>
struct FieldTraits<Binding> {
    static constexpr FieldKind kind = FieldKind::Binding;
    static std::string text(const Binding& b) { return b.describe(); }
    static GameObject* referenced(const Binding& b) { return b.target.get(); }
    static const std::string& operation(const Binding& b) { return b.operation; }
    static bool load(Binding& out, const Json& json, FieldContext& ctx);
    static void remap(Binding& b, const RemapTable& table) {
        FieldTraits<Ref<GameObject>>::remap(b.target, table);
    }
};

}  // namespace platform
