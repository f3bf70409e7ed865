#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Reflection.hpp"

namespace platform {

// The longest clip a recipe may make, so a typo in a duration cannot eat the memory.
inline constexpr double maxRecipeSeconds = 300.0;
// Rendering costs each voice's length, so a recipe has at most this many voices, lasting at most
// this long together (a loop of two voices through the longest clip): a broken or hostile file
// is refused at load rather than stalling it.
inline constexpr std::size_t maxRecipeVoices = 32;
inline constexpr double maxRecipeVoiceSeconds = 2 * maxRecipeSeconds;

// Renders a sound recipe (format in platform/audio/README.md) to mono samples from -1 to 1 at
// AudioClip::sampleRate. Every problem goes to `ctx` with the JSON path of the field at fault;
// nullopt when there was any.
[[nodiscard]] std::optional<std::vector<float>> renderRecipe(const Json& recipe, FieldContext& ctx);

// What a rendered recipe is cached under: the recipe file's text, with all else that shapes its
// samples (the renderer's revision and the sample format).
[[nodiscard]] std::string recipeCacheKey(std::string_view recipeText);

}  // namespace platform
