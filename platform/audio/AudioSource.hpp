#pragma once

#include "platform/audio/AudioClip.hpp"
#include "platform/scene/Component.hpp"

namespace platform {

class AudioService;

// Plays clips from its object: one main clip (`Play`, looping or not) and any number of
// one-shots layered over it. Every call is traced (`sound`, `volume`). Switching the object or
// the component off silences everything it plays. Without an AudioService installed it stays
// silent and reports nothing playing, but still traces.
class AudioSource : public Component {
  public:
    [[nodiscard]] const AudioClip& clip() const noexcept { return clip_; }
    // The next Play uses it; what plays now goes on.
    void setClip(AudioClip clip) { clip_ = std::move(clip); }
    [[nodiscard]] float volume() const noexcept { return volume_; }
    // Clamped to 0..1; applies at once to everything the source plays, one-shots included.
    void setVolume(float volume);
    [[nodiscard]] bool loop() const noexcept { return loop_; }
    // Taken by the next Play.
    void setLoop(bool loop) noexcept { loop_ = loop; }
    [[nodiscard]] bool playOnAwake() const noexcept { return playOnAwake_; }
    void setPlayOnAwake(bool play) noexcept { playOnAwake_ = play; }

    // Starts `clip` from its beginning, replacing the main clip (one-shots go on).
    void Play();
    // Plays `clip` once over whatever the source plays; cuts nothing.
    void PlayOneShot(const AudioClip& clip);
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // The main clip or a one-shot is sounding, on the engine's clock.
    [[nodiscard]] bool isPlaying() const;

    // Play at start: each time the source comes on, as the music object does when its scene
    // opens.
    void OnEnable();
    void OnDisable();

    template <class S>
    static void describe(S& s) {
        s.field("clip", &AudioSource::clip_);
        s.field("volume", &AudioSource::volume_);
        s.field("loop", &AudioSource::loop_);
        s.field("playOnAwake", &AudioSource::playOnAwake_);
        s.op("Play", &AudioSource::Play);
        s.op("Stop", &AudioSource::Stop);
    }
    void validate(FieldContext& ctx) const;

  private:
    void trace(const char* op, const AudioClip& clip) const;

    AudioClip clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
};

}  // namespace platform
