#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflection.hpp"

namespace platform {

class World;

// Component types by name, for scene files, bindings and the automation driver. Each subsystem
// registers its types in one explicit list; nothing registers itself behind the linker's back.
class ComponentRegistry {
  public:
    template <class T>
    void add() {
        addType(ComponentType::of<T>());
    }
    void addType(const ComponentType& type);

    [[nodiscard]] const ComponentType* find(std::string_view name) const noexcept;
    [[nodiscard]] const std::vector<const ComponentType*>& types() const noexcept { return types_; }

    // "Component.field" of the first such component in the loaded scenes, or
    // "Class.staticField". Null (with `error` saying why) when there is no such thing.
    struct FieldLookup {
        const FieldInfo* field = nullptr;
        Component* owner = nullptr;  // null for static fields
    };
    [[nodiscard]] FieldLookup lookupField(World& world, std::string_view qualified,
                                          std::string& error) const;

    // Sets a field from text as a script writes it: JSON when it parses (true, 3, [1, 2]),
    // otherwise the text itself.
    bool setField(World& world, std::string_view qualified, std::string_view value,
                  std::string& error) const;
    // Calls "Component.Operation" on the first such component, with `argument` if it takes one.
    bool callOperation(World& world, std::string_view qualified, int argument,
                       std::string& error) const;

  private:
    std::vector<const ComponentType*> types_;
};

}  // namespace platform
