#pragma once

namespace platform {
class ComponentRegistry;
}

// The monetisation components, for scene files, bindings and scripts.
void registerMonetisationTypes(platform::ComponentRegistry& registry);

// Puts the ad wrapper's run-wide statics (the instance and the ads it holds) back to their start
// values.
void resetMonetisationState();
