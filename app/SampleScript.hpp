#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/Reflection.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace app {

// The sample scene's one piece of behaviour, there to exercise the engine end to end before the
// game's own scenes exist: the girl slides in, and the Sparkle button plays a chime, bounces her
// and shows a message for a second.
class SampleScript : public platform::Component {
  public:
    platform::Ref<platform::Transform> girl;
    platform::Ref<platform::Text> status;
    platform::Ref<platform::Button> sparkleButton;
    platform::Ref<platform::AudioSource> sound;
    platform::AudioClip chime;
    int sparkles = 0;

    void Start();
    void OnSparkleButton();
    platform::Routine ShowMessage();

    template <class S>
    static void describe(S& s) {
        s.field("girl", &SampleScript::girl);
        s.field("status", &SampleScript::status);
        s.field("sparkleButton", &SampleScript::sparkleButton);
        s.field("sound", &SampleScript::sound);
        s.field("chime", &SampleScript::chime);
        s.field("sparkles", &SampleScript::sparkles);
        s.op("OnSparkleButton", &SampleScript::OnSparkleButton);
    }
};

}  // namespace app
