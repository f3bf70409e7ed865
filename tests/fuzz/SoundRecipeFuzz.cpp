// libFuzzer target: any bytes as a sound recipe must give a clip or errors naming what is wrong,
// never a crash, a sanitizer report or a clip beyond the length limit. Built only with clang
// (see README.md).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/SoundRecipe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The JSON library's own errors are not the recipe's; the loader reports them as they are.
    const Json recipe = Json::parse(text, nullptr, false);
    if (recipe.is_discarded()) return 0;

    FieldContext ctx;
    const auto mono = renderRecipe(recipe, ctx);
    fuzzCheck(mono.has_value() == ctx.errors().empty(),
              "a clip comes exactly when nothing is wrong");
    for (const auto& error : ctx.errors()) fuzzCheck(!error.empty(), "every error says something");
    if (!mono) return 0;

    fuzzCheck(mono->size() <= std::lround(maxRecipeSeconds * AudioClip::sampleRate),
              "the clip is no longer than the limit");
    if (const auto length = recipe.find("length"); length != recipe.end())
        fuzzCheck(
            mono->size() == std::size_t(std::lround(length->get<double>() * AudioClip::sampleRate)),
            "an explicit length is the clip's length");
    for (float s : *mono) fuzzCheck(std::isfinite(s), "every sample is a number");
    return 0;
}
