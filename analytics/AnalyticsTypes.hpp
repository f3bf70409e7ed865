#pragma once

namespace platform {
class ComponentRegistry;
}

// The analytics components, for scene files, bindings and scripts.
void registerAnalyticsTypes(platform::ComponentRegistry& registry);
