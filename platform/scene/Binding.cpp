/*
 * Loads, describes and runs links from a control to a named operation on another object's
 * component. Loading checks the names against the registered component type and the target, so a
 * wrong name is reported then. Invoking looks the component and operation up again by name,
 * because the target may have changed since.
 */
#include "platform/scene/Binding.hpp"

#include "platform/Engine.hpp"

namespace platform {

bool Binding::invoke() const {
    GameObject* object = target.get();
    if (!object) {
        log().warning("binding " + describe() + ": its target is gone");
        return false;
    }
    for (const auto& c : object->components()) {
        // The first component with this type name decides: if its type lacks the operation, the
        // search ends in the warning below.
        if (c->type().name() != component) continue;
        const OpInfo* op = c->type().op(operation);
        if (!op) break;
        // A binding without an argument passes 0.
        op->call(*c, argument.value_or(0));
        return true;
    }
    log().warning("binding " + describe() + ": no such component or operation on the target");
    return false;
}

std::string Binding::describe() const {
    const GameObject* object = target.get();
    // With target "Menu", component "Panel", operation "show" and argument 2 this reads
    // "Menu.Panel.show(2)"; a lost target reads "none.Panel.show(2)".
    std::string text =
        (object ? object->name() : std::string("none")) + "." + component + "." + operation + "(";
    if (argument) text += std::to_string(*argument);
    return text + ")";
}

bool FieldTraits<Binding>::load(Binding& out, const Json& json, FieldContext& ctx) {
    if (!json.is_object()) {
        ctx.error("expected a binding {\"target\", \"component\", \"operation\", \"argument\"}");
        return false;
    }
    // Unknown keys are refused, so a misspelt "argment" is reported instead of being silently
    // dropped.
    for (const auto& [key, value] : json.items()) {
        if (key != "target" && key != "component" && key != "operation" && key != "argument") {
            ctx.error("unknown binding entry \"" + key + "\"");
            return false;
        }
    }
    // Filled separately and moved into `out` only at the end, so a failed load leaves `out` as it
    // was.
    Binding b;
    {
        FieldContext::Scope scope(ctx, ".target");
        if (!json.contains("target") || json["target"].is_null()) {
            ctx.error("a binding needs a target object");
            return false;
        }
        if (!FieldTraits<Ref<GameObject>>::load(b.target, json["target"], ctx)) return false;
    }
    auto textEntry = [&](const char* key, std::string& into) {
        FieldContext::Scope scope(ctx, std::string(".") + key);
        if (!json.contains(key)) {
            ctx.error("missing");
            return false;
        }
        return FieldTraits<std::string>::load(into, json[key], ctx);
    };
    if (!textEntry("component", b.component) || !textEntry("operation", b.operation)) return false;

    const ComponentType* type = ctx.findType(b.component);
    if (!type) {
        FieldContext::Scope scope(ctx, ".component");
        ctx.error("unknown component type \"" + b.component + "\"");
        return false;
    }
    // The type being known is not enough: this particular target must carry such a component.
    if (!b.target->getComponent(*type)) {
        FieldContext::Scope scope(ctx, ".component");
        ctx.error("target \"" + b.target->name() + "\" has no " + b.component);
        return false;
    }
    const OpInfo* op = type->op(b.operation);
    if (!op) {
        FieldContext::Scope scope(ctx, ".operation");
        ctx.error(b.component + " has no operation \"" + b.operation + "\"");
        return false;
    }
    // An explicit null counts as present here and goes to the integer load, unlike a null target,
    // which is treated as missing.
    if (json.contains("argument")) {
        FieldContext::Scope scope(ctx, ".argument");
        int arg = 0;
        if (!FieldTraits<int>::load(arg, json["argument"], ctx)) return false;
        if (!op->takesInt) {
            ctx.error(b.component + "." + b.operation + " takes no argument");
            return false;
        }
        b.argument = arg;
    } else if (op->takesInt) {
        // Since an integer operation must be given its argument here, the 0 that invoke() falls
        // back on reaches only operations declared without one, as far as loaded bindings go.
        ctx.error(b.component + "." + b.operation + " needs an integer \"argument\"");
        return false;
    }
    out = std::move(b);
    return true;
}

}  // namespace platform
