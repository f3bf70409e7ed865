#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/scene/GameObject.hpp"

// The current scene's sound player: one-shot effects that may overlap on `effectSource`, one
// looping sound at a time on `loopSource`. Every scene brings its own, on an object named
// "SoundManager" that also carries both sources.
class SoundManager : public platform::Component {
  public:
    static inline platform::Ref<SoundManager> instance;
    platform::Ref<platform::AudioSource> effectSource;
    // Its loop setting is on (scene data).
    platform::Ref<platform::AudioSource> loopSource;
    platform::AudioClip buttonClick;

    void Awake() { instance = this; }

    // Once on `effectSource`, over whatever it already plays.
    void PlayEffect(const platform::AudioClip& clip);
    // Replaces the running loop and starts `clip` from its beginning.
    void PlayLoop(const platform::AudioClip& clip);
    void StopLoop();
    // Both sources; the background music keeps its own volume.
    void ChangeVolume(float volume);

    template <class S>
    static void describe(S& s) {
        s.staticField("instance", &instance);
        s.field("effectSource", &SoundManager::effectSource, platform::required);
        s.field("loopSource", &SoundManager::loopSource, platform::required);
        s.field("buttonClick", &SoundManager::buttonClick);
        s.op("StopLoop", &SoundManager::StopLoop);
    }
};
