#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/scene/GameObject.hpp"

// Every integer preference the game reads or writes. Absent keys read 0; keys are
// case-sensitive. Besides these fixed keys, two kinds of key are the names of scene objects.
namespace PreferenceKeys {

// 1: personalised ads accepted, 0: declined; absent: not asked yet (requests stay
// non-personalised).
inline constexpr char ConsentSet[] = "ConsentSet";
// 1: the privacy-policy pop-up has been acknowledged.
inline constexpr char Consent[] = "Consent";
// 1: the first-run event has been reported.
inline constexpr char Analytics[] = "Analytics";
// 1: the player rated the game; the rate-us pop-up never comes again. Spelled as stored on
// players' devices.
inline constexpr char IsWeRated[] = "IsWeRated";
// The makeover picks carried into the dress-up scene (indexes into each sprite list).
inline constexpr char cheekShadesIndex[] = "cheekShadesIndex";
inline constexpr char eyeShadesIndex[] = "eyeShadesIndex";
inline constexpr char lensIndex[] = "lensIndex";
inline constexpr char lipsIndex[] = "lipsIndex";

inline constexpr std::array<std::string_view, 8> fixedKeys = {
    ConsentSet,       Consent,        Analytics, IsWeRated,
    cheekShadesIndex, eyeShadesIndex, lensIndex, lipsIndex};

[[nodiscard]] constexpr bool isFixedKey(std::string_view key) noexcept {
    for (std::string_view k : fixedKeys)
        if (k == key) return true;
    return false;
}

// Group flag of a makeover part object (cheek shades, eye shades, lens, lips): 1 when an item
// of the group was picked as the makeover scene was left. The dress-up scene's part objects
// carry the same names.
[[nodiscard]] inline std::string groupFlagKey(const platform::GameObject& partObject) {
    return partObject.name();
}

// The lock marker of an item button: its second child, when it has exactly two children.
[[nodiscard]] inline platform::GameObject* lockMarker(const platform::GameObject& itemButton) {
    return itemButton.childCount() == 2 ? itemButton.child(1) : nullptr;
}

// Unlock key of a lockable item: the name of its video-ad button (its lock marker); 1 once a
// rewarded ad has paid out for it.
[[nodiscard]] inline std::string unlockKey(const platform::GameObject& videoAdButton) {
    return videoAdButton.name();
}

}  // namespace PreferenceKeys
