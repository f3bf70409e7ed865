/*
 * Puts the statics of core, sound and monetisation back, one folder after another.
 */
#include "app/GameState.hpp"

#include "audio/SoundTypes.hpp"
#include "core/CoreTypes.hpp"
#include "monetisation/MonetisationTypes.hpp"

namespace app {

void resetGameState() {
    resetCoreState();
    resetSoundState();
    resetMonetisationState();
}

}  // namespace app
