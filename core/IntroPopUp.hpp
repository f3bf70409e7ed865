#pragma once

#include <functional>

#include "platform/scene/GameObject.hpp"
#include "platform/tween/TweenService.hpp"

// The intro pop-up of a play scene: child 0 the backdrop image, child 1 the panel with its close
// button. An impatient player taps before it has grown and taps twice, so it keeps its own
// phase: the close button takes one press (also while the pop-up still grows, which then turns
// round), and the grown panel stops game time only if it is still the pop-up on screen.
class IntroPopUp {
  public:
    // Fades the backdrop to `dimAlpha` and grows the panel to `panelScale` over `duration`;
    // once grown, game time stops.
    void open(platform::Component& owner, platform::GameObject& popUp, float dimAlpha,
              float panelScale, float duration);
    // Game time runs again, the pop-up fades and shrinks; `closed` runs once it has gone. Does
    // nothing and returns false unless the pop-up is opening or open.
    bool close(platform::Component& owner, platform::GameObject& popUp, float duration,
               std::function<void()> closed);

  private:
    enum class Phase { hidden, opening, open, closing };
    Phase phase_ = Phase::hidden;
    platform::Tween dimming, growing;
};
