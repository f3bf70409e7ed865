#pragma once

namespace platform {
class ComponentRegistry;
}

// The monetisation components, for scene files, bindings and scripts.
void registerMonetisationTypes(platform::ComponentRegistry& registry);
