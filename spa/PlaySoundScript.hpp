#pragma once

#include "platform/physics/Collider2D.hpp"
#include "platform/scene/GameObject.hpp"

// The soap's scrubbing sound: loops while the soap overlaps a dirt spot. It shares the sound
// manager's one loop channel, so any overlap of this object ending stops whatever loops there.
class PlaySoundScript : public platform::Component {
  public:
    bool isPlaying = false;

    void Start() { isPlaying = false; }
    void OnTriggerStay2D(platform::Collider2D& other);
    void OnTriggerExit2D(platform::Collider2D& other);

    template <class S>
    static void describe(S& s) {
        s.field("isPlaying", &PlaySoundScript::isPlaying);
    }
};
