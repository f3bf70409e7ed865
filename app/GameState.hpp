#pragma once

namespace app {

// Puts every run-wide static of the game (each folder's statics and scene-wide instances) back
// to its start value, as a fresh run of the app has it: test fixtures call it when they set up
// and tear down.
void resetGameState();

}  // namespace app
