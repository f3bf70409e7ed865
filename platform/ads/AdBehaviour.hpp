#pragma once

#include <optional>
#include <string_view>

namespace platform {

// How the built-in test ad network answers: ads fill, no ad is ever found, or found ads fail to
// show. Set by --ads and the script command `ads`.
enum class AdBehaviour { Fill, NoFill, FailShow };

// "fill", "no-fill" or "fail-show".
[[nodiscard]] std::optional<AdBehaviour> parseAdBehaviour(std::string_view text) noexcept;
[[nodiscard]] std::string_view toString(AdBehaviour behaviour) noexcept;

}  // namespace platform
