/*
 * Reads a component's bindings through its type's field list, so a search by operation needs no
 * knowledge of the component's class.
 */
#include "platform/automation/SceneSearch.hpp"

#include <algorithm>

#include "platform/scene/ComponentRegistry.hpp"

namespace platform {

std::vector<std::string> boundOperations(const Component& component) {
    std::vector<std::string> operations;
    for (const FieldInfo& f : component.type().fields()) {
        if (f.kind == FieldKind::Binding) {
            operations.push_back(f.read(&component).operation);
        } else if (f.kind == FieldKind::List && f.elementKind == FieldKind::Binding) {
            // The list's length is not asked for: the first index without an entry ends the loop,
            // so an empty list adds nothing.
            for (std::size_t i = 0;; ++i) {
                auto entry = f.readEntry(&component, i);
                if (!entry) break;
                operations.push_back(std::move(entry->operation));
            }
        }
    }
    return operations;
}

// The whole operation must match, with case; part of a name is not enough.
bool bindsOperation(const Component& component, std::string_view operation) {
    const auto operations = boundOperations(component);
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

}  // namespace platform
