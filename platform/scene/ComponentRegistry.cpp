/*
 * Turns text such as Component.name into field lookups, field writes and operation calls on the
 * components of a World. Each entry point splits the name at its first dot, finds the type by a
 * linear search of the registered list, then the member within that type, and last the first
 * component of that type in the world. A failure comes back as an empty or false result with the
 * reason written to the error argument.
 */
#include "platform/scene/ComponentRegistry.hpp"

#include "platform/scene/World.hpp"

namespace platform {

namespace {
// References written in scripts are paths from a root of the loaded scenes.
class WorldContext final : public FieldContext {
  public:
    WorldContext(World& world, const ComponentRegistry& registry)
        : world_(world), registry_(registry) {}
    GameObject* resolveObject(std::string_view path) override { return world_.findPath(path); }
    const ComponentType* findType(std::string_view name) const override {
        return registry_.find(name);
    }

  private:
    World& world_;
    const ComponentRegistry& registry_;
};

bool splitQualified(std::string_view qualified, std::string_view& type, std::string_view& member,
                    std::string& error) {
    // Only the first dot splits, so "A.b.c" gives type "A" and member "b.c". A dot at either end
    // is refused, which means neither part is empty on success.
    const auto dot = qualified.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == qualified.size()) {
        error = "\"" + std::string(qualified) + "\" is not of the form Component.name";
        return false;
    }
    // Both views point into the caller's text and must not outlive it.
    type = qualified.substr(0, dot);
    member = qualified.substr(dot + 1);
    return true;
}
}  // namespace

void ComponentRegistry::addType(const ComponentType& type) {
    // Duplicates are detected by address, not by name. Two distinct types with the same name both
    // stay in the list, and find returns the one added first.
    for (const ComponentType* t : types_)
        if (t == &type) return;
    types_.push_back(&type);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const noexcept {
    for (const ComponentType* t : types_)
        if (t->name() == name) return t;
    return nullptr;
}

ComponentRegistry::FieldLookup ComponentRegistry::lookupField(World& world,
                                                              std::string_view qualified,
                                                              std::string& error) const {
    std::string_view typeName, member;
    if (!splitQualified(qualified, typeName, member, error)) return {};
    const ComponentType* type = find(typeName);
    if (!type) {
        error = "unknown component type \"" + std::string(typeName) + "\"";
        return {};
    }
    // Statics come first because they need no component in the world. A static therefore hides an
    // instance field of the same name.
    if (const FieldInfo* f = type->staticField(member)) return {f, nullptr};
    const FieldInfo* f = type->field(member);
    if (!f) {
        error = std::string(typeName) + " has no field \"" + std::string(member) + "\"";
        return {};
    }
    Component* owner = world.findFirstComponent(*type);
    if (!owner) {
        error = "no " + std::string(typeName) + " in the loaded scenes";
        return {};
    }
    return {f, owner};
}

bool ComponentRegistry::setField(World& world, std::string_view qualified, std::string_view value,
                                 std::string& error) const {
    const FieldLookup found = lookupField(world, qualified, error);
    if (!found.field) return false;
    // The last argument turns parse exceptions off, so bad JSON yields a discarded value instead.
    // Thus 3 arrives as a number, while hello does not parse and arrives as the text "hello".
    Json json = Json::parse(value, nullptr, false);
    if (json.is_discarded()) json = std::string(value);
    WorldContext ctx(world, *this);
    if (found.field->load(found.owner, json, ctx)) return true;
    // A load may record several messages, but only the first is passed on.
    error = std::string(qualified) + ": " + (ctx.errors().empty() ? "rejected" : ctx.errors()[0]);
    return false;
}

bool ComponentRegistry::callOperation(World& world, std::string_view qualified, int argument,
                                      std::string& error) const {
    std::string_view typeName, member;
    if (!splitQualified(qualified, typeName, member, error)) return false;
    const ComponentType* type = find(typeName);
    // An op can be found only when the type was, so the dereference of type further down needs no
    // check of its own.
    const OpInfo* op = type ? type->op(member) : nullptr;
    if (!op) {
        error = "no operation \"" + std::string(qualified) + "\"";
        return false;
    }
    Component* owner = world.findFirstComponent(*type);
    if (!owner) {
        error = "no " + std::string(typeName) + " in the loaded scenes";
        return false;
    }
    op->call(*owner, argument);
    return true;
}

}  // namespace platform
