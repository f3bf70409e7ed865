#pragma once

#include <string>

#include "platform/scene/GameObject.hpp"
#include "platform/scene/Reflection.hpp"

// Limits of scene data shared by the scene-flow components: a reference the component cannot
// work without is an error at scene load, naming the field, instead of a crash mid-scene.
namespace SceneChecks {

template <class T>
void requireSet(platform::FieldContext& ctx, const char* field, const platform::Ref<T>& ref) {
    if (ref) return;
    platform::FieldContext::Scope scope(ctx, std::string(".") + field);
    ctx.error("must be set");
}

// The object must also carry a `C` component (named `what` in the message).
template <class C>
void requireWith(platform::FieldContext& ctx, const char* field,
                 const platform::Ref<platform::GameObject>& ref, const char* what) {
    requireSet(ctx, field, ref);
    if (!ref || ref->getComponent<C>()) return;
    platform::FieldContext::Scope scope(ctx, std::string(".") + field);
    ctx.error(std::string("needs ") + what + " on \"" + ref->name() + "\"");
}

}  // namespace SceneChecks
