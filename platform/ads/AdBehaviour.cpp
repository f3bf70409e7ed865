/*
 * Converts AdBehaviour values to their text names and back; both functions must keep the same
 * spellings.
 */
#include "platform/ads/AdBehaviour.hpp"

namespace platform {

// The match is exact and case-sensitive: "Fill" gives nullopt.
std::optional<AdBehaviour> parseAdBehaviour(std::string_view text) noexcept {
    if (text == "fill") return AdBehaviour::Fill;
    if (text == "no-fill") return AdBehaviour::NoFill;
    if (text == "fail-show") return AdBehaviour::FailShow;
    return std::nullopt;
}

std::string_view toString(AdBehaviour behaviour) noexcept {
    switch (behaviour) {
        case AdBehaviour::Fill:
            return "fill";
        case AdBehaviour::NoFill:
            return "no-fill";
        case AdBehaviour::FailShow:
            return "fail-show";
    }
    // Reached only by a value outside the named ones.
    return "?";
}

}  // namespace platform
