#include "audio/SoundManager.hpp"

#include "core/SceneChecks.hpp"

void SoundManager::PlayEffect(const platform::AudioClip& clip) {
    effectSource->PlayOneShot(clip);
}

void SoundManager::PlayLoop(const platform::AudioClip& clip) {
    loopSource->setClip(clip);
    loopSource->Play();
}

void SoundManager::StopLoop() {
    loopSource->Stop();
    loopSource->setClip({});
}

void SoundManager::ChangeVolume(float volume) {
    effectSource->setVolume(volume);
    loopSource->setVolume(volume);
}

void SoundManager::validate(platform::FieldContext& ctx) const {
    SceneChecks::requireSet(ctx, "effectSource", effectSource);
    SceneChecks::requireSet(ctx, "loopSource", loopSource);
}
