/*
 * Hands a source's calls to the engine's AudioService, which keeps the voices and mixer channels,
 * while the source holds only its settings. The calls are traced before the service is looked up.
 */
#include "platform/audio/AudioSource.hpp"

#include <algorithm>

#include "platform/Engine.hpp"
#include "platform/audio/AudioService.hpp"

namespace platform {

namespace {
// Looked up afresh on each call, so no pointer outlives its engine; null without an engine or a
// service.
AudioService* audioService() {
    Engine* e = Engine::currentOrNull();
    return e ? e->find<AudioService>() : nullptr;
}
}  // namespace

void AudioSource::trace(const char* op, const AudioClip& clip) const {
    if (Engine* e = Engine::currentOrNull())
        e->trace().record("sound", {{"op", op},
                                    {"clip", clip.path()},
                                    {"source", gameObject().name()},
                                    {"volume", volume_}});
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (Engine* e = Engine::currentOrNull())
        e->trace().record("volume", {{"source", gameObject().name()}, {"volume", volume_}});
    // The service reads the volume back from this source, so volume_ must already be set; 1.5
    // arrives as 1.
    if (AudioService* audio = audioService()) audio->applyVolume(*this);
}

void AudioSource::Play() {
    trace("play", clip_);
    // A source that is switched off stays silent, as its OnDisable left it.
    if (!isActiveAndEnabled()) return;
    // An empty clip still ends the main clip, then starts nothing.
    if (AudioService* audio = audioService()) audio->play(*this, clip_, loop_, false);
}

void AudioSource::PlayOneShot(const AudioClip& clip) {
    trace("oneshot", clip);
    if (!isActiveAndEnabled()) return;
    if (AudioService* audio = audioService()) audio->play(*this, clip, false, true);
}

void AudioSource::Stop() {
    trace("stop", clip_);
    if (AudioService* audio = audioService()) audio->stop(*this);
}

bool AudioSource::isPlaying() const {
    const AudioService* audio = audioService();
    return audio && audio->isPlaying(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

// Goes straight to the service, so unlike Stop it leaves no trace entry.
void AudioSource::OnDisable() {
    if (AudioService* audio = audioService()) audio->stop(*this);
}

void AudioSource::validate(FieldContext& ctx) const {
    // describe binds the field itself, so a loaded value has not passed through setVolume's clamp.
    if (volume_ < 0 || volume_ > 1) {
        FieldContext::Scope scope(ctx, ".volume");
        ctx.error("volume must be from 0 to 1");
    }
}

}  // namespace platform
