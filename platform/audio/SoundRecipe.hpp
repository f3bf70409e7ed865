#pragma once

#include <optional>
#include <vector>

#include "platform/scene/Reflection.hpp"

namespace platform {

// The longest clip a recipe may make, so a typo in a duration cannot eat the memory.
inline constexpr double maxRecipeSeconds = 300.0;

// Renders a sound recipe (format in platform/audio/README.md) to mono samples from -1 to 1 at
// AudioClip::sampleRate. Every problem goes to `ctx` with the JSON path of the field at fault;
// nullopt when there was any.
[[nodiscard]] std::optional<std::vector<float>> renderRecipe(const Json& recipe, FieldContext& ctx);

}  // namespace platform
